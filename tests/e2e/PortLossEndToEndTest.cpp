// The device simulator ends during the rotation, as an unplugged device goes: what the real
// program's window shows, read through the accessibility bus as a screen reader reads it (the
// box's text, the status bar's texts in order), and what it logs; with a user at the keyboard
// and with open=true. The device comes back as another simulator behind the same link.

#include "AccessibilityBus.h"
#include "EndToEndTest.h"
#include "Polling.h"
#include "UnattendedIntervals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

using namespace std::chrono_literals;
using Package = DevSimProcess::Package;

const QColor kRed(255, 0, 0);
const QString kSuccess = QStringLiteral("获取数据成功");

class PortLossEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(a11y.start(&error)) << error.toStdString();
        a11y.prepare(program);
    }

    // The quote service with two stocks, and the device behind a link the test owns, so that
    // another device can come back under the same path.
    void startService() {
        ASSERT_TRUE(quotes.start({QStringLiteral("--quote"), QString::fromUtf8(kBaotou),
                                  QStringLiteral("--quote"), QString::fromUtf8(kPingAn)}))
            << quotes.errorString().toStdString();
        QString error;
        ASSERT_TRUE(device.start({}, &error)) << error.toStdString();
        ASSERT_TRUE(QFile::link(device.devicePath(), link));
    }
    void startProgram() {
        QString error;
        ASSERT_TRUE(program.start(quotes.baseUrl(), link, &error)) << error.toStdString();
        ASSERT_TRUE(a11y.watchStatusBar()) << "the window is not on the accessibility bus";
    }
    static int textsOn(const DevSimProcess& on) {
        int count = 0;
        for (const Package& package : on.packages())
            count += package.kind == u"text" ? 1 : 0;
        return count;
    }
    // The device simulator ends and its path goes, as an unplugged adapter's node does. Returns
    // where the status bar's history stood then.
    qsizetype pullOutDevice() {
        const qsizetype before = a11y.statusHistory().size();
        device.stop();
        QFile::remove(link);
        return before;
    }
    // Waits for more refreshes by the rotation, each answered and its text in the status bar.
    void waitForRefreshes(int count) {
        const int requests = quotes.requestCount();
        ASSERT_TRUE(quotes.waitForRequests(requests + count, count * 5s + 10s));
        const qsizetype heard = a11y.statusHistory().size();
        ASSERT_TRUE(pollUntil([&] { return a11y.statusHistory().size() >= heard + 1; }, 10s));
    }
    // How often a text came into the status bar: the bus may hear one showing of it twice in a
    // row (see AccessibilityBus::watchStatusBar), so a run of it counts once.
    static qsizetype showingsOf(const QStringList& history, const QString& text) {
        qsizetype showings = 0;
        for (qsizetype i = 0; i < history.size(); ++i)
            showings += history[i] == text && (i == 0 || history[i - 1] != text) ? 1 : 0;
        return showings;
    }
    QString texts(const QStringList& history) const {
        return QStringLiteral("\"") + history.join(QStringLiteral("\" \"")) + QStringLiteral("\"");
    }

    AccessibilityBus a11y{folder.path()};
    const QString link = folder.filePath(QStringLiteral("com3"));
};

// Without open=true: one box names the port and the device, the rotation goes on under it, the
// status bar keeps naming the loss over the refreshes' successes, and no second box comes. "COM"
// keeps its red. Pressed once the device is back, it opens the port, and the status bar and the
// log say the device is back.
TEST_F(PortLossEndToEndTest, WithoutOpenTrueTheLossComesInOneBoxAndStaysInTheStatusBar) {
    ASSERT_NO_FATAL_FAILURE(startService());
    program.setEnvironmentVariable(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("000001"), 1));
    ASSERT_TRUE(pollUntil([&] { return a11y.statusText() == "获取数据成功，请查看"; }, 10s));
    program.click(ProgramUnderTest::kComLabel);
    ASSERT_TRUE(device.waitForPackages(2, 10s)) << "the port did not open";
    program.click(ProgramUnderTest::kAutoLabel);
    ASSERT_TRUE(pollUntil([&] { return textsOn(device) >= 2; }, 15s));

    QElapsedTimer sinceLoss;
    sinceLoss.start();
    const qsizetype atLoss = pullOutDevice();
    const QString lost = "Serial port: \"COM3\" - The device " + link + " went away.";
    const qulonglong box = waitForOtherWindow(10s);
    ASSERT_NE(box, 0u) << "no box came";
    RecordProperty("ms_from_loss_to_box", int(sinceLoss.elapsed()));
    EXPECT_EQ(program.windowTitle(box), "Tickerlum");
    EXPECT_EQ(a11y.boxTexts(), QStringList{lost});
    EXPECT_EQ(a11y.statusText(), lost);

    // Nobody answers the box for two refreshes.
    ASSERT_NO_FATAL_FAILURE(waitForRefreshes(2));
    ASSERT_TRUE(pollUntil([&] { return a11y.statusText() == lost; }, 10s));
    const QStringList heard = a11y.statusHistory().mid(atLoss);
    RecordProperty("status_bar_after_the_loss", texts(heard).toStdString());
    EXPECT_FALSE(heard.contains(kSuccess)) << texts(heard).toStdString();
    EXPECT_EQ(program.otherWindows(), QList<qulonglong>({box}));
    EXPECT_EQ(program.pixel(ProgramUnderTest::kComLabelPixel), kRed);
    EXPECT_EQ(program.output().count("COM3 (" + link.toUtf8() + ") went away: the device hung up"),
              1)
        << program.output().toStdString();

    program.pressKey(box, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntilGone(box));
    ASSERT_NO_FATAL_FAILURE(waitForRefreshes(1));
    EXPECT_TRUE(program.otherWindows().isEmpty()) << "a second box came";
    EXPECT_EQ(a11y.statusText(), lost);

    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("again"))));
    DevSimProcess again(folder.filePath(QStringLiteral("again")));
    QString error;
    ASSERT_TRUE(again.start({}, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::link(again.devicePath(), link));
    const qsizetype atReturn = a11y.statusHistory().size();
    program.click(ProgramUnderTest::kComLabel);
    ASSERT_TRUE(again.waitForPackages(2, 10s)) << "the port did not open again";
    const QString back =
        "Serial port: \"COM3\" - The device " + link + " is back; the port is open again";
    ASSERT_TRUE(pollUntil([&] { return a11y.statusHistory().size() > atReturn; }, 10s));
    EXPECT_EQ(a11y.statusHistory()[atReturn], back) << texts(a11y.statusHistory()).toStdString();
    EXPECT_TRUE(pollUntil([&] { return a11y.statusText() == kSuccess; }, 10s));
    EXPECT_EQ(
        program.output().count("COM3 (" + link.toUtf8() + ") is back: the port is open again"), 1)
        << program.output().toStdString();
    EXPECT_EQ(program.pixel(ProgramUnderTest::kComLabelPixel), kRed);
    EXPECT_TRUE(program.otherWindows().isEmpty());
}

