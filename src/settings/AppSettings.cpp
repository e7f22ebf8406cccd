/*
 * Loads the application's INI settings file into an AppSettings value and keeps one process-wide
 * current instance. fromFile parses the text with IniFile, warns about repeated keys, keys outside
 * a section and unknown sections, and passes the quotes, ports and startup sections to their
 * readers. A value that cannot be used throws SettingsError with a message naming the file,
 * section and key through describeKey, which aborts the whole load. setCurrent replaces the shared
 * instance that current returns by reference.
 */
#include "AppSettings.h"

#include "CommPortRules.h"
#include "LogCategories.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {

// A function-local static, built on first use; setCurrent assigns into this same object, so
// references from current see the new values.
AppSettings& currentSettings() {
    static AppSettings settings;
    return settings;
}

// "[section] key", or "key" for one before the first section.
QString keyName(const QString& section, const QString& key) {
    return section.isEmpty() ? key : QStringLiteral("[%1] %2").arg(section, key);
}

} // namespace

QString AppSettings::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tickerlum/tickerlum.conf");
}

const AppSettings& AppSettings::current() {
    return currentSettings();
}

void AppSettings::setCurrent(AppSettings settings) {
    currentSettings() = std::move(settings);
}

QString AppSettings::describeKey(const QString& section, const QString& key) const {
    return QStringLiteral("设置文件 %1 中的 [%2] %3").arg(path_, section, key);
}

std::optional<std::string> AppSettings::portDevice(int number) const {
    const auto found = ports_.find(number);
    if (found == ports_.end())
        return std::nullopt;
    return found->second;
}

AppSettings AppSettings::fromFile(const QString& path) {
    AppSettings settings;
    const QFileInfo info(path);
    // A missing file is not an error: default settings come back with an empty path.
    if (!info.exists())
        return settings;
    QFile file(path);
    // A path that exists but is not a regular file, or cannot be opened, throws instead.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw SettingsError(QStringLiteral("设置文件 %1 不能读取").arg(path).toStdString());
    // Set before the sections are read, because their warnings and describeKey messages show the
    // path.
    settings.path_ = path;

    const IniFile ini(file.readAll());
    // A non-zero badLine is the line number reported in the error; nothing is loaded from a file
    // that fails to parse.
    if (ini.badLine() != 0)
        throw SettingsError(QStringLiteral("设置文件 %1 第 %2 行不是 INI 格式，不能读取")
                                .arg(path)
                                .arg(ini.badLine())
                                .toStdString());
    // Repeated keys are only warned about; loading goes on.
    for (const IniFile::Repeat& repeat : ini.repeats())
        qCWarning(lcSettings, "%s: %s given twice, on lines %d and %d; the value on line %d counts",
                  qPrintable(path), qPrintable(keyName(repeat.section, repeat.key)),
                  repeat.earlierLine, repeat.line, repeat.line);
    for (const IniFile::Section& section : ini.sections()) {
        // Entries before the first section header come with an empty section name and are skipped.
        if (section.name.isEmpty()) {
            for (const IniFile::Entry& entry : section.entries)
                qCWarning(lcSettings, "%s: key %s outside any known section skipped",
                          qPrintable(path), qPrintable(entry.key));
        } else if (section.name == QLatin1String("quotes")) {
            settings.readQuotes(section);
        } else if (section.name == QLatin1String("ports")) {
            settings.readPorts(section);
        } else if (section.name == QLatin1String("startup")) {
            settings.readStartup(section);
        } else {
            qCWarning(lcSettings, "%s: unknown section [%s] skipped", qPrintable(path),
                      qPrintable(section.name));
        }
    }
    return settings;
}

void AppSettings::readQuotes(const IniFile::Section& section) {
    for (const IniFile::Entry& entry : section.entries) {
        // Any other key is only warned about; a repeated base key leaves the last value read.
        if (entry.key == QLatin1String("base"))
            quoteBase_ = requireValue(section, entry, QString::fromUtf8(kQuoteBaseForm));
        else
            warnUnknownKey(section, entry);
    }
}

