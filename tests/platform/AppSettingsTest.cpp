// The settings file: what it may hold, what it refuses, and how the environment overrides it.

#include "AppSettings.h"

#include "CommPortName.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture that gives each test a fresh temporary folder for the settings file, and undoes on
// teardown the process-wide state that some tests change.
class SettingsFile : public ::testing::Test {
protected:
    // Resets the current settings to a default-constructed AppSettings and removes both port
    // variables, so that a test which installs settings or sets TICKERLUM_COM3 or TICKERLUM_COM4
    // cannot change how commPortDevicePath resolves in later tests.
    void TearDown() override {
        AppSettings::setCurrent({});
        qunsetenv("TICKERLUM_COM3");
        qunsetenv("TICKERLUM_COM4");
    }

    // Writes the bytes unchanged; WriteOnly truncates earlier contents, so each table row starts
    // from its own text. The QFile closes when the function returns, so the bytes are in the file
    // before the caller reads it. A failed open is recorded as a failure, but the test goes on.
    QString write(const QByteArray& contents) {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path();
    }
    // Always the same name in the fixture's folder, so rows overwrite one file and the tests can
    // look for this exact path in errors and log lines.
    QString path() const { return folder.filePath(QStringLiteral("tickerlum.conf")); }

    // Deleted together with its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

// Each row's contents are read, then the quote base, the devices for port numbers 3 and 12, and
// the exact set of warnings are compared; a port the file does not give is std::nullopt, not an
// empty string.
TEST_F(SettingsFile, HoldsTheQuoteServiceAndThePortDevices) {
    const struct {
        const char* name;
        QByteArray contents;
        QString quoteBase;
        std::optional<std::string> com3;
        std::optional<std::string> com12;
        QStringList warnings; // a part of each line tickerlum.settings must log
    } rows[] = {
        {"the documented form",
         "[quotes]\nbase=http://127.0.0.1:18330/\n[ports]\n"
         "COM3=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0\n",
         "http://127.0.0.1:18330/",
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0",
         std::nullopt,
         {}},
        {"spaces, comments, quotes and a comma in a path",
         "; installed by hand\n[ports]\nCOM12 = \"/dev/serial/by-path/pci-0000:00:14.0-usb,1\"\n"
         "[quotes]\n  ; the office's\nbase = https://quotes.example/q/\n",
         "https://quotes.example/q/",
         std::nullopt,
         "/dev/serial/by-path/pci-0000:00:14.0-usb,1",
         {}},
        {"as an editor saves it: byte order mark, # comments, Windows line ends",
         "\xEF\xBB\xBF# my desk display\r\n\r\n[quotes]\r\n\t# the office's\r\n"
         "base=http://h/\r\n[ports] # the FTDI adapter\r\nCOM3=/dev/ttyUSB0\r\n",
         "http://h/",
         "/dev/ttyUSB0",
         std::nullopt,
         {}},
        {"a ; or # after a value is part of it",
         "[quotes]\nbase=http://h/ ; the office's\n[ports]\nCOM3=/dev/by-name/a;b#c\n",
         "http://h/ ; the office's",
         "/dev/by-name/a;b#c",
         std::nullopt,
         {}},
        {"a key given twice keeps its last value and is named, also across a section given twice",
         "[ports]\nCOM3=/dev/ttyUSB0\nCOM3=/dev/ttyUSB1\n[quotes]\nbase=http://a/\n"
         "[ports]\nCOM12=/dev/ttyACM0\n[quotes]\nbase=http://b/\n",
         "http://b/",
         "/dev/ttyUSB1",
         "/dev/ttyACM0",
         {"[ports] COM3 given twice, on lines 2 and 3",
          "[quotes] base given twice, on lines 5 and 9"}},
        {"what this version does not know is skipped and named",
         "lonely=1\n[quotes]\nbase=http://h/\ntimeout=5\n[ports]\nCOM0=/dev/ttyS0\n"
         "ttyUSB0=/dev/ttyUSB0\n[display]\nwidth=84\n",
         "http://h/",
         std::nullopt,
         std::nullopt,
         {"key lonely", "timeout in [quotes]", "[ports] COM0", "[ports] ttyUSB0", "[display]"}},
    };
    for (const auto& row : rows) {
        // Labels any failure with the row's name, because the rows share one loop.
        SCOPED_TRACE(row.name);
        write(row.contents);
        // Created after the write and before fromFile, so it collects only the warnings of this
        // one read.
        LogCapture log;
        const AppSettings settings = AppSettings::fromFile(path());
        EXPECT_EQ(settings.path(), path());
        EXPECT_EQ(settings.quoteBase(), row.quoteBase);
        EXPECT_EQ(settings.portDevice(3), row.com3);
        EXPECT_EQ(settings.portDevice(12), row.com12);
        // The count is checked first, so an unexpected extra warning fails even when every
        // expected one is found; the message prints all captured lines.
        EXPECT_EQ(log.lines().size(), row.warnings.size()) << log.lines().join('\n').toStdString();
        for (const QString& warning : row.warnings)
            EXPECT_EQ(log.linesWith({"tickerlum.settings", path(), warning}).size(), 1)
                << warning.toStdString() << "\n"
                << log.lines().join('\n').toStdString();
    }
}

// Each row must throw SettingsError, and the message must contain the file path and every listed
// part; a row that loads without throwing is reported as "accepted".
TEST_F(SettingsFile, RefusesWhatCannotBeUsedNamingFileAndKey) {
    const struct {
        const char* name;
        QByteArray contents;
        QStringList parts; // of the message
    } rows[] = {
        {"a device that is not a path",
         "[ports]\nCOM3=ttyUSB0\n",
         {"[ports] COM3", "“ttyUSB0”", "绝对路径"}},
        {"not INI", "[ports\nCOM3=/dev/ttyUSB0\n", {"第 1 行", "不是 INI"}},
        {"a line that is neither section, key nor comment",
         "[ports]\nCOM3 /dev/ttyUSB0\n",
         {"第 2 行", "不是 INI"}},
        {"a quote left open", "[ports]\nCOM3=\"/dev/ttyUSB0\n", {"第 2 行", "不是 INI"}},
        {"text after a section's name", "# desk\n[ports] COM3\n", {"第 2 行", "不是 INI"}},
        {"an empty address", "[quotes]\nbase=\n", {"[quotes] base", "值为空", "http"}},
        {"an empty device", "[ports]\nCOM3=  \n", {"[ports] COM3", "值为空", "绝对路径"}},
        {"an empty switch", "[startup]\nopen=\n", {"[startup] open", "值为空", "true 或 false"}},
        {"another empty switch", "[startup]\nauto=\"\"\n", {"[startup] auto", "值为空"}},
        {"stocks separated by a semicolon",
         "[startup]\nstocks=sh600010;sh600000\n",
         {"[startup] stocks", "“sh600010;sh600000”", "以逗号分隔"}},
        {"a stock without its exchange",
         "[startup]\nstocks=sh600010, 000001\n",
         {"[startup] stocks", "“000001”", "sh 或 sz"}},
        {"a code that is not six digits", "[startup]\nstocks=sh60001\n", {"“sh60001”"}},
        {"an exchange the service has no quotes of",
         "[startup]\nstocks = hk00700\n",
         {"“hk00700”"}},
        {"a switch that is neither", "[startup]\nopen=maybe\n", {"[startup] open", "“maybe”"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        write(row.contents);
        // Any other exception type escapes this try, and gtest then fails the test.
        try {
            AppSettings::fromFile(path());
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& error) {
            // what() holds UTF-8 bytes, decoded here so that the Chinese parts compare as text.
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.contains(path())) << error.what();
            for (const QString& part : row.parts)
                EXPECT_TRUE(text.contains(part)) << error.what();
        }
    }
    // A folder where the file should be cannot be read either.
    QDir(folder.path()).mkpath(QStringLiteral("tickerlum.conf.d"));
    // Unlike a missing file, which yields empty settings, a directory at the path must be refused
    // with an exception.
    EXPECT_THROW(AppSettings::fromFile(folder.filePath(QStringLiteral("tickerlum.conf.d"))),
                 SettingsError);
}

// What the program does by itself at start: the stocks in the order written, "COM", "Auto".
TEST_F(SettingsFile, StartupSectionListsStocksInOrderAndTwoSwitches) {
    const struct {
        const char* name;
        QByteArray contents;
        QStringList stocks;
        bool open, rotate;
    } rows[] = {
        {"the documented form",
         "[startup]\nstocks=sh600010, sz000001, sh600519\nopen=true\nauto=true\n",
         {"sh600010", "sz000001", "sh600519"},
         true,
         true},
        {"one stock, other spellings of yes and no",
         "[startup]\nstocks = sz000001\nopen = Yes\nauto = off\n",
         {"sz000001"},
         true,
         false},
        {"quoted, with empty places and the same stock twice",
         "[startup]\nstocks=\"sh600010,, sh600010 ,\"\nopen=0\nauto=1\n",
         {"sh600010", "sh600010"},
         false,
         true},
        {"an empty list adds none", "[startup]\nstocks=\nopen=false\n", {}, false, false},
        {"with comments",
         "# at login\n[startup]\n; the desk's two\nstocks=sh600010, sz000001 \n  # open=false\n"
         "auto=true\n",
         {"sh600010", "sz000001"},
         false,
         true},
        {"no section", "[quotes]\nbase=http://h/\n", {}, false, false},
    };
    // The rows show which inputs are accepted: yes and no in other spellings (Yes, 1, off, 0);
    // empty places between commas are dropped; spaces around a code are trimmed; a repeated stock
    // is kept twice.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        write(row.contents);
        LogCapture log;
        const StartupSection startup = AppSettings::fromFile(path()).startup();
        EXPECT_EQ(startup.stocks, row.stocks);
        EXPECT_EQ(startup.openPort, row.open);
        EXPECT_EQ(startup.startRotation, row.rotate);
        // any() is true exactly when there is a stock or either switch is on; for example, the "no
        // section" row has an empty list and both switches false, so any() is false.
        EXPECT_EQ(startup.any(), !row.stocks.isEmpty() || row.open || row.rotate);
        // None of these rows may log a warning, including the row whose open key is commented out.
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    }
    // A key of a later version is named and skipped; the rest of the section counts.
    write("[startup]\nstocks=sh600010\nbrightness=3\n");
    // Captures the log of this read only, after the table's captures are gone.
    LogCapture log;
    EXPECT_EQ(AppSettings::fromFile(path()).startup().stocks, QStringList{"sh600010"});
    // The unknown key is logged once, while the stocks from the same section are still read.
    EXPECT_EQ(log.linesWith({"tickerlum.settings", "brightness in [startup]"}).size(), 1)
        << log.lines().join('\n').toStdString();
}

// With no file at the path, fromFile returns empty settings instead of throwing, and path() is
// empty rather than the path that was asked for.
TEST_F(SettingsFile, WithoutTheFileNothingChanges) {
    const AppSettings settings = AppSettings::fromFile(path());
    EXPECT_TRUE(settings.path().isEmpty());
    EXPECT_TRUE(settings.quoteBase().isEmpty());
    EXPECT_EQ(settings.portDevice(3), std::nullopt);
    EXPECT_FALSE(settings.startup().any());
    // Reading must not create the file.
    EXPECT_FALSE(QFileInfo::exists(path())) << "reading made the file";
}

// Together, the read-only permission, the folder listing and the unchanged modification time show
// that loading neither rewrites the file nor leaves any other entry beside it.
TEST_F(SettingsFile, IsReadAndNeverWritten) {
    write("[quotes]\nbase=http://h/\n[ports]\nCOM3=/dev/ttyUSB0\n");
    // Only the owner may read, so any attempt by loading to write the file cannot succeed.
    QFile(path()).setPermissions(QFileDevice::ReadOwner);
    const QDateTime written = QFileInfo(path()).lastModified();
    { const AppSettings settings = AppSettings::fromFile(path()); }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"tickerlum.conf"});
    EXPECT_EQ(QFileInfo(path()).lastModified(), written);
}

