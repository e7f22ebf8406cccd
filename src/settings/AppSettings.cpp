#include "AppSettings.h"

#include "CommPortName.h"
#include "LogCategories.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

AppSettings& currentSettings() {
    static AppSettings settings;
    return settings;
}

// A value as the user wrote it: QSettings reads "a,b" as a list of two.
QString valueText(const QSettings& file, const QString& key) {
    const QVariant value = file.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString().trimmed();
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
    if (!info.exists())
        return settings;
    if (!info.isFile() || !info.isReadable())
        throw SettingsError(QStringLiteral("设置文件 %1 不能读取").arg(path).toStdString());
    settings.path_ = path;

    QSettings file(path, QSettings::IniFormat);
    // Reading fills the status; nothing is ever set, so the file is never written back.
    const QStringList sections = file.childGroups();
    if (file.status() != QSettings::NoError)
        throw SettingsError(
            QStringLiteral("设置文件 %1 不是 INI 格式，不能读取").arg(path).toStdString());

    for (const QString& key : file.childKeys())
        qCWarning(lcSettings, "%s: key %s outside any known section skipped", qPrintable(path),
                  qPrintable(key));
    for (const QString& section : sections) {
        file.beginGroup(section);
        if (section == QLatin1String("quotes"))
            settings.readQuotes(file);
        else if (section == QLatin1String("ports"))
            settings.readPorts(file);
        else if (section == QLatin1String("startup"))
            settings.readStartup(file);
        else
            qCWarning(lcSettings, "%s: unknown section [%s] skipped", qPrintable(path),
                      qPrintable(section));
        file.endGroup();
    }
    return settings;
}

void AppSettings::readQuotes(QSettings& file) {
    for (const QString& key : file.allKeys()) {
        if (key == QLatin1String("base"))
            quoteBase_ = valueText(file, key);
        else
            qCWarning(lcSettings, "%s: unknown key %s in [quotes] skipped", qPrintable(path_),
                      qPrintable(key));
    }
}

void AppSettings::readPorts(QSettings& file) {
    for (const QString& key : file.allKeys()) {
        const int number = commPortNumber(key.toStdString());
        if (number == 0) {
            qCWarning(lcSettings, "%s: [ports] %s is not a port name COM1 to COM256; skipped",
                      qPrintable(path_), qPrintable(key));
            continue;
        }
        const QString device = valueText(file, key);
        if (device.isEmpty())
            continue;
        if (!device.startsWith(u'/'))
            throw SettingsError(QStringLiteral("%1 的值“%2”不能用：须为设备的绝对路径，例如 "
                                               "/dev/ttyUSB0")
                                    .arg(describeKey(QStringLiteral("ports"), key), device)
                                    .toStdString());
        ports_[number] = device.toStdString();
    }
}

void AppSettings::readStartup(QSettings& file) {
    const QString section = QStringLiteral("startup");
    for (const QString& key : file.allKeys()) {
        if (key == QLatin1String("stocks")) {
            // QSettings splits "a, b" at the comma; a quoted "a, b" comes as one text.
            static const QRegularExpression kStockKey(QStringLiteral("^s[hz][0-9]{6}$"));
            startup_.stocks.clear();
            for (const QString& item : file.value(key).toStringList().join(u',').split(u',')) {
                const QString stock = item.trimmed();
                if (stock.isEmpty())
                    continue;
                if (!kStockKey.match(stock).hasMatch())
                    throw SettingsError(
                        QStringLiteral("%1 中的“%2”不能用：股票须写作 sh 或 sz 加六位代码，"
                                       "以逗号分隔，例如 sh600010, sz000001")
                            .arg(describeKey(section, key), stock)
                            .toStdString());
                startup_.stocks << stock;
            }
        } else if (key == QLatin1String("open")) {
            startup_.openPort = readSwitch(file, key);
        } else if (key == QLatin1String("auto")) {
            startup_.startRotation = readSwitch(file, key);
        } else {
            qCWarning(lcSettings, "%s: unknown key %s in [startup] skipped", qPrintable(path_),
                      qPrintable(key));
        }
    }
}

bool AppSettings::readSwitch(QSettings& file, const QString& key) const {
    const QString value = valueText(file, key).toLower();
    if (value == QLatin1String("true") || value == QLatin1String("yes") ||
        value == QLatin1String("on") || value == QLatin1String("1"))
        return true;
    if (value.isEmpty() || value == QLatin1String("false") || value == QLatin1String("no") ||
        value == QLatin1String("off") || value == QLatin1String("0"))
        return false;
    throw SettingsError(QStringLiteral("%1 的值“%2”不能用：须为 true 或 false")
                            .arg(describeKey(QStringLiteral("startup"), key), valueText(file, key))
                            .toStdString());
}
