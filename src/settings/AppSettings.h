#pragma once

#include "IniFile.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

// [startup]: what the program does by itself when it starts, so that the display comes up with
// nobody at the keyboard. Without the section the program starts as it always did.
struct StartupSection {
    QStringList stocks;         // stock keys to add, in order: "sh" or "sz" and six digits
    bool openPort = false;      // open=: "COM" at start; a device that goes away is opened again
    bool startRotation = false; // auto=: "Auto" at start

    // The section asks for anything at all.
    bool any() const { return !stocks.isEmpty() || openPort || startRotation; }
};

// What [quotes] base must be, as messages say it. The file holds the value as written; the quote
// code checks it (parseQuoteBaseAddress), as it checks TICKERLUM_QUOTE_BASE.
inline constexpr char kQuoteBaseForm[] = "以“/”结尾的 http 或 https 绝对地址";

// A settings file the program cannot use. what() is UTF-8, for the error box.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings file for installed use, $XDG_CONFIG_HOME/tickerlum/tickerlum.conf, in INI form
// (IniFile says how it is read):
//
//     # the desk display
//     [quotes]
//     base=http://127.0.0.1:18330/
//     [ports]
//     COM3=/dev/serial/by-id/usb-...-if00-port0
//     [startup]
//     stocks=sh600010, sz000001
//     open=true
//     auto=true
//
// Read once at start and never written. The environment overrides each value
// (TICKERLUM_QUOTE_BASE, TICKERLUM_COMn), and without the file the environment and the defaults
// decide as before. This class holds what the file says and refuses a value of the wrong form
// or an empty one (only stocks= may be empty: no stocks); who uses a value checks the rest.
//
// Each section has a reader of its own that takes the keys it knows; a key or section that no
// reader takes is reported on tickerlum.settings and skipped, so that a file written for a
// later version of the program still starts this one. So is a key given twice in a section,
// whose last value counts. A new section is a new reader and the members it fills.
class AppSettings {
public:
    // $XDG_CONFIG_HOME/tickerlum/tickerlum.conf, with ~/.config for an unset XDG_CONFIG_HOME.
    static QString defaultPath();

    // Reads the file at path; one that does not exist gives empty settings. Throws
    // SettingsError when the file exists but cannot be read, has a line that is not INI, or a
    // value is empty or has the wrong form (a device that is not an absolute path, a stock key
    // or a yes/no that is not one).
    static AppSettings fromFile(const QString& path);

    // The settings the program started with. Empty until setCurrent(), so that code run
    // without the program's start-up (the tests) sees no file.
    static const AppSettings& current();
    static void setCurrent(AppSettings settings);

    // The file the values came from; empty when there was none.
    const QString& path() const { return path_; }
    // "设置文件 <path> 中的 [section] key", for messages about one value.
    QString describeKey(const QString& section, const QString& key) const;

    // [quotes] base as written; empty when the file does not set it.
    const QString& quoteBase() const { return quoteBase_; }
    // [ports] COMn: the device behind the port name "COMn" (n = 1..256), an absolute path.
    std::optional<std::string> portDevice(int number) const;
    // [startup]: the stocks, "COM" and "Auto" at start; all empty or false without it.
    const StartupSection& startup() const { return startup_; }

private:
    void readQuotes(const IniFile::Section& section);
    void readPorts(const IniFile::Section& section);
    void readStartup(const IniFile::Section& section);
    bool readSwitch(const IniFile::Section& section, const IniFile::Entry& entry) const;
    // The value, trimmed; throws SettingsError naming the key and what it must be when empty.
    QString requireValue(const IniFile::Section& section, const IniFile::Entry& entry,
                         const QString& expected) const;
    void warnUnknownKey(const IniFile::Section& section, const IniFile::Entry& entry) const;

    QString path_;
    QString quoteBase_;
    std::map<int, std::string> ports_;
    StartupSection startup_;
};
