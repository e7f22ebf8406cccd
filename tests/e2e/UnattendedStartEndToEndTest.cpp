// The start with nobody at the keyboard: the real program with a [startup] section in its
// settings file, and the quote service and the device coming and going around it. The retry
// and look intervals are the program's own, so these cases take half a minute and more.

#include "EndToEndTest.h"
#include "Polling.h"
#include "UnattendedIntervals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTcpServer>

namespace {

using namespace std::chrono_literals;
using Package = DevSimProcess::Package;

const QColor kSkyBlue(166, 202, 240);

// The rotation's text message of each pinned stock up to its per-cent sign, which "Add" writes
// straight after the number and a refresh with a space before it.
const QByteArray kBaotouText = "13#Prev: 2.180#Open: 2.170#PCT : -0.45";
const QByteArray kPingAnText = "13#Prev: 10.25#Open: 10.38#PCT : 1.26";
const QByteArray kPudongText = "13#Prev: 7.350#Open: 7.420#PCT : 0.95";

quint16 freePort() {
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

class UnattendedEndToEndTest : public EndToEndTest {
protected:
    static QList<Package> textsOf(const DevSimProcess& device) {
        QList<Package> texts;
        for (const Package& package : device.packages())
            if (package.kind == u"text")
                texts << package;
        return texts;
    }
    // Which of the stocks' texts each text message the device received showed, in order;
    // other texts (none of them) are left out.
    static QList<int> shownStocks(const DevSimProcess& device, const QList<QByteArray>& stocks) {
        QList<int> shown;
        for (const Package& text : textsOf(device))
            for (qsizetype i = 0; i < stocks.size(); ++i)
                if (text.bytes.startsWith(stocks[i]))
                    shown << int(i);
        return shown;
    }
    QStringList requestedKeys() const {
        QStringList keys;
        for (const QJsonObject& request : quotes.requestLog())
            keys << request[QStringLiteral("key")].toString();
        return keys;
    }
    // Waits while the program runs on its own, failing at once when a box comes up.
    void runUnattended(std::chrono::milliseconds time) {
        QElapsedTimer clock;
        clock.start();
        pollUntil(
            [&] {
                return !program.otherWindows().isEmpty() || clock.elapsed() >= qint64(time.count());
            },
            time + 10s);
        ASSERT_TRUE(program.otherWindows().isEmpty()) << "a box came up";
    }
};

// A desktop session whose network is not up yet: the quote service refuses connections for the
// first 20 s. The port opens at once, no box comes, and once the service is up all three
// stocks reach the device in the configured order, within a minute.
TEST_F(UnattendedEndToEndTest, StocksReachTheDeviceInOrderOnceTheServiceIsUp) {
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    QString error;
    ASSERT_TRUE(device.start({}, &error)) << error.toStdString();
    ASSERT_TRUE(program.writeSettingsFile(
        "[startup]\nstocks=sh600010, sz000001, sh600000\nopen=true\nauto=true\n"));
    ASSERT_TRUE(program.start(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)),
                              device.devicePath(), &error))
        << error.toStdString();
    QElapsedTimer sinceStart;
    sinceStart.start();

    // "COM" greeted the device with the name bands; the rotation has nothing to show yet.
    ASSERT_TRUE(device.waitForPackages(2, 15s)) << "the port was not opened at start";
    ASSERT_NO_FATAL_FAILURE(runUnattended(20s - std::chrono::milliseconds(sinceStart.elapsed())));
    EXPECT_TRUE(textsOf(device).isEmpty());

