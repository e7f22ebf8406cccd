// "Auto", the rotation tick and the double click, with the quote simulator serving fixed figures
// and the device simulator's core answering on a pseudo-terminal.

#include "ErrorBox.h"
#include "RotationFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using RotationTest = RotationFixture;

TEST_F(RotationTest, ShowsEachRowAndRefreshesTheNext) {
    start();
    pressAuto();
    EXPECT_TRUE(boxes.empty()); // the port is open: no warning
    EXPECT_TRUE(form->Timer3->isActive());
    tick();
    tick();
    tick();

    EXPECT_EQ(shownTexts(),
              std::vector<QByteArray>({kStocks[0].addedText(), kStocks[1].refreshedText(),
                                       kStocks[2].refreshedText(), kStocks[0].refreshedText()}));
    EXPECT_EQ(refreshedKeys(), QStringList({"sh600000", "sz000001", "sh600010", "sh600000"}));
    EXPECT_EQ(form->Edit1->text(), "包钢股份");
    EXPECT_EQ(form->statusText(), "获取数据成功");
    // A refresh rewrites the figures with a space before the per-cent sign; id and key stay.
    EXPECT_EQ(row(1)[0], "1");
    EXPECT_EQ(row(1)[1], "sh600000");
    EXPECT_EQ(row(1)[4], "1.26 %");
    // The device shows the last row in full.
    EXPECT_EQ(device->core().display().previousClose(), "2.180");
    EXPECT_EQ(device->core().display().percentChange(), "-0.45 %");
}

TEST_F(RotationTest, ADoubleClickPreparesTheShortFormForTheNextShow) {
    start();
    QTreeWidget* list = form->ListView1;
    const QRect row0 = list->visualItemRect(list->topLevelItem(0));
    doubleClickList(row0.center());
    EXPECT_EQ(form->Edit1->text(), "包钢股份");
    EXPECT_EQ(textMessage, "13#2.180#2.170#-0.45%#");
    EXPECT_EQ(device->packages().size(), 0u); // nothing is sent by the double click itself

    form->Label5Click(form->Label5);
    const auto texts = shownTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "13#2.180#2.170#-0.45%#");

    // With nothing selected a double click changes nothing.
    list->clearSelection();
    textMessage = "kept";
    doubleClickList(QPoint(5, list->viewport()->height() - 5));
    EXPECT_EQ(textMessage, "kept");
}

TEST_F(RotationTest, RowsAddedLaterJoinAtTheNextAuto) {
    start({}, 2);
    pressAuto();
    addStock(kStocks[2]);
    tick();
    tick();
    // Only the two rows of the last "Auto" take turns (the third request is the new row's "Add").
    EXPECT_EQ(refreshedKeys(), QStringList({"sh600000", "sz000001", "sh600010", "sh600000"}));
    EXPECT_EQ(rotationCount, 2);
    pressAuto();
    EXPECT_EQ(rotationCount, 3);
    tick();
    EXPECT_EQ(refreshedKeys().mid(4), QStringList({"sh600000", "sz000001"}));
}

TEST_F(RotationTest, AutoRestartsAtTheFirstRowWithoutRestartingThePeriod) {
    start();
    form->Label7Click(form->Label7); // the designed 5-second period
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Timer3->remainingTime() < 4000; }, 3000));
    tick(); // shows row 1
    ASSERT_TRUE(device->waitForPackages(4));
    form->Label7Click(form->Label7);
    EXPECT_EQ(rotationIndex, 1);
    EXPECT_LT(form->Timer3->remainingTime(), 4000);
    const auto texts = shownTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], kStocks[0].addedText()); // row 0 again, not refreshed yet
}

TEST_F(RotationTest, AFailedRefreshKeepsTheRowAndTheRotationGoesOn) {
    start({"--fault", "bad-current:abc@sh600000~1", "--fault", "status:500@sz000001~1"});
    pressAuto();
    // The per-cent change could not be worked out: name and price are new, the rest is old.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'abc' is not a valid floating point value.");
    EXPECT_EQ(row(1)[3], "abc");
    EXPECT_EQ(row(1)[4], "1.26%");
    EXPECT_EQ(row(1)[5], "10.25");
    EXPECT_EQ(form->statusText(), "正在获取数据");

    tick(); // shows row 1 with its older figures, refresh of row 2 fails with HTTP 500
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "HTTP/1.1 500 Internal Server Error.");
    EXPECT_EQ(row(2)[4], "0%");
    tick();
    EXPECT_EQ(shownTexts(), std::vector<QByteArray>({kStocks[0].addedText(),
                                                     "13#Prev: 10.25#Open: abc#PCT : 1.26%#",
                                                     kStocks[2].addedText()}));
    EXPECT_TRUE(form->Timer3->isActive());
}

TEST_F(RotationTest, AutoWithAnEmptyListStartsNothing) {
    startWindow();
    form->Label7Click(form->Label7);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "请先设置并连接串口!");
    EXPECT_FALSE(form->Timer3->isActive());
    EXPECT_EQ(rotationCount, 0);
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(RotationTest, WithoutAPortTheRotationStillRuns) {
    qputenv("TICKERLUM_COM3", "/dev/tickerlum-no-such-port");
    startWindow();
    addStock(kStocks[0]);
    addStock(kStocks[1]);
    requestsBefore = sim.requestCount();
    pressAuto();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "请先设置并连接串口!");
    EXPECT_TRUE(form->Timer3->isActive());
    EXPECT_EQ(form->Edit1->text(), "包钢股份");
    EXPECT_EQ(refreshedKeys(), QStringList({"sh600000"}));
}

} // namespace