// defaultPath appends "tickerlum/tickerlum.conf" to XDG_CONFIG_HOME.
TEST_F(SettingsFile, LivesUnderXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    EXPECT_EQ(AppSettings::defaultPath(), folder.path() + "/tickerlum/tickerlum.conf");
    qputenv("XDG_CONFIG_HOME", saved);
}

// For COM3, a non-empty TICKERLUM_COM3 decides first, then the installed settings' [ports] entry;
// COM4 has neither, so it gets the default /dev/ttyS3.
TEST_F(SettingsFile, TheEnvironmentOverridesThePorts) {
    write("[ports]\nCOM3=/dev/serial/by-id/usb-x-if00-port0\n");
    // setCurrent installs the settings for the whole process; TearDown resets them.
    AppSettings::setCurrent(AppSettings::fromFile(path()));
    EXPECT_EQ(commPortDevicePath("COM3"), "/dev/serial/by-id/usb-x-if00-port0");
    EXPECT_EQ(commPortDevicePath("COM4"), "/dev/ttyS3");
    qputenv("TICKERLUM_COM3", "/dev/ttyUSB9");
    EXPECT_EQ(commPortDevicePath("COM3"), "/dev/ttyUSB9");
    // An empty variable counts as unset, so the path from the file applies again.
    qputenv("TICKERLUM_COM3", "");
    EXPECT_EQ(commPortDevicePath("COM3"), "/dev/serial/by-id/usb-x-if00-port0");
    EXPECT_EQ(commPortEnvironmentError(), std::nullopt);

    // A variable that is no path is refused at start, and never opened relative to the folder
    // the program runs in.
    qputenv("TICKERLUM_COM4", "ttyUSB0");
    // A relative value makes the port resolve to nothing instead of falling back to /dev/ttyS3,
    // and commPortEnvironmentError reports both the variable's name and its value.
    EXPECT_EQ(commPortDevicePath("COM4"), std::nullopt);
    const std::optional<std::string> error = commPortEnvironmentError();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("TICKERLUM_COM4"), std::string::npos) << *error;
    EXPECT_NE(error->find("ttyUSB0"), std::string::npos) << *error;
}

} // namespace