    ASSERT_TRUE(quotes.start({QStringLiteral("--quote"), QString::fromUtf8(kBaotou),
                              QStringLiteral("--quote"), QString::fromUtf8(kPingAn),
                              QStringLiteral("--quote"), QString::fromUtf8(kPudong)},
                             port))
        << quotes.errorString().toStdString();
    QElapsedTimer sinceUp;
    sinceUp.start();
    const QList<QByteArray> stocks = {kBaotouText, kPingAnText, kPudongText};
    EXPECT_TRUE(pollUntil([&] { return shownStocks(device, stocks).size() >= 3; }, 60s))
        << "shown: " << shownStocks(device, stocks).size();
    RecordProperty("ms_from_service_up_to_all_three_shown", int(sinceUp.elapsed()));
    EXPECT_EQ(shownStocks(device, stocks).mid(0, 3), QList<int>({0, 1, 2}));
    EXPECT_EQ(requestedKeys().mid(0, 3), QStringList({"sh600010", "sz000001", "sh600000"}));
    EXPECT_TRUE(program.otherWindows().isEmpty()) << "a box came up";
    EXPECT_TRUE(program.output().contains("start-up list: sh600010 not added yet"))
        << program.output().toStdString();
}

// The device is not there at start and appears 10 s later: no box and no settings dialog; the
// rotation runs meanwhile, and the port opens at the next attempt and greets the device.
TEST_F(UnattendedEndToEndTest, APortThatAppearsLaterIsOpenedWithoutABox) {
    ASSERT_TRUE(quotes.start({QStringLiteral("--quote"), QString::fromUtf8(kBaotou)}))
        << quotes.errorString().toStdString();
    const QString link = folder.filePath(QStringLiteral("com3"));
    ASSERT_TRUE(program.writeSettingsFile("[startup]\nstocks=sh600010\nopen=true\nauto=true\n"));
    QString error;
    ASSERT_TRUE(program.start(quotes.baseUrl(), link, &error)) << error.toStdString();
    QElapsedTimer sinceStart;
    sinceStart.start();

    // "Add", then the first tick's refresh: the rotation runs without a port.
    ASSERT_TRUE(quotes.waitForRequests(2, 15s));
    ASSERT_NO_FATAL_FAILURE(runUnattended(10s - std::chrono::milliseconds(sinceStart.elapsed())));
    EXPECT_NE(program.pixel(ProgramUnderTest::kComLabelPixel), QColor(255, 0, 0));

    ASSERT_TRUE(device.start({}, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::link(device.devicePath(), link));
    QElapsedTimer sinceThere;
    sinceThere.start();
    ASSERT_TRUE(device.waitForPackages(2, kStartRetryInterval + 10s)) << "the port did not open";
    RecordProperty("ms_from_device_there_to_greeting", int(sinceThere.elapsed()));
    EXPECT_EQ(device.packages()[0].kind, "top");
    EXPECT_EQ(device.packages()[1].kind, "bottom");
    // The rotation's next tick follows.
    EXPECT_TRUE(pollUntil([&] { return !shownStocks(device, {kBaotouText}).isEmpty(); }, 15s));
    EXPECT_TRUE(program.otherWindows().isEmpty()) << "a box came up";
}

// The device is unplugged during the rotation and plugged in again: another pseudo-terminal
// under the same name. The program opens it again by itself, and the next tick shows on it.
TEST_F(UnattendedEndToEndTest, AnUnpluggedDeviceIsOpenedAgainWhenItIsBack) {
    ASSERT_TRUE(quotes.start({QStringLiteral("--quote"), QString::fromUtf8(kBaotou),
                              QStringLiteral("--quote"), QString::fromUtf8(kPingAn)}))
        << quotes.errorString().toStdString();
    QString error;
    ASSERT_TRUE(device.start({}, &error)) << error.toStdString();
    const QString link = folder.filePath(QStringLiteral("com3"));
    ASSERT_TRUE(QFile::link(device.devicePath(), link));
    ASSERT_TRUE(
        program.writeSettingsFile("[startup]\nstocks=sh600010, sz000001\nopen=true\nauto=true\n"));
    ASSERT_TRUE(program.start(quotes.baseUrl(), link, &error)) << error.toStdString();
    const QList<QByteArray> stocks = {kBaotouText, kPingAnText};
    ASSERT_TRUE(pollUntil([&] { return shownStocks(device, stocks).size() >= 2; }, 20s));

    device.stop();
    QFile::remove(link);
    ASSERT_TRUE(pollUntil([&] { return program.output().contains("went away"); }, 10s))
        << program.output().toStdString();
    ASSERT_NO_FATAL_FAILURE(runUnattended(2s));

    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("again"))));
    DevSimProcess again(folder.filePath(QStringLiteral("again")));
    ASSERT_TRUE(again.start({}, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::link(again.devicePath(), link));
    QElapsedTimer sinceBack;
    sinceBack.start();
    EXPECT_TRUE(
        pollUntil([&] { return !shownStocks(again, stocks).isEmpty(); }, kDeviceLookInterval + 15s))
        << again.output().toStdString();
    RecordProperty("ms_from_device_back_to_a_stock_shown", int(sinceBack.elapsed()));
    // Nothing but the rotation's ticks: no greeting of the name first.
    ASSERT_FALSE(again.packages().isEmpty());
    EXPECT_EQ(again.packages()[0].kind, "text");
    EXPECT_TRUE(program.otherWindows().isEmpty()) << "a box came up";
}

