// The display's device goes away while its port is open (the far end of the pseudo-terminal
// closes, and "COM3" names nothing any more): what the window tells, when, and how often. With
// a user at the keyboard the loss comes in the error box, one at a time; with open=true of the
// unattended start, where the port keeper opens the port again by itself, in the status bar and
// the log only, and so does the device's return. Meanwhile the rotation goes on, boxes or not.

#include "LabelButton.h"
#include "LogCapture.h"
#include "PortKeeper.h"
#include "StockWindowFixture.h"
#include "TickCounter.h"
#include "UnattendedStart.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

constexpr int kPeriod = 1000; // shorter rotation ticks than the designed 5 s
constexpr UnattendedIntervals kShort{.retry = 1000ms, .look = 100ms};
const QColor kRed(255, 0, 0);
const QString kSuccess = QStringLiteral("获取数据成功");

class PortLossReportTest : public StockWindowFixture {
protected:
    // Three stocks in the list, the device plugged in and greeted by "COM", the rotation's timer
    // at the short period. "Auto" is left to the test.
    void startWithDevice(const QStringList& simulatorArgs = {}) {
        startWindow(simulatorArgs);
        for (const PinnedStock& stock : kStocks)
            addStock(stock);
        ASSERT_EQ(rowCount(), 3);
        form->Timer3->setInterval(kPeriod);
        plugInDevice();
        click(form->Label5);
        ASSERT_TRUE(form->ZvCommDevice1.fGetActive());
        ASSERT_EQ(label5Colour(), kRed);
    }
    // The same with nobody at the keyboard: the stocks, "COM" and "Auto" from [startup] with
    // open=true; returns once the rotation has reached the device.
    void startUnattendedWithDevice(const QStringList& simulatorArgs = {}) {
        startWindow(simulatorArgs);
        form->Timer3->setInterval(kPeriod);
        plugInDevice();
        start = new UnattendedStart(*form,
                                    {.stocks = {kStocks[0].key, kStocks[1].key, kStocks[2].key},
                                     .openPort = true,
                                     .startRotation = true},
                                    kShort, form.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !deviceTexts().empty(); }, 10000));
    }
    // The component's texts, in English here (the fixture's locale), naming the device behind
    // "COM3": the path TICKERLUM_COM3 gives, a link to the pseudo-terminal.
    QString lostText() const {
        return "Serial port: \"COM3\" - The device " + portLink + " went away.";
    }
    QString awaitedText() const {
        return "Serial port: \"COM3\" - The device " + portLink +
               " went away; the port opens again when it is back.";
    }
    QString backText() const {
        return "Serial port: \"COM3\" - The device " + portLink +
               " is back; the port is open again";
    }
    // Waits for the rotation to tick this often more, each tick's refresh answered.
    void waitForTicks(int count) {
        const TickCounter ticks(form->Timer3);
        const int requests = sim.requestCount();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ticks.count() >= count && sim.requestCount() >= requests + count; },
            count * kPeriod + 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->IdHTTP1.waiting(); }, 5000));
    }
    // How often the status bar was given each text since the spy began.
    static int shown(const QSignalSpy& status, const QString& text) {
        return int(status.count(QVariantList{text}));
    }

    UnattendedStart* start = nullptr;
};

