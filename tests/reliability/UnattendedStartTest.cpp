// The start with nobody at the keyboard ([startup] of the settings file) against the real window,
// the quote simulator and a device behind a symbolic link: stocks the service does not give yet,
// a code it does not know, a port that is not there at start, and a device that goes away and
// comes back. Intervals are short here; the end-to-end tests run the real ones.

#include "UnattendedStart.h"

#include "LabelButton.h"
#include "LogCapture.h"
#include "PortKeeper.h"
#include "StockWindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

constexpr UnattendedIntervals kShort{.retry = 1000ms, .look = 100ms};
const QColor kRed(255, 0, 0);
const QColor kSkyBlue(166, 202, 240);

QStringList keysOf(std::initializer_list<const PinnedStock*> stocks) {
    QStringList keys;
    for (const PinnedStock* stock : stocks)
        keys << QString::fromUtf8(stock->key);
    return keys;
}

class UnattendedStartTest : public StockWindowFixture {
protected:
    // The start as the program makes it once the window shows; it begins in the event loop.
    UnattendedStart* startUnattended(const StartupSection& settings,
                                     UnattendedIntervals intervals = kShort) {
        return new UnattendedStart(*form, settings, intervals, form.get());
    }
    QStringList rowKeys() const {
        QStringList keys;
        for (int i = 0; i < rowCount(); ++i)
            keys << row(i)[1];
        return keys;
    }
    QStringList requestedKeys() const {
        QStringList keys;
        for (const QJsonObject& request : sim.requestLog())
            keys << request[QStringLiteral("key")].toString();
        return keys;
    }
    // The window and the simulator anew, for one row of a table.
    void restartWindow(const QStringList& simulatorArgs) {
        form.reset();
        Form2 = nullptr;
        resetSharedState();
        boxes.clear();
        startWindow(simulatorArgs);
    }
};

// The service answers nothing useful at first: no box, the status bar says why, and each round
// tries again in configured order. Stocks that get in together go in in that order, and the
// rotation takes them in as "Auto" pressed again would: from the first row, with a tick at once.
TEST_F(UnattendedStartTest, StocksComeInWhenTheServiceDoesInConfiguredOrderWithoutABox) {
    // The first four requests fail: all of the first round, and the first of the second.
    startWindow({QStringLiteral("--fault"), QStringLiteral("status:503#4")});
    plugInDevice();
    form->Timer3->setInterval(3600 * 1000); // only the ticks "Auto" runs at once
    LogCapture log;
    UnattendedStart* start =
        startUnattended({.stocks = keysOf({&kStocks[0], &kStocks[1], &kStocks[2]}),
                         .openPort = true,
                         .startRotation = true});

    // The first round: nothing in. "COM" opened the port and greeted; "Auto" found no row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->retrying(); }, 10000));
    EXPECT_EQ(start->waitingStocks(), keysOf({&kStocks[0], &kStocks[1], &kStocks[2]}));
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(form->statusText(),
              "sz000001 暂未加入列表，1 秒后再试：HTTP/1.1 503 Service Unavailable.");
    EXPECT_TRUE(form->ZvCommDevice1.fGetActive());
    EXPECT_EQ(label5Colour(), kRed);
    EXPECT_FALSE(form->Timer3->isActive());

    // The second round: the first stock fails once more, the other two go in, in order, and the
    // rotation starts over them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() == 2; }, 5000));
    EXPECT_EQ(rowKeys(), keysOf({&kStocks[1], &kStocks[2]}));
    EXPECT_EQ(row(0), kStocks[1].addedRow(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() == 1; }, 5000));
    EXPECT_EQ(deviceTexts()[0], kStocks[1].addedText());

    // The third round brings the last one in; "Auto" again shows the first row at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() == 3 && !start->retrying(); }, 5000));
    EXPECT_EQ(rowKeys(), keysOf({&kStocks[1], &kStocks[2], &kStocks[0]}));
    EXPECT_EQ(row(2), kStocks[0].addedRow(2));
    EXPECT_EQ(rotationCount, 3);
    EXPECT_TRUE(form->Timer3->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() == 2; }, 5000));
    EXPECT_EQ(deviceTexts()[1], kStocks[1].addedText());
    EXPECT_TRUE(start->waitingStocks().isEmpty());

    EXPECT_EQ(requestedKeys().mid(0, 6), keysOf({&kStocks[0], &kStocks[1], &kStocks[2], &kStocks[0],
                                                 &kStocks[1], &kStocks[2]}));
    EXPECT_TRUE(boxes.empty());
    // One warning a stock, however often it failed.
    for (const PinnedStock& stock : kStocks)
        EXPECT_EQ(log.linesWith({"tickerlum.quotes", "start-up list:", stock.key, "not added yet",
                                 "trying again every 1 s"})
                      .size(),
                  1)
            << log.lines().join('\n').toStdString();
}

