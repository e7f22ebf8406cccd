#pragma once

#include <QList>
#include <QString>

// One serial port the system reports (QSerialPortInfo), with what the system knows of it.
struct SerialPortRecord {
    QString name;         // ttyUSB0
    QString path;         // /dev/ttyUSB0
    QString description;  // FT232R USB UART
    QString manufacturer; // FTDI
    QString byIdPath;     // /dev/serial/by-id/usb-FTDI_...-if00-port0; empty when there is none
    bool present = true;  // false: a node with no hardware behind it (a ttyS without a UART)
};

// A "COMn" the user set up (TICKERLUM_COMn or the settings file), with its device resolved.
struct ConfiguredPort {
    int number = 0;          // n of COMn
    QString device;          // as configured
    QString canonicalDevice; // symbolic links resolved; empty when the device does not exist
};

// One entry of the settings dialog's port list.
struct PortChoice {
    QString portName; // what the component gets: "COM3", a /dev/serial/by-id path, "ttyUSB0"
    QString label;    // what the user reads: the name, then the device and what it is

    bool operator==(const PortChoice&) const = default;
};

// The ports to offer, each device once:
// - every configured "COMn" whose device exists and is not a node without hardware, under its
//   COMn name;
// - every other ttyS<k> the system reports with hardware behind it, as "COM<k+1>" (the name the
//   window knows it by), unless COM<k+1> is configured to another device;
// - every other port with hardware, under its stable /dev/serial/by-id path where it has one,
//   otherwise under its name.
// COM names come first in the order of their numbers, then the rest in the order of theirs
// ("ttyUSB10" after "ttyUSB9"). "COM1" to "COM4" when there is nothing to offer.
QList<PortChoice> portChoices(const QList<SerialPortRecord>& system,
                              const QList<ConfiguredPort>& configured);

// What this machine has: QSerialPortInfo's ports with their by-id links and whether a ttyS
// has a UART (sysfs), and the configured COMn.
QList<SerialPortRecord> systemSerialPorts();
QList<ConfiguredPort> configuredPorts();