// Nobody answers the box for a while: the rotation goes on under it, the status bar keeps
// naming the loss where the refreshes would say they succeeded, and the loss gets no second box.
// "COM" keeps its red, as its colour tells the outcome of its own last press; pressed once the
// device is back, it opens the port, and the status bar and the log say the device is back.
TEST_F(PortLossReportTest, ALossOpensOneBoxWhileTheRotationGoesOnUnderIt) {
    ASSERT_NO_FATAL_FAILURE(startWithDevice());
    click(form->Label7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() >= 2; }, 5000));
    LogCapture log;
    QSignalSpy status(form->StatusBar1, &QStatusBar::messageChanged);
    bool inside = false;
    onNextBox([&](const ShownMessageBox& shown) {
        inside = true;
        EXPECT_EQ(shown.title, "Tickerlum");
        EXPECT_EQ(shown.icon, MessageIcon::Stop);
        ASSERT_NO_FATAL_FAILURE(waitForTicks(3));
        EXPECT_TRUE(shown.box->isVisible());
        EXPECT_EQ(form->statusText(), lostText());
        EXPECT_EQ(this->shown(status, kSuccess), 0);
        EXPECT_EQ(label5Colour(), kRed);
        shown.box->accept();
    });
    pullOutDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside; }, 5000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, lostText());

    ASSERT_NO_FATAL_FAILURE(waitForTicks(2));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form->statusText(), lostText());
    EXPECT_EQ(shown(status, kSuccess), 0);
    EXPECT_EQ(label5Colour(), kRed);
    EXPECT_TRUE(form->Timer3->isActive());
    EXPECT_EQ(log.linesWith({"tickerlum.serial: COM3", "went away: the device hung up"}).size(), 1)
        << log.lines().join('\n').toStdString();

    plugInDevice();
    click(form->Label5);
    EXPECT_TRUE(form->ZvCommDevice1.fGetActive());
    EXPECT_EQ(form->statusText(), backText());
    EXPECT_EQ(
        log.linesWith({"tickerlum.serial: COM3 (" + portLink + ") is back: the port is open again"})
            .size(),
        1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(label5Colour(), kRed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->statusText() == kSuccess; }, 3 * kPeriod));
    ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() >= 2; }, 3 * kPeriod));
}

// A box about something else is open when the device goes away: the loss goes to the status bar,
// as every error does while a box is open, in the component's language after the locale, and
// stays there after the refreshes that succeed meanwhile and after the box. It opens no box of
// its own later.
TEST_F(PortLossReportTest, ALossWhileAnotherBoxIsOpenStaysInTheStatusBar) {
    // The rotation's first refresh of 浦发银行 fails (its "Add" went through).
    ASSERT_NO_FATAL_FAILURE(
        startWithDevice({QStringLiteral("--fault"), QStringLiteral("status:500@sh600000#1~1")}));
    const QString simplified = "串行口:“COM3”- 设备 " + portLink + " 已断开.";
    bool inside = false;
    onNextBox([&](const ShownMessageBox& shown) {
        inside = true;
        EXPECT_EQ(shown.text, "HTTP/1.1 500 Internal Server Error.");
        qputenv("LC_ALL", "zh_CN.UTF-8");
        QSignalSpy lost(&form->ZvCommDevice1, &TZvCommDevice::portLost);
        pullOutDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 5000));
        EXPECT_EQ(form->statusText(), simplified);
        // The other two stocks are refreshed under the box.
        ASSERT_NO_FATAL_FAILURE(waitForTicks(2));
        EXPECT_EQ(form->statusText(), simplified);
        EXPECT_EQ(boxes.size(), 1u);
        shown.box->accept();
    });
    click(form->Label7); // its tick at once meets the failing refresh
    ASSERT_TRUE(inside);
    ASSERT_NO_FATAL_FAILURE(waitForTicks(2));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form->statusText(), simplified);
}

// The device goes away while a refresh waits for its answer and the name's sequence is under
// way: the status bar says so at once, and the box opens once the refresh has returned to its
// row. Nothing waits for the device; the rotation goes on without it.
TEST_F(PortLossReportTest, ALossWhileARefreshWaitsLetsItReturnBeforeTheBox) {
    // The first refresh by "Auto"'s tick, of 浦发银行, takes 2.5 s.
    ASSERT_NO_FATAL_FAILURE(
        startWithDevice({QStringLiteral("--fault"), QStringLiteral("delay:2500@sh600000#1~1")}));
    // Holds the device's answers: the sequence of the first tick waits for one when it goes.
    device->holdAnswers(true);
    QString statusDuringTheWait;
    QTimer::singleShot(500, [&] {
        QSignalSpy lost(&form->ZvCommDevice1, &TZvCommDevice::portLost);
        pullOutDevice();
        EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 1500));
        statusDuringTheWait = form->statusText();
        EXPECT_GT(form->IdHTTP1.waiting(), 0);
    });
    QStringList rowWhenTheBoxOpened;
    onNextBox([&](const ShownMessageBox& shown) {
        rowWhenTheBoxOpened = row(1);
        EXPECT_EQ(form->IdHTTP1.waiting(), 0);
        shown.box->accept();
    });
    click(form->Label7);
    EXPECT_EQ(statusDuringTheWait, lostText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000));
    EXPECT_EQ(boxes[0].text, lostText());
    EXPECT_EQ(rowWhenTheBoxOpened, kStocks[1].refreshedRow(1));
    ASSERT_NO_FATAL_FAILURE(waitForTicks(2));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form->statusText(), lostText());
}