// Every way a request can fail leaves the stock waiting for the next round, with no box; the
// status bar says what "Add" would have said or boxed.
TEST_F(UnattendedStartTest, EachKindOfFailureIsTriedAgainWithoutABox) {
    const struct {
        const char* name;
        QString fault;
        QString status;
    } rows[] = {
        {"an error status", "status:500#1",
         "sh600010 暂未加入列表，1 秒后再试：HTTP/1.1 500 Internal Server Error."},
        // The client sends a request whose connection closed unanswered once more by itself.
        {"a dropped connection", "drop#2", "sh600010 暂未加入列表，1 秒后再试："},
        {"no answer in time", "delay:3000#1", "sh600010 暂未加入列表，1 秒后再试：No answer from"},
        {"no current date in five answers", "bad-date#5", "获取数据错误，请检查网络并重试"},
        {"a price that is not a number", "bad-current#1", "sh600010 暂未加入列表，1 秒后再试："},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        restartWindow({QStringLiteral("--fault"), row.fault});
        form->IdHTTP1.setTimeout(500ms);
        UnattendedStart* start = startUnattended({.stocks = keysOf({&kStocks[0]})});
        ASSERT_TRUE(QTest::qWaitFor([&] { return start->retrying(); }, 10000));
        EXPECT_EQ(rowCount(), 0);
        EXPECT_TRUE(form->statusText().startsWith(row.status)) << form->statusText().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() == 1; }, 10000));
        EXPECT_EQ(this->row(0), kStocks[0].addedRow(0));
        EXPECT_EQ(form->statusText(), "获取数据成功，请查看");
        EXPECT_FALSE(start->retrying());
        EXPECT_TRUE(boxes.empty());
    }
}

// A code the service does not know is asked for once, reported once and left out, while a
// stock after it that failed is tried again.
TEST_F(UnattendedStartTest, ACodeTheServiceDoesNotKnowIsLeftOut) {
    startWindow({QStringLiteral("--fault"), QStringLiteral("status:503@sz000001#1")});
    LogCapture log;
    UnattendedStart* start =
        startUnattended({.stocks = {"sh600010", "sh699999", "sz000001"}, .startRotation = true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->retrying(); }, 10000));
    EXPECT_EQ(start->waitingStocks(), QStringList{"sz000001"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !start->retrying() && rowCount() == 2; }, 10000));
    EXPECT_EQ(rowKeys(), QStringList({"sh600010", "sz000001"}));
    EXPECT_EQ(requestedKeys().count("sh699999"), 1);
    EXPECT_EQ(log.linesWith({"tickerlum.quotes", "does not know sh699999", "left out"}).size(), 1)
        << log.lines().join('\n').toStdString();
    // The port is not open, and "Auto" says nothing of it at an unattended start.
    EXPECT_FALSE(form->ZvCommDevice1.fGetActive());
    EXPECT_TRUE(form->Timer3->isActive());
    EXPECT_TRUE(boxes.empty());
}

// A port that is not there at start: no box, no settings dialog; it opens and is greeted as
// "COM" greets once its device is there, and then nothing keeps trying.
TEST_F(UnattendedStartTest, APortThatComesLaterIsOpenedAndGreeted) {
    startWindow();
    LogCapture log;
    UnattendedStart* start = startUnattended({.stocks = {}, .openPort = true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->portKeeper()->keeping(); }, 5000));
    EXPECT_FALSE(form->ZvCommDevice1.fGetActive());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(label5Colour(), kSkyBlue);
    EXPECT_EQ(log.linesWith({"tickerlum.serial", "COM3 was not opened at start"}).size(), 1);

    plugInDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ZvCommDevice1.fGetActive(); }, 5000));
    EXPECT_FALSE(start->portKeeper()->keeping());
    EXPECT_EQ(label5Colour(), kRed);
    ASSERT_TRUE(device->waitForPackages(2));
    EXPECT_EQ(device->packages()[0].kind, PackageKind::Top);
    EXPECT_EQ(device->packages()[1].kind, PackageKind::Bottom);
    // Nothing but the first attempt named a missing device.
    EXPECT_EQ(log.linesWith({"tickerlum.serial", "cannot open COM3"}).size(), 1)
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(boxes.empty());
}

// A device that goes away during the rotation is looked for under the same path and opened
// again when it is back, without a box; the next tick puts the current stock on it. A node that
// is there but cannot be opened is tried at the retry interval, not at every look.
TEST_F(UnattendedStartTest, ALostDeviceIsOpenedAgainWhenItIsBack) {
    startWindow();
    plugInDevice();
    form->Timer3->setInterval(1000);
    UnattendedStart* start =
        startUnattended({.stocks = keysOf({&kStocks[0]}), .openPort = true, .startRotation = true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() >= 2; }, 10000));
    EXPECT_FALSE(start->portKeeper()->keeping());

    QSignalSpy lost(&form->ZvCommDevice1, &TZvCommDevice::portLost);
    pullOutDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 5000));
    EXPECT_TRUE(start->portKeeper()->keeping());

    {
        // A plain file under the port's name: it opens, but it is no terminal.
        LogCapture log;
        QFile node(portLink);
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        node.close();
        auto attempts = [&] {
            return log.linesWith({"tickerlum.serial", "cannot open COM3"}).size();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return attempts() == 1; }, 5000));
        QElapsedTimer between;
        between.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return attempts() == 2; }, 5000));
        EXPECT_GE(between.elapsed(), kShort.retry.count() * 8 / 10);
        QFile::remove(portLink);
    }

    plugInDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ZvCommDevice1.fGetActive(); }, 5000));
    EXPECT_FALSE(start->portKeeper()->keeping());
    // No greeting: the rotation's next tick is the first thing on the new device.
    ASSERT_TRUE(device->waitForPackages(3));
    EXPECT_EQ(device->packages()[0].kind, PackageKind::Text);
    EXPECT_EQ(deviceTexts()[0], kStocks[0].refreshedText());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
