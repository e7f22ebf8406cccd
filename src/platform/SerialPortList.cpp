/*
 * Builds the settings dialog's port list from the ports the system reports (QSerialPortInfo,
 * /dev/serial/by-id links, sysfs) and the COMn names the user configured. portChoices merges the
 * two in three passes, matching them by canonical device path. It marks each system record as
 * taken so that a device appears once: configured COMn first, then ttyS<k> as COM<k+1>, then every
 * other present port. The COM entries come out in order of number through a std::map, and the rest
 * in nameSortKey order.
 */
#include "SerialPortList.h"

#include "CommPortName.h"
#include "CommPortRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStringList>
#include <algorithm>
#include <map>

namespace {

// "ttyUSB10" sorts after "ttyUSB9": the name without its trailing digits, then their value.
std::pair<QString, unsigned long> nameSortKey(const QString& name) {
    // Scans back over trailing digits. For example, "ttyUSB10" gives ("ttyUSB", 10) and "ttyUSB9"
    // gives ("ttyUSB", 9), so 9 sorts first. A name with no trailing digits gets 0.
    qsizetype split = name.size();
    while (split > 0 && name.at(split - 1).isDigit())
        --split;
    return {name.left(split), name.mid(split).toULong()};
}

// The k of ttyS<k>, or -1.
int serialIndex(const QString& name) {
    // The pattern takes 0 or 1 to 999 without leading zeros, so "ttyS01" and "ttyS1000" give -1.
    // The index counts from 0: ttyS0 gives 0, which becomes COM1.
    static const QRegularExpression kSerialName(QStringLiteral("^ttyS(0|[1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = kSerialName.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Drops empty and repeated details. For example, "COM3" with {"ttyS2", "", "ttyS2"} gives "COM3 —
// ttyS2". With no details left, the label is just the shown name.
QString label(const QString& shown, const QStringList& details) {
    QStringList parts;
    for (const QString& detail : details) {
        if (!detail.isEmpty() && !parts.contains(detail))
            parts << detail;
    }
    return parts.isEmpty() ? shown
                           : shown + QStringLiteral(" — ") + parts.join(QStringLiteral(", "));
}

QStringList detailsOf(const SerialPortRecord& record) {
    return {record.name, record.description, record.manufacturer, record.byIdPath};
}

} // namespace

QList<PortChoice> portChoices(const QList<SerialPortRecord>& system,
                              const QList<ConfiguredPort>& configured) {
    // Keyed by canonical path. When two records share a path, the later index wins.
    QHash<QString, qsizetype> byPath; // device path -> record
    for (qsizetype i = 0; i < system.size(); ++i)
        byPath.insert(system[i].path, i);
    QList<bool> taken(system.size(), false);
    std::map<int, PortChoice> comChoices; // by number

    for (const ConfiguredPort& port : configured) {
        // An empty canonical path means the configured device does not exist, so no choice is made
        // for it.
        if (port.canonicalDevice.isEmpty())
            continue;
        const QString name = QStringLiteral("COM%1").arg(port.number);
        const auto found = byPath.constFind(port.canonicalDevice);
        // The device exists, but the system does not list it as a serial port. It is still
        // offered, labelled with the device as configured.
        if (found == byPath.constEnd()) {
            comChoices[port.number] = {name, label(name, {port.device})};
            continue;
        }
        // Marked taken even when not present. A configured ttyS without a UART is then offered by
        // no pass at all.
        taken[*found] = true;
        const SerialPortRecord& record = system[*found];
        if (record.present)
            comChoices[port.number] = {name, label(name, detailsOf(record))};
    }
    // Also marks what is taken, so a configured COMn wins over the default one.
    for (qsizetype i = 0; i < system.size(); ++i) {
        const SerialPortRecord& record = system[i];
        // A name that is not ttyS gives -1 + 1 = 0 and fails the range check. The same happens
        // past ttyS255 (COM256), so those ports fall through to the rest under their own names.
        const int number = serialIndex(record.name) + 1;
        // A number already filled by a configured port leaves this ttyS to the last pass.
        if (taken[i] || !record.present || number < 1 || number > 256 ||
            comChoices.contains(number))
            continue;
        taken[i] = true;
        const QString name = QStringLiteral("COM%1").arg(number);
        comChoices[number] = {name, label(name, detailsOf(record))};
    }

    QList<qsizetype> rest;
    for (qsizetype i = 0; i < system.size(); ++i) {
        if (!taken[i] && system[i].present)
            rest << i;
    }
    std::sort(rest.begin(), rest.end(), [&](qsizetype a, qsizetype b) {
        return nameSortKey(system[a].name) < nameSortKey(system[b].name);
    });

    QList<PortChoice> choices;
    for (const auto& [number, choice] : comChoices)
        choices << choice;
    for (const qsizetype i : rest) {
        const SerialPortRecord& record = system[i];
        // The component gets the stable by-id path where there is one. The label starts with the
        // short name, which is why name is left out of its details.
        const QString portName = record.byIdPath.isEmpty() ? record.name : record.byIdPath;
        choices << PortChoice{portName, label(record.name, {record.description, record.manufacturer,
                                                            record.byIdPath})};
    }
    // Nothing to offer: COM1 to COM4, each labelled with its own name.
    if (choices.isEmpty()) {
        for (int n = 1; n <= 4; ++n)
            choices << PortChoice{QStringLiteral("COM%1").arg(n), QStringLiteral("COM%1").arg(n)};
    }
    return choices;
}

QList<SerialPortRecord> systemSerialPorts() {
    // The stable names udev gives USB serial devices, keyed by the device they lead to.
    QHash<QString, QString> byId;
    const QDir byIdFolder(QStringLiteral("/dev/serial/by-id"));
    // Listed in name order, so when several links lead to one device, the first in that order is
    // kept.
    for (const QFileInfo& link : byIdFolder.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        const QString target = link.canonicalFilePath();
        // A link whose target does not exist resolves to an empty path and is skipped.
        if (!target.isEmpty() && !byId.contains(target))
            byId.insert(target, link.absoluteFilePath());
    }

    QList<SerialPortRecord> records;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortRecord record;
        record.name = info.portName();
        // Resolved, so it compares equal with the by-id targets and the configured devices. If it
        // cannot be resolved, the reported location is kept as it stands.
        record.path = QFileInfo(info.systemLocation()).canonicalFilePath();
        if (record.path.isEmpty())
            record.path = info.systemLocation();
        record.description = info.description();
        record.manufacturer = info.manufacturer();
        record.byIdPath = byId.value(record.path);
        // The kernel makes ttyS nodes for UARTs that may not be there; it says which are not by
        // a type of 0 (PORT_UNKNOWN).
        if (serialIndex(record.name) >= 0) {
            QFile type(QStringLiteral("/sys/class/tty/%1/type").arg(record.name));
            // If the sysfs type file cannot be read, present stays true.
            if (type.open(QIODevice::ReadOnly))
                record.present = type.readAll().trimmed() != "0";
        }
        records << record;
    }
    return records;
}

QList<ConfiguredPort> configuredPorts() {
    QList<ConfiguredPort> ports;
    // The same 1 to 256 range that portChoices accepts for ttyS numbers.
    for (int n = 1; n <= 256; ++n) {
        const std::optional<std::string> device = configuredCommPortDevice(n);
        // Skips numbers that have no setting, and settings that isDevicePath rejects.
        if (!device || !isDevicePath(*device))
            continue;
        ConfiguredPort port;
        port.number = n;
        port.device = QString::fromStdString(*device);
        // QFileInfo gives an empty path for a device that does not exist, which portChoices then
        // skips.
        port.canonicalDevice = QFileInfo(port.device).canonicalFilePath();
        ports << port;
    }
    return ports;
}