void AppSettings::readPorts(const IniFile::Section& section) {
    for (const IniFile::Entry& entry : section.entries) {
        const int number = commPortNumber(entry.key.toStdString());
        // 0 means the key is not accepted as a port name; the entry is skipped with a warning
        // instead of failing the load.
        if (number == 0) {
            qCWarning(lcSettings, "%s: [ports] %s is not a port name COM1 to COM256; skipped",
                      qPrintable(path_), qPrintable(entry.key));
            continue;
        }
        const std::string device =
            requireValue(section, entry, QString::fromUtf8(kDevicePathForm)).toStdString();
        // A device value that isDevicePath rejects throws, so one bad port entry fails the whole
        // file.
        if (!isDevicePath(device))
            throw SettingsError(
                devicePathError(describeKey(section.name, entry.key).toStdString(), device));
        // Keyed by port number, so a later entry for the same port overwrites the earlier device.
        ports_[number] = device;
    }
}

void AppSettings::readStartup(const IniFile::Section& section) {
    for (const IniFile::Entry& entry : section.entries) {
        if (entry.key == QLatin1String("stocks")) {
            // Case-sensitive: "sh600010" matches, "SH600010" and "sh60001" do not.
            static const QRegularExpression kStockKey(QStringLiteral("^s[hz][0-9]{6}$"));
            // An empty list is a list: no stocks, as without the key.
            startup_.stocks.clear();
            for (const QString& item : entry.value.split(u',')) {
                const QString stock = item.trimmed();
                // Empty items are skipped, so "sh600010, ,sz000001" gives two stocks.
                if (stock.isEmpty())
                    continue;
                if (!kStockKey.match(stock).hasMatch())
                    throw SettingsError(
                        QStringLiteral("%1 中的“%2”不能用：股票须写作 sh 或 sz 加六位代码，"
                                       "以逗号分隔，例如 sh600010, sz000001")
                            .arg(describeKey(section.name, entry.key), stock)
                            .toStdString());
                startup_.stocks << stock;
            }
        } else if (entry.key == QLatin1String("open")) {
            startup_.openPort = readSwitch(section, entry);
        } else if (entry.key == QLatin1String("auto")) {
            startup_.startRotation = readSwitch(section, entry);
        } else {
            warnUnknownKey(section, entry);
        }
    }
}

bool AppSettings::readSwitch(const IniFile::Section& section, const IniFile::Entry& entry) const {
    const QString expected = QStringLiteral("true 或 false");
    // Lowercased first, so "TRUE" or "On" count too; an empty value throws in requireValue before
    // this.
    const QString value = requireValue(section, entry, expected).toLower();
    if (value == QLatin1String("true") || value == QLatin1String("yes") ||
        value == QLatin1String("on") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("no") ||
        value == QLatin1String("off") || value == QLatin1String("0"))
        return false;
    // Any other word throws, showing the trimmed value and the expected form.
    throw SettingsError(
        QStringLiteral("%1 的值“%2”不能用：须为%3")
            .arg(describeKey(section.name, entry.key), entry.value.trimmed(), expected)
            .toStdString());
}

QString AppSettings::requireValue(const IniFile::Section& section, const IniFile::Entry& entry,
                                  const QString& expected) const {
    // Trimmed first, so a value of only spaces counts as empty and throws.
    const QString value = entry.value.trimmed();
    if (value.isEmpty())
        throw SettingsError(QStringLiteral("%1 的值为空，不能用：须为%2")
                                .arg(describeKey(section.name, entry.key), expected)
                                .toStdString());
    return value;
}

void AppSettings::warnUnknownKey(const IniFile::Section& section,
                                 const IniFile::Entry& entry) const {
    // Unknown keys are only logged; the rest of the section is still read.
    qCWarning(lcSettings, "%s: unknown key %s in [%s] skipped", qPrintable(path_),
              qPrintable(entry.key), qPrintable(section.name));
}
