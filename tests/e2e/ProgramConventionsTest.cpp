// What lies around the window: the command line, the exit codes, start-up errors, the settings
// file and the end by a signal - all on the real program.

#include "BuildPaths.h"
#include "ChildProcess.h"
#include "EndToEndTest.h"
#include "LineSettings.h"
#include "Polling.h"
#include "PtyPair.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <csignal>

namespace {

using namespace std::chrono_literals;

const QColor kRed(255, 0, 0);

// --help and --version work without any display: the parser runs before the window's toolkit.
TEST(TickerlumCommandLine, ExitCodesWithoutADisplay) {
    const struct {
        QStringList arguments;
        int exitCode;
        const char* output;
    } rows[] = {
        {{"--version"}, 0, "tickerlum 0."},
        {{"-v"}, 0, "tickerlum 0."},
        {{"--help"}, 0, "TICKERLUM_QUOTE_BASE"},
        {{"-h"}, 0, "Exit status:"},
        {{"--bogus"}, 2, "tickerlum: Unknown option 'bogus'.\nTry 'tickerlum --help'"},
        {{"-platform", "xcb"}, 2, "Unknown option"},
        {{"stocks.txt"}, 2, "Unexpected argument 'stocks.txt'"},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const FinishedRun run =
            runToEnd(binaryPath(QStringLiteral("tickerlum")), row.arguments, 10000, environment);
        EXPECT_EQ(run.exitCode, row.exitCode);
        const QByteArray& out = run.standardOutput;
        const QByteArray& err = run.standardError;
        // Asked-for text on standard output, complaints on standard error.
        EXPECT_TRUE((row.exitCode == 0 ? out : err).contains(row.output)) << (out + err).data();
        EXPECT_TRUE((row.exitCode == 0 ? err : out).isEmpty()) << (out + err).data();
    }
}

using ProgramConventionsTest = EndToEndTest;

// A setting that cannot be used: standard error says which, the box says it to whoever
// started the program from a menu, and the exit code says it failed.
TEST_F(ProgramConventionsTest, UnusableSettingEndsWithOneAfterTheBox) {
    const struct {
        const char* name;
        QString quoteBase;
        QString com3;
        QByteArray file;
        QStringList said; // parts of the message on standard error
    } rows[] = {
        {"quote service", "ftp://127.0.0.1/", "", "", {"TICKERLUM_QUOTE_BASE", "ftp://127.0.0.1/"}},
        {"device", "", "ttyUSB0", "", {"TICKERLUM_COM3", "“ttyUSB0”"}},
        {"settings file",
         "",
         "",
         "[quotes]\nbase=127.0.0.1:18330\n",
         {"tickerlum.conf", "[quotes] base", "127.0.0.1:18330"}},
        {"an empty value in the settings file",
         "",
         "",
         "# the desk\n[quotes]\nbase=\n",
         {"tickerlum.conf", "[quotes] base", "值为空"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(program.writeSettingsFile(row.file));
        program.setEnvironmentVariable(QStringLiteral("TICKERLUM_QUOTE_BASE"), row.quoteBase);
        program.setEnvironmentVariable(QStringLiteral("TICKERLUM_COM3"), row.com3);
        QString error;
        ASSERT_TRUE(program.launch(&error)) << error.toStdString();
        const qulonglong box = waitForOtherWindow(15s);
        ASSERT_NE(box, 0u) << "no box came";
        EXPECT_EQ(program.windowTitle(box), "Tickerlum");
        EXPECT_TRUE(program.isRunning()) << "it ended before the box was answered";
        program.pressKey(box, QStringLiteral("Return"));
        EXPECT_EQ(program.waitForExit(10s), 1);
        const QString output = QString::fromUtf8(program.output());
        EXPECT_TRUE(output.startsWith("tickerlum: ")) << output.toStdString();
        for (const QString& part : row.said)
            EXPECT_TRUE(output.contains(part)) << output.toStdString();
    }
}

// The settings file stands in for the environment in an installed program, and the
// environment overrides it value by value.
TEST_F(ProgramConventionsTest, SettingsFileReachesServiceAndDeviceAndTheEnvironmentWins) {
    ASSERT_TRUE(quotes.start({QStringLiteral("--quote"), QString::fromUtf8(kBaotou)}))
        << quotes.errorString().toStdString();
    QString error;
    ASSERT_TRUE(device.start({}, &error)) << error.toStdString();
    const QByteArray base = quotes.baseUrl().toEncoded();
    const QByteArray devicePath = device.devicePath().toUtf8();
    const struct {
        const char* name;
        QByteArray file;
        QString com3;
        QByteArray warning; // on standard error; empty: none
    } rows[] = {
        {"both from the file", "[quotes]\nbase=" + base + "\n[ports]\nCOM3=" + devicePath + "\n",
         "", ""},
        {"the port from the environment",
         "[quotes]\nbase=" + base + "\n[ports]\nCOM3=/dev/tickerlum-unplugged\n",
         device.devicePath(), ""},
        {"a commented file as an editor saves it, with a key given twice",
         "\xEF\xBB\xBF# my desk display\r\n[quotes]\r\n; the simulator\r\nbase=" + base +
             "\r\n\r\n[ports]\r\n  # first the wrong one\r\nCOM3=/dev/tickerlum-unplugged\r\n"
             "COM3=" +
             devicePath + "\r\n",
         "", "[ports] COM3 given twice, on lines 8 and 9"},
    };
    int packages = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(program.writeSettingsFile(row.file));
        ASSERT_TRUE(program.start(QUrl(), row.com3, &error)) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
        program.click(ProgramUnderTest::kComLabel);
        EXPECT_TRUE(device.waitForPackages(packages + 2, 10s)) << "nothing reached the device";
        EXPECT_TRUE(program.otherWindows().isEmpty()) << "a box came";
        if (!row.warning.isEmpty()) {
            EXPECT_TRUE(program.output().contains(row.warning)) << program.output().toStdString();
        }
        program.stop();
        packages = int(device.packages().size());
    }
}

// Without a Song face the device may show broken names: the status bar says so, and standard
// error says what to install. The window finds it out only once its first picture is out, and
// says it all the same.
TEST_F(ProgramConventionsTest, WithoutASongFaceTheStatusBarSaysSo) {
    QFile config(folder.filePath(QStringLiteral("fonts.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                 "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                 "  <cachedir>" +
                 folder.filePath(QStringLiteral("fontconfig")).toUtf8() +
                 "</cachedir>\n</fontconfig>\n");
    config.close();
    program.setEnvironmentVariable(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
    QString error;
    ASSERT_TRUE(program.start(QUrl(), QString(), &error)) << error.toStdString();

    EXPECT_TRUE(
        pollUntil([&] { return program.output().contains("no Song (Ming) face installed"); }, 10s))
        << program.output().toStdString();
    const auto statusBarHasText = [&] {
        const QImage shot = program.screenshot();
        int dark = 0;
        for (int y = std::max(shot.height() - 19, 0); y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 96 ? 1 : 0;
        }
        return dark > 20;
    };
    EXPECT_TRUE(pollUntil(statusBarHasText, 10s)) << "the status bar stayed empty";
}

// SIGTERM, SIGINT and SIGHUP end the program as the close box does, also while a box or a
// request holds it in a nested loop: exit code 0, and the port's line settings as they were.
TEST_F(ProgramConventionsTest, SignalsEndItWithThePortGivenBack) {
    PtyPair line;
    const LineSettings before = setCookedLine(line.slave());
    ASSERT_TRUE(quotes.start({QStringLiteral("--fault"), QStringLiteral("status:500@sh600010"),
                              QStringLiteral("--fault"), QStringLiteral("delay:30000@sh600000")}))
        << quotes.errorString().toStdString();
    const struct {
        int signalNumber;
        const char* while_;
        QString code; // a stock to add once the port is open; empty: none
    } rows[] = {
        {SIGTERM, "idle", ""},
        {SIGINT, "an error box is open", "600010"},
        {SIGHUP, "a quote request waits", "600000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.while_);
        QString error;
        ASSERT_TRUE(
            program.start(quotes.baseUrl(), QString::fromStdString(line.slavePath()), &error))
            << error.toStdString();
        program.click(ProgramUnderTest::kComLabel);
        ASSERT_TRUE(
            pollUntil([&] { return program.pixel(ProgramUnderTest::kComLabelPixel) == kRed; }, 10s))
            << "the port did not open";
        ASSERT_FALSE(lineSettingsOf(line.slave()) == before) << "the port was not made raw";
        if (!row.code.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(addStock(row.code, 0));
        }
        if (row.signalNumber == SIGINT) {
            ASSERT_NE(waitForOtherWindow(), 0u) << "no error box";
        }

        program.signal(row.signalNumber);
        EXPECT_EQ(program.waitForExit(10s), 0);
        const LineSettings after = lineSettingsOf(line.slave());
        EXPECT_EQ(after, before) << after.describe() << " instead of " << before.describe();
    }
}

} // namespace
