// "Add" against the real quote simulator, driven through the window's own controls.

#include "LabelButton.h"
#include "LabeledEdit.h"
#include "RadioGroup.h"
#include "StockWindowFixture.h"

#include <QAbstractButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QStringList kFixedQuotes = {"--quote", "sh600010=包钢股份,2.180,2.170", "--quote",
                                  "sz600010=测试深市,10.25,10.38"};

class AddStockTest : public StockWindowFixture {
protected:
    void startWith(QStringList simulatorArgs) {
        ASSERT_NO_FATAL_FAILURE(startService(kFixedQuotes + simulatorArgs));
        createWindow();
    }

    QTreeWidget* list() const { return form->ListView1; }
    void clickAdd() { click(form->Label1); }
    QStringList requestedTargets() const {
        QStringList targets;
        for (const QJsonObject& request : sim.requestLog())
            targets << request["target"].toString();
        return targets;
    }
};

TEST_F(AddStockTest, AddsARowWithTheRequestedKeyAndTheQuote) {
    startWith({});
    clickAdd();
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(row(0), QStringList({"0", "sh600010", "包钢股份", "2.170", "-0.45%", "2.180"}));
    EXPECT_EQ(form->statusText(), "获取数据成功，请查看");
    EXPECT_EQ(nextRowId, 1);

    form->RG1->item(1)->click();
    clickAdd();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(row(1), QStringList({"1", "sz600010", "测试深市", "10.38", "1.26%", "10.25"}));
    EXPECT_EQ(requestedTargets(), QStringList({"/list=sh600010", "/list=sz600010"}));

    // The same stock again: a new row with a new id and the same key.
    clickAdd();
    ASSERT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(row(2)[0], "2");
    EXPECT_EQ(row(2)[1], "sz600010");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AddStockTest, NothingHappensWithoutACodeOrAnExchange) {
    startWith({});
    form->LE1->clear();
    clickAdd();
    form->LE1->setText("600010");
    form->RG1->setItemIndex(-1);
    clickAdd();
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_TRUE(form->statusText().isEmpty());
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(nextRowId, 0);
}

TEST_F(AddStockTest, OutcomesThatAddNoRow) {
    struct Case {
        const char* name;
        QStringList simulatorArgs;
        const char* code;
        int requests;
        const char* status;
        const char* box; // nullptr: no box
    };
    const Case cases[] = {
        {"unknown stock, quoted text too short", {}, "999999", 1, "正在获取数据", nullptr},
        {"five answers without a date",
         {"--fault", "bad-date"},
         "600010",
         5,
         "获取数据错误，请检查网络并重试",
         nullptr},
        {"HTTP 500",
         {"--fault", "status:500"},
         "600010",
         1,
         "正在获取数据",
         "HTTP/1.1 500 Internal Server Error."},
        {"previous close of zero",
         {"--fault", "zero-previous"},
         "600010",
         1,
         "正在获取数据",
         "Floating point division by zero."},
        {"price that is not a number",
         {"--fault", "bad-current:abc"},
         "600010",
         1,
         "正在获取数据",
         "'abc' is not a valid floating point value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSharedState();
        boxes.clear();
        startWith(c.simulatorArgs);
        form->LE1->setText(c.code);
        clickAdd();
        EXPECT_EQ(list()->topLevelItemCount(), 0);
        EXPECT_EQ(nextRowId, 0);
        EXPECT_EQ(sim.requestCount(), c.requests);
        EXPECT_EQ(form->statusText(), QString::fromUtf8(c.status));
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, "Tickerlum");
            EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.box));
            EXPECT_EQ(boxes[0].icon, MessageIcon::Stop);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The label is back at its place after the operation, error or not.
        EXPECT_EQ(form->Label1->pos(), QPoint(102, 24));
        form.reset();
        sim.stop();
    }
}

TEST_F(AddStockTest, RowIdsCountUpAndWrapAsSixteenBitNumbers) {
    startWith({});
    nextRowId = 32767;
    clickAdd();
    clickAdd();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(row(0)[0], "32767");
    EXPECT_EQ(row(1)[0], "-32768");
    EXPECT_EQ(nextRowId, -32767);
}

TEST_F(AddStockTest, PressEffectAroundTheOperation) {
    startWith({});
    LabelButton* add = form->Label1;

    // A release outside the label runs nothing and puts the label back.
    QTest::mousePress(add, Qt::LeftButton, {}, add->rect().center());
    QTest::mouseRelease(add, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(add->pos(), QPoint(102, 24));
    // Right and middle clicks only move the label.
    click(add, Qt::RightButton);
    click(add, Qt::MiddleButton);
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(add->pos(), QPoint(102, 24));

    // The operation runs while the label is still pressed.
    QPoint posDuringRequest;
    QObject::connect(add, &LabelButton::clicked, add, [&] { posDuringRequest = add->pos(); });
    clickAdd();
    EXPECT_EQ(posDuringRequest, QPoint(105, 27));
    EXPECT_EQ(add->pos(), QPoint(102, 24));
    EXPECT_EQ(list()->topLevelItemCount(), 1);

    // A double click adds one row. It goes through the window, as the platform's events do, so
    // the second press arrives as a double click.
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, add->geometry().center());
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(add->pos(), QPoint(102, 24));
}

TEST_F(AddStockTest, TheRowCarriesTheKeyThatWasRequested) {
    startWith({"--fault", "delay:400@sh600010"});
    // While the answer is under way the user types another code and picks the other exchange.
    QTimer::singleShot(100, form.get(), [this] {
        form->LE1->setText("000001");
        form->RG1->item(1)->click();
    });
    clickAdd();
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(row(0)[1], "sh600010");
    EXPECT_EQ(row(0)[2], "包钢股份");
}

TEST_F(AddStockTest, ASecondAddDuringAWaitingRequestAddsItsOwnRow) {
    startWith({"--fault", "delay:600@sh600010"});
    QTimer::singleShot(100, form.get(), [this] {
        form->RG1->item(1)->click();
        clickAdd(); // runs inside the first request's wait and ends first
    });
    clickAdd();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(row(0).mid(0, 3), QStringList({"0", "sz600010", "测试深市"}));
    EXPECT_EQ(row(1).mid(0, 3), QStringList({"1", "sh600010", "包钢股份"}));
}

} // namespace