// With open=true nobody may be at the keyboard: each loss and each return goes to the status bar
// and the log, once, and no box comes, however often the device is unplugged and plugged in
// again. While it is away, the status bar keeps saying so over the refreshes' successes; once it
// is back, the next tick's text message is the first thing on it and the successes show again.
TEST_F(PortLossReportTest, WithOpenTrueLossAndReturnGoToTheStatusBarAndTheLogOnly) {
    ASSERT_NO_FATAL_FAILURE(startUnattendedWithDevice());
    LogCapture log;
    QSignalSpy status(form->StatusBar1, &QStatusBar::messageChanged);
    constexpr int kRounds = 3;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        QSignalSpy lost(&form->ZvCommDevice1, &TZvCommDevice::portLost);
        const int successes = shown(status, kSuccess);
        pullOutDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 5000));
        EXPECT_EQ(form->statusText(), awaitedText());
        EXPECT_TRUE(start->portKeeper()->keeping());
        ASSERT_NO_FATAL_FAILURE(waitForTicks(2));
        EXPECT_EQ(form->statusText(), awaitedText());
        EXPECT_EQ(shown(status, kSuccess), successes);

        plugInDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->ZvCommDevice1.fGetActive(); }, 5000));
        EXPECT_EQ(form->statusText(), backText());
        ASSERT_TRUE(device->waitForPackages(3, 3 * kPeriod + 5000));
        EXPECT_EQ(device->packages()[0].kind, PackageKind::Text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->statusText() == kSuccess; }, 5000));
        EXPECT_EQ(label5Colour(), kRed);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(shown(status, backText()), kRounds);
    const QStringList lines = log.lines();
    EXPECT_EQ(log.linesWith({"tickerlum.serial: COM3", "went away: the device hung up"}).size(),
              kRounds)
        << lines.join('\n').toStdString();
    EXPECT_EQ(log.linesWith({"tickerlum.serial: COM3: looking for its device every 100 ms"}).size(),
              kRounds)
        << lines.join('\n').toStdString();
    EXPECT_EQ(log.linesWith({"tickerlum.serial: COM3 (" + portLink + ") is back"}).size(), kRounds)
        << lines.join('\n').toStdString();
    // Nothing else: a missing device is looked for without a word.
    EXPECT_EQ(lines.size(), 3 * kRounds) << lines.join('\n').toStdString();
}

// With open=true, a box about something else that nobody answers holds neither the port's
// reopening nor the rotation: both run inside the box's loop.
TEST_F(PortLossReportTest, WithOpenTrueABoxLeftOpenHoldsNeitherTheReopeningNorTheRotation) {
    // The rotation's first refresh of 平安银行 fails (its "Add" went through).
    ASSERT_NO_FATAL_FAILURE(startUnattendedWithDevice(
        {QStringLiteral("--fault"), QStringLiteral("status:500@sz000001#1~1")}));
    bool inside = false;
    onNextBox([&](const ShownMessageBox& shown) {
        inside = true;
        QSignalSpy lost(&form->ZvCommDevice1, &TZvCommDevice::portLost);
        pullOutDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 5000));
        EXPECT_EQ(form->statusText(), awaitedText());
        plugInDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->ZvCommDevice1.fGetActive(); }, 5000));
        EXPECT_EQ(form->statusText(), backText());
        ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() >= 2; }, 3 * kPeriod + 5000));
        EXPECT_TRUE(shown.box->isVisible());
        EXPECT_EQ(boxes.size(), 1u);
        shown.box->accept();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside; }, 3 * kPeriod + 5000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "HTTP/1.1 500 Internal Server Error.");
}

} // namespace
