// The rotation as its timer drives it, against a quote service that is slow, failing or silent.
// Ticks come from the real Timer3 (a 1 s period instead of 5 s keeps the tests short), waits are
// the HTTP client's real nested loops, and boxes are real modal boxes, answered from inside their
// own loops. Each case checks what reached the device, tick by tick.

#include "RotationFixture.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>

namespace {

constexpr int kPeriod = 1000;

class RotationTimerTest : public RotationFixture {
protected:
    // "Auto" pressed with the mouse; returns when its first tick, refresh included, is over.
    void pressAutoWithTimer() {
        form->Timer3->setInterval(kPeriod);
        click(form->Label7);
    }
    bool waitForTexts(size_t count, int timeoutMs = 20000) {
        return QTest::qWaitFor([&] { return deviceTexts().size() >= count; }, timeoutMs);
    }
    // Every tick showed the next row in turn, with that row's figures as added or refreshed.
    void expectRowsInTurn() {
        const std::vector<QByteArray> texts = deviceTexts();
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i] == kStocks[i % 3].addedText() ||
                        texts[i] == kStocks[i % 3].refreshedText())
                << "tick " << i << ": " << texts[i].toStdString();
    }
    // Each tick's text, upper band and lower band reached the device whole and in order.
    void expectWholeSequences() {
        form->Timer3->stop();
        ASSERT_TRUE(waitForSequenceEnd());
        const auto& packages = device->packages();
        ASSERT_EQ(packages.size(), 3 * deviceTexts().size());
        const PackageKind order[] = {PackageKind::Text, PackageKind::Top, PackageKind::Bottom};
        for (size_t i = 0; i < packages.size(); ++i)
            EXPECT_EQ(packages[i].kind, order[i % 3]) << "package " << i;
    }
};

TEST_F(RotationTimerTest, TicksDueDuringATicksSlowRefreshRunInsideItAndRefreshTheirOwnRows) {
    // The first refresh that a tick of the timer itself runs, row 2's, takes 2.5 periods.
    start({"--fault", "delay:2500@sz000001#1~1"});
    size_t textsWhenAnswered = 0;
    QStringList keysWhenAnswered;
    QObject::connect(
        form->ListView1, &QTreeWidget::itemChanged, [&](QTreeWidgetItem* item, int column) {
            if (item == form->ListView1->topLevelItem(2) && column == 4 && textsWhenAnswered == 0) {
                textsWhenAnswered = deviceTexts().size();
                keysWhenAnswered = refreshedKeys();
            }
        });
    pressAutoWithTimer();
    ASSERT_TRUE(waitForTexts(7));

    // Ticks 2 and 3 came due while tick 1's refresh waited. They ran inside the wait, showed
    // rows 2 and 0 and refreshed rows 0 and 1, before the slow answer went to row 2, the row it
    // was asked for.
    EXPECT_GE(textsWhenAnswered, 4u);
    EXPECT_EQ(keysWhenAnswered.mid(0, 4),
              QStringList({"sh600000", "sz000001", "sh600010", "sh600000"}));
    const std::vector<QByteArray> texts = deviceTexts();
    EXPECT_EQ(texts[2], kStocks[2].addedText());
    EXPECT_EQ(texts[3], kStocks[0].refreshedText());
    EXPECT_EQ(texts[5], kStocks[2].refreshedText());
    EXPECT_EQ(refreshesOf("sz000001"), 2); // asked once more on its next turn, not during the wait
    expectRowsInTurn();
    expectWholeSequences();
}

TEST_F(RotationTimerTest, AStockAlwaysSlowerThanThePeriodDoesNotStarveItsNeighbour) {
    start({"--fault", "delay:1500@sh600000~1"});
    pressAutoWithTimer();
    ASSERT_TRUE(waitForTexts(10));
    // The row after the slow one was refreshed on every turn, inside the slow one's wait.
    EXPECT_GE(refreshesOf("sz000001"), 3);
    EXPECT_EQ(row(2)[4], "0 %");
    EXPECT_EQ(row(1)[4], "1.26 %");
    expectRowsInTurn();
    expectWholeSequences();
}

