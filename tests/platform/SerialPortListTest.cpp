// The settings dialog's port list, from a fixture of the ports a system may report.

#include "SerialPortList.h"

#include <gtest/gtest.h>

namespace {

const QString kFtdiById =
    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0");
const QString kPicoById = QStringLiteral("/dev/serial/by-id/usb-Raspberry_Pi_Pico_E660-if00");

// A PC with one real UART (ttyS0) and three ttyS nodes without one, a USB adapter, a board with
// a USB serial port, and two adapters that tell nothing about themselves.
const QList<SerialPortRecord> kSystem = {
    {"ttyS0", "/dev/ttyS0", "", "", "", true},
    {"ttyS1", "/dev/ttyS1", "", "", "", false},
    {"ttyS2", "/dev/ttyS2", "", "", "", false},
    {"ttyS3", "/dev/ttyS3", "", "", "", false},
    {"ttyUSB10", "/dev/ttyUSB10", "", "", "", true},
    {"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI", kFtdiById, true},
    {"ttyACM0", "/dev/ttyACM0", "Pico", "Raspberry Pi", kPicoById, true},
    {"ttyUSB2", "/dev/ttyUSB2", "", "", "", true},
};

QStringList names(const QList<PortChoice>& choices) {
    QStringList list;
    for (const PortChoice& choice : choices)
        list << choice.portName;
    return list;
}

TEST(PortChoices, EachPortWithHardwareOnceUnderTheNameThatReachesIt) {
    const QList<PortChoice> choices = portChoices(kSystem, {});
    EXPECT_EQ(choices, (QList<PortChoice>{
                           {"COM1", "COM1 — ttyS0"},
                           {kPicoById, "ttyACM0 — Pico, Raspberry Pi, " + kPicoById},
                           {kFtdiById, "ttyUSB0 — FT232R USB UART, FTDI, " + kFtdiById},
                           {"ttyUSB2", "ttyUSB2"},
                           {"ttyUSB10", "ttyUSB10"},
                       }));
}

TEST(PortChoices, ConfiguredNamesTakeTheirDevicesOver) {
    const QList<ConfiguredPort> configured = {
        {3, kFtdiById, "/dev/ttyUSB0"},  // the adapter, by its stable path
        {9, "/dev/pts/5", "/dev/pts/5"}, // a pseudo-terminal the system does not list
        {7, "/dev/ttyUSB7", ""},         // unplugged
        {2, "/dev/ttyS1", "/dev/ttyS1"}, // a node without a UART
        {1, "/dev/ttyACM0", "/dev/ttyACM0"},
    };
    const QList<PortChoice> choices = portChoices(kSystem, configured);
    EXPECT_EQ(names(choices),
              (QStringList{"COM1", "COM3", "COM9", "ttyS0", "ttyUSB2", "ttyUSB10"}));
    EXPECT_EQ(choices[0].label, "COM1 — ttyACM0, Pico, Raspberry Pi, " + kPicoById);
    EXPECT_EQ(choices[1].label, "COM3 — ttyUSB0, FT232R USB UART, FTDI, " + kFtdiById);
    EXPECT_EQ(choices[2].label, "COM9 — /dev/pts/5");
}

TEST(PortChoices, WithoutAnyPortTheFourClassicNames) {
    const QList<SerialPortRecord> bare = kSystem.mid(1, 3); // ttyS1..3, no UART behind any
    for (const auto& system : {QList<SerialPortRecord>{}, bare}) {
        EXPECT_EQ(names(portChoices(system, {{5, "/dev/ttyUSB5", ""}})),
                  (QStringList{"COM1", "COM2", "COM3", "COM4"}));
    }
}

} // namespace