// A code the quote service does not know is asked for once and left out; the others rotate.
TEST_F(UnattendedEndToEndTest, ACodeTheServiceDoesNotKnowIsLeftOut) {
    ASSERT_TRUE(quotes.start({QStringLiteral("--quote"), QString::fromUtf8(kBaotou),
                              QStringLiteral("--quote"), QString::fromUtf8(kPingAn)}))
        << quotes.errorString().toStdString();
    QString error;
    ASSERT_TRUE(device.start({}, &error)) << error.toStdString();
    ASSERT_TRUE(program.writeSettingsFile(
        "[startup]\nstocks=sh600010, sh699999, sz000001\nopen=true\nauto=true\n"));
    ASSERT_TRUE(program.start(quotes.baseUrl(), device.devicePath(), &error))
        << error.toStdString();
    const QList<QByteArray> stocks = {kBaotouText, kPingAnText};
    ASSERT_TRUE(pollUntil([&] { return shownStocks(device, stocks).size() >= 3; }, 25s));
    EXPECT_EQ(shownStocks(device, stocks).mid(0, 3), QList<int>({0, 1, 0}));
    EXPECT_EQ(requestedKeys().count("sh699999"), 1);
    EXPECT_EQ(program.output().count("does not know sh699999"), 1)
        << program.output().toStdString();
    EXPECT_TRUE(program.otherWindows().isEmpty()) << "a box came up";
}

// Without [startup] the program starts as it always did: nothing is asked for, nothing opened,
// until the user presses "Add".
TEST_F(UnattendedEndToEndTest, WithoutAStartupSectionTheStartIsAsBefore) {
    ASSERT_TRUE(quotes.start({QStringLiteral("--quote"), QString::fromUtf8(kBaotou)}))
        << quotes.errorString().toStdString();
    QString error;
    ASSERT_TRUE(device.start({}, &error)) << error.toStdString();
    const struct {
        const char* name;
        QByteArray file; // empty: none
    } rows[] = {
        {"no settings file", {}},
        {"a settings file without the section", "[ports]\nCOM9=/dev/ttyUSB9\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(program.configHome() + QStringLiteral("/tickerlum/tickerlum.conf"));
        if (!row.file.isEmpty()) {
            ASSERT_TRUE(program.writeSettingsFile(row.file));
        }
        const int requests = quotes.requestCount();
        ASSERT_TRUE(program.start(quotes.baseUrl(), device.devicePath(), &error))
            << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
        // The user's "Add" was the first request; the port is as closed as it was designed.
        EXPECT_EQ(requestedKeys().mid(requests), QStringList{"sh600010"});
        EXPECT_EQ(program.pixel(ProgramUnderTest::kComLabelPixel), kSkyBlue);
        EXPECT_TRUE(device.packages().isEmpty());
        EXPECT_TRUE(program.otherWindows().isEmpty());
        program.stop();
    }
}

} // namespace