TEST_F(RotationTimerTest, AServiceFailingForAMinuteLeavesOneBoxWhileTheRotationGoesOn) {
    // From the first refresh of a timer's tick on, twelve refreshes fail (a minute of the
    // designed period); then the service is back.
    start({"--fault", "status:500#12~4"});
    QSignalSpy status(form->StatusBar1, &QStatusBar::messageChanged);
    bool inside = false;
    onNextBox([&](const ShownMessageBox& shown) {
        inside = true;
        // The box stays open. Inside its loop the ticks go on, the failures go to the status
        // bar, and once the service is back every row is refreshed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return refreshesOf("sh600010") >= 5; }, 30000));
        EXPECT_TRUE(shown.box->isVisible());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return row(0)[4] == "-0.45 %" && row(1)[4] == "1.26 %" && row(2)[4] == "0 %"; },
            10000));
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(shown.box->isVisible());
        EXPECT_GE(deviceTexts().size(), 14u);
        expectRowsInTurn();
        shown.box->accept();
    });
    pressAutoWithTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside; }, 40000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "HTTP/1.1 500 Internal Server Error.");
    EXPECT_EQ(status.count(QVariantList{"HTTP/1.1 500 Internal Server Error."}), 11);
    EXPECT_EQ(form->statusText(), "获取数据成功");
    EXPECT_TRUE(form->Timer3->isActive());
    expectWholeSequences();
}

TEST_F(RotationTimerTest, ARequestThatNeverAnswersEndsAtTheTimeoutWhileTheOtherRowsGoOn) {
    // The first refresh of row 1 gets no answer at all. The designed time-out is 15 s (the
    // end-to-end tests wait for that one); here it ends half-way between two ticks.
    start({"--fault", "delay:600000@sh600000#1~1"});
    form->IdHTTP1.setTimeout(std::chrono::milliseconds(3500));
    // When the hung refresh has ended, the other rows were refreshed meanwhile and the hung one
    // was neither asked for again nor changed.
    bool inside = false;
    onNextBox([&](const ShownMessageBox& shown) {
        inside = true;
        EXPECT_GE(refreshesOf("sz000001"), 1);
        EXPECT_GE(refreshesOf("sh600010"), 1);
        EXPECT_EQ(refreshesOf("sh600000"), 1);
        EXPECT_EQ(row(1)[4], "1.26%");
        EXPECT_GE(deviceTexts().size(), 3u);
        shown.box->accept();
    });
    pressAutoWithTimer();
    EXPECT_TRUE(inside);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No answer from " + sim.baseUrl().toString() +
                                 "list=sh600000 within 3500 milliseconds.");

    // Its next turn refreshes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(1)[4] == "1.26 %"; }, 10000));
    EXPECT_EQ(boxes.size(), 1u);
    expectRowsInTurn();
    expectWholeSequences();
}

TEST_F(RotationTimerTest, AnErrorRaisedDuringAnotherRefreshOpensItsBoxWhenThatOneIsOver) {
    // Row 2's refresh fails inside the wait of row 1's slow one.
    start({"--fault", "delay:2500@sh600000#1~1", "--fault", "status:500@sz000001#1~1"});
    QSignalSpy status(form->StatusBar1, &QStatusBar::messageChanged);
    QString row1WhenTheBoxOpened;
    onNextBox([&](const ShownMessageBox& shown) {
        row1WhenTheBoxOpened = row(1)[4];
        shown.box->accept();
    });
    pressAutoWithTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000));

    // The error was in the status bar at once; the box waited until the slow answer had gone to
    // its row, so a box nobody answers cannot hold a refresh.
    EXPECT_EQ(boxes[0].text, "HTTP/1.1 500 Internal Server Error.");
    EXPECT_EQ(row1WhenTheBoxOpened, "1.26 %");
    EXPECT_GE(status.count(QVariantList{"HTTP/1.1 500 Internal Server Error."}), 1);
    ASSERT_TRUE(waitForTexts(5));
    expectRowsInTurn();
    expectWholeSequences();
}

} // namespace