// With open=true nobody may be at the keyboard: the loss goes to the status bar and the log, in
// the component's language after the locale (Simplified Chinese here), and stays in the status
// bar until the device is back; no box comes. The return, found at the next 5 s look, goes to
// the status bar and the log too, and the rotation's next tick is the first thing on the device.
TEST_F(PortLossEndToEndTest, WithOpenTrueLossAndReturnGoToTheStatusBarAndTheLogOnly) {
    ASSERT_NO_FATAL_FAILURE(startService());
    ASSERT_TRUE(
        program.writeSettingsFile("[startup]\nstocks=sh600010, sz000001\nopen=true\nauto=true\n"));
    program.setEnvironmentVariable(QStringLiteral("LC_ALL"), QString());
    program.setEnvironmentVariable(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    program.setEnvironmentVariable(QStringLiteral("LC_MESSAGES"), QStringLiteral("zh_CN.UTF-8"));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(pollUntil([&] { return textsOn(device) >= 2; }, 20s));
    ASSERT_NO_FATAL_FAILURE(waitForRefreshes(1));

    QElapsedTimer clock;
    clock.start();
    const qsizetype atLoss = pullOutDevice();
    const QString lost = "串行口:“COM3”- 设备 " + link + " 已断开，重新接入后将自动打开.";
    ASSERT_TRUE(pollUntil([&] { return a11y.statusText() == lost; }, 10s))
        << texts(a11y.statusHistory().mid(atLoss)).toStdString();
    RecordProperty("ms_from_loss_to_status_bar", int(clock.elapsed()));
    ASSERT_NO_FATAL_FAILURE(waitForRefreshes(2));
    EXPECT_TRUE(pollUntil([&] { return a11y.statusText() == lost; }, 10s));
    EXPECT_FALSE(a11y.statusHistory().mid(atLoss).contains(kSuccess))
        << texts(a11y.statusHistory().mid(atLoss)).toStdString();
    EXPECT_TRUE(program.otherWindows().isEmpty()) << "a box came up";

    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("again"))));
    DevSimProcess again(folder.filePath(QStringLiteral("again")));
    QString error;
    ASSERT_TRUE(again.start({}, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::link(again.devicePath(), link));
    clock.restart();
    const QString back = "串行口:“COM3”- 设备 " + link + " 已重新接入，串行口已重新打开";
    ASSERT_TRUE(pollUntil([&] { return a11y.statusHistory().mid(atLoss).contains(back); },
                          kDeviceLookInterval + 10s))
        << texts(a11y.statusHistory().mid(atLoss)).toStdString();
    RecordProperty("ms_from_device_back_to_status_bar", int(clock.elapsed()));
    ASSERT_TRUE(pollUntil([&] { return textsOn(again) >= 1; }, kDeviceLookInterval + 15s))
        << again.output().toStdString();
    EXPECT_EQ(again.packages()[0].kind, "text");
    ASSERT_TRUE(pollUntil([&] { return a11y.statusText() == kSuccess; }, 10s));
    const QStringList sinceLoss = a11y.statusHistory().mid(atLoss);
    RecordProperty("status_bar_from_loss_to_return", texts(sinceLoss).toStdString());
    EXPECT_EQ(showingsOf(sinceLoss, back), 1) << texts(sinceLoss).toStdString();
    // Nothing but the loss, the refreshes' progress and the return until the first success.
    const qsizetype backAt = sinceLoss.indexOf(back);
    for (qsizetype i = 0; i < backAt; ++i)
        EXPECT_TRUE(sinceLoss[i] == lost || sinceLoss[i] == "正在获取数据")
            << sinceLoss[i].toStdString();

    const QByteArray output = program.output();
    const QByteArray port = "COM3 (" + link.toUtf8() + ")";
    EXPECT_EQ(output.count(port + " went away: the device hung up"), 1) << output.toStdString();
    EXPECT_EQ(output.count("COM3: looking for its device every 5 s to open it again"), 1)
        << output.toStdString();
    EXPECT_EQ(output.count(port + " is back: the port is open again"), 1) << output.toStdString();
    EXPECT_EQ(program.pixel(ProgramUnderTest::kComLabelPixel), kRed);
    EXPECT_TRUE(program.otherWindows().isEmpty()) << "a box came up";
}

} // namespace
