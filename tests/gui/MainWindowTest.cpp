/*
 * GUI tests of the TForm2 main window built through WindowFixture: designed geometry and texts,
 * list columns, the program's shared globals, maximise and restore, Tab order, the press effect of
 * the label buttons, the error box rules, Show, and refusal at start-up. Each MainWindowTest gets
 * a fresh window from SetUp after the fixture's own setup. Tests read shared globals such as
 * nextRowId, topBand and textBuffer directly. Message boxes the program opens are recorded in
 * boxes, and onNextBox lets a test act while a box is open.
 */
#include "ErrorBox.h"
#include "LabelButton.h"
#include "LabeledEdit.h"
#include "MessageBox.h"
#include "NameFont.h"
#include "RadioGroup.h"
#include "WindowFixture.h"
#include "main.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

class MainWindowTest : public WindowFixture {
protected:
    // The base SetUp runs first so its state is in place before createWindow builds the form.
    void SetUp() override {
        WindowFixture::SetUp();
        createWindow();
    }
};

TEST_F(MainWindowTest, StartsNarrowedToTheUserPanel) {
    // The outer frame is 290 wide while the client width lies between 274 and 306, so only the
    // user panel fits.
    EXPECT_EQ(form->frameGeometry().width(), 290);
    EXPECT_EQ(form->height(), 425);
    EXPECT_EQ(form->windowTitle(), "Tickerlum");
    // 406 plus 19 equals the height of 425, so the status bar sits flush at the bottom.
    EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, 406, form->width(), 19));
    EXPECT_TRUE(form->statusText().isEmpty());
    // The user panel reaches x = 274; the technical panel starts at x = 306.
    EXPECT_GE(form->width(), 274);
    EXPECT_LT(form->width(), 306);
    // Each technical widget starts at or right of the window's width, which places it out of view.
    for (QWidget* technical :
         {static_cast<QWidget*>(form->Image2), static_cast<QWidget*>(form->Button1),
          static_cast<QWidget*>(form->Button2), static_cast<QWidget*>(form->Edit2),
          static_cast<QWidget*>(form->Memo1), static_cast<QWidget*>(form->Edit1)})
        EXPECT_GE(technical->x(), form->width()) << technical->metaObject()->className();
}

TEST_F(MainWindowTest, ControlsAsDesigned) {
    struct Row {
        QWidget* widget;
        QRect geometry;
        bool visible;
    };
    // Each row gives a widget's designed geometry and whether it is visible within the form.
    const Row rows[] = {
        {form->Label8, {193, 83, 81, 36}, true},   {form->Label6, {191, 26, 81, 36}, true},
        {form->Label4, {106, 83, 81, 36}, false},  {form->Label2, {104, 26, 81, 36}, true},
        {form->Label1, {102, 24, 81, 36}, true},   {form->Label3, {104, 81, 81, 36}, false},
        {form->Label5, {189, 24, 81, 36}, true},   {form->Label7, {191, 81, 81, 36}, true},
        {form->Image2, {306, 141, 225, 20}, true}, {form->ListView1, {8, 143, 263, 257}, true},
        {form->RG1, {9, 67, 80, 54}, true},        {form->LE1, {9, 36, 80, 21}, true},
        {form->Button1, {306, 375, 75, 25}, true}, {form->Button2, {461, 375, 75, 25}, true},
        {form->Edit2, {306, 167, 225, 21}, true},  {form->Memo1, {306, 206, 226, 155}, true},
        {form->Edit1, {306, 111, 121, 24}, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.widget->geometry(), row.geometry) << row.widget->metaObject()->className();
        // isVisibleTo compares visibility relative to the form, so the check holds even though the
        // window itself is not shown.
        EXPECT_EQ(row.widget->isVisibleTo(form.get()), row.visible)
            << row.widget->metaObject()->className();
    }
    // Creation order is stacking order: each label-button lies above its shadow.
    const QObjectList& children = form->children();
    // Children created earlier are painted below later ones, so each shadow (Label2, Label8) must
    // come before its label (Label1, Label7).
    EXPECT_LT(children.indexOf(form->Label2), children.indexOf(form->Label1));
    EXPECT_LT(children.indexOf(form->Label8), children.indexOf(form->Label7));

    EXPECT_EQ(form->Label1->text(), "Add");
    EXPECT_EQ(form->Label3->text(), "Show");
    EXPECT_EQ(form->Label5->text(), "COM");
    EXPECT_EQ(form->Label7->text(), "Auto");
    EXPECT_EQ(form->Label1->palette().color(QPalette::Window), QColor(166, 202, 240));
    EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(form->Label1->font().bold());
    EXPECT_EQ(form->Label1->font().pixelSize(), 21);
    EXPECT_EQ(form->Label1->alignment(), Qt::AlignCenter);

    EXPECT_EQ(form->RG1->title(), "证交所");
    EXPECT_EQ(form->RG1->item(0)->text(), "沪市");
    EXPECT_EQ(form->RG1->item(1)->text(), "深市");
    EXPECT_EQ(form->RG1->itemIndex(), 0);
    EXPECT_EQ(form->LE1->text(), "600010");
    EXPECT_EQ(form->LE1->EditLabel()->text(), "股票代码");
    // The label's bottom plus one plus the spacing gives 36, which is the edit's top edge.
    EXPECT_EQ(form->LE1->EditLabel()->geometry().bottom() + 1 + LabeledEdit::kLabelSpacing, 36);
    EXPECT_EQ(form->LE1->palette().color(QPalette::Base), QColor(255, 251, 240));
    EXPECT_EQ(form->Button1->text(), "打开");
    EXPECT_EQ(form->Button2->text(), "发送");
    EXPECT_EQ(form->Edit2->text(), "0123456789");
    EXPECT_EQ(form->Edit1->text(), "Tickerlum");
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, ListViewColumns) {
    QTreeWidget* list = form->ListView1;
    struct Column {
        const char* caption;
        int width;
        Qt::Alignment alignment;
    };
    const Column columns[] = {{"id", 30, Qt::AlignLeft},           {"代码", 100, Qt::AlignHCenter},
                              {"股票名称", 125, Qt::AlignHCenter}, {"cur_val", 1, Qt::AlignHCenter},
                              {"cur_per", 1, Qt::AlignHCenter},    {"start_val", 1, Qt::AlignLeft}};
    ASSERT_EQ(list->columnCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list->headerItem()->text(i), QString::fromUtf8(columns[i].caption));
        EXPECT_EQ(list->header()->sectionSize(i), columns[i].width) << i;
        EXPECT_EQ(Qt::Alignment(list->headerItem()->textAlignment(i)) & Qt::AlignHorizontal_Mask,
                  columns[i].alignment)
            << i;
    }
    // Minimum and maximum widths hold when a column is resized.
    list->header()->resizeSection(0, 80);
    EXPECT_EQ(list->header()->sectionSize(0), 30);
    list->header()->resizeSection(1, 20);
    EXPECT_EQ(list->header()->sectionSize(1), 80);
    list->header()->resizeSection(2, 300);
    EXPECT_EQ(list->header()->sectionSize(2), 300);
    list->header()->resizeSection(4, 50);
    EXPECT_EQ(list->header()->sectionSize(4), 1);

    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->font().pixelSize(), 16);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(255, 251, 240));
}

// Every test starts with the shared globals at zero or empty, with only Timer1 running at 100 ms;
// Timer2 (80 ms) and Timer3 (5000 ms) are stopped.
TEST_F(MainWindowTest, SharedStateStartsEmpty) {
    EXPECT_EQ(nextRowId, 0);
    EXPECT_EQ(rotationCount, 0);
    EXPECT_EQ(rotationIndex, 0);
    EXPECT_TRUE(textMessage.isEmpty());
    EXPECT_EQ(topBandLength, 0);
    EXPECT_EQ(bottomBandLength, 0);
    EXPECT_EQ(textLength, 0);
    EXPECT_EQ(sendStep, 0);
    EXPECT_FALSE(ackReceived);
    EXPECT_EQ(topBand, decltype(topBand){});
    EXPECT_EQ(textBuffer, decltype(textBuffer){});
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 100);
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_EQ(form->Timer2->interval(), 80);
    EXPECT_FALSE(form->Timer3->isActive());
    EXPECT_EQ(form->Timer3->interval(), 5000);
}

TEST_F(MainWindowTest, MaximisingShowsTheTechnicalPanelAndRestoringNarrowsAgain) {
    form->showMaximized();
    // Maximising takes effect asynchronously, so the test waits up to 5 seconds for the width to
    // reach the designed client width.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->width() >= TForm2::kDesignedClientWidth; }, 5000));
    EXPECT_TRUE(form->Button2->isVisible());
    EXPECT_EQ(form->StatusBar1->width(), form->width());
    // The name box, now in view, shows its 16-pixel Song face.
    EXPECT_EQ(form->Edit1->font(), nameBoxFont());
    EXPECT_EQ(QFontInfo(form->Edit1->font()).pixelSize(), 16);
    form->showNormal();
    // Restoring must bring the frame back to 290, the same narrowed width it had at start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry().width() == 290; }, 5000));
}

TEST_F(MainWindowTest, TabReachesTheTechnicalPanel) {
    form->activateWindow();
    // Starting from the list, each Tab press must land on the next widget in this order, ending at
    // the name box in the technical panel.
    form->ListView1->setFocus();
    QWidget* expected[] = {form->RG1->item(0), form->LE1,   form->Button1, form->Button2,
                           form->Edit2,        form->Memo1, form->Edit1};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
}

// Press effect: pressed, the label covers its shadow but for a 1-pixel strip; released, it is
// back at its designed place.
TEST_F(MainWindowTest, PressEffectForEveryButton) {
    // Every mouse button gives the same effect; "Auto" is used because on an empty list it only
    // warns.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // "Auto" on an empty list only warns, which the fixture records.
        LabelButton* label = form->Label7;
        const QPoint rest = label->pos();
        QTest::mousePress(label, button, {}, QPoint(10, 10));
        EXPECT_EQ(label->pos(), rest + QPoint(3, 3)) << button;
        // Label7 rests at (191, 81) and its shadow Label8 at (193, 83). Pressed, the label moves
        // to (194, 84), covering the shadow except for a 1-pixel strip.
        EXPECT_EQ(form->Label8->pos(), rest + QPoint(2, 2));
        QTest::mouseRelease(label, button, {}, QPoint(10, 10));
        EXPECT_EQ(label->pos(), rest) << button;
    }
}

TEST_F(MainWindowTest, ErrorBoxFullStopRule) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // A full stop is added unless the text already ends in '.' or ')' or is empty; Chinese text
    // gets an ASCII stop too.
    const Case cases[] = {
        {"Socket Error # 10061", "Socket Error # 10061."},
        {"HTTP/1.1 500 Internal Server Error", "HTTP/1.1 500 Internal Server Error."},
        {"Already ends.", "Already ends."},
        {"Ends in a bracket)", "Ends in a bracket)"},
        {"不能打开串行口", "不能打开串行口."},
        {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(errorBoxText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

TEST_F(MainWindowTest, AnErrorInAnEventIsShownAndTheProgramGoesOn) {
    form->runGuarded([] { throw std::runtime_error("Floating point division by zero"); });
    // An exception that is not a std::exception still opens a box, with empty text, and the
    // program goes on.
    form->runGuarded([] { throw 42; });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Tickerlum");
    EXPECT_EQ(boxes[0].text, "Floating point division by zero.");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Stop);
    EXPECT_EQ(boxes[1].text, "");
}

// The window's own events: one error box at a time. Errors raised while it is open (in ticks
// that run inside its modal loop) go to the status bar; once it is answered, the next error
// opens a box again.
TEST_F(MainWindowTest, ErrorsWhileTheErrorBoxIsOpenGoToTheStatusBar) {
    bool inside = false;
    // The callback runs while the first box is open. Errors raised then go to the status bar, the
    // last one replacing the earlier, and accept() closes the box.
    onNextBox([&](const ShownMessageBox& shown) {
        inside = true;
        EXPECT_TRUE(form->errorReporter().boxTaken());
        form->runGuarded([] { throw std::runtime_error("Connection refused"); });
        form->runGuarded([] { throw std::runtime_error("HTTP/1.1 500 Internal Server Error"); });
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(form->statusText(), "HTTP/1.1 500 Internal Server Error.");
        shown.box->accept();
    });
    form->runGuarded([] { throw std::runtime_error("No answer"); });
    EXPECT_TRUE(inside);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No answer.");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Stop);
    // Once the box is answered the reporter is released, so the next error opens a second box.
    EXPECT_FALSE(form->errorReporter().boxTaken());

    form->runGuarded([] { throw std::runtime_error("Again"); });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Again.");
}

} // namespace

namespace {

TEST_F(MainWindowTest, ShowRendersTheNameBoxAndStartsTheSequence) {
    EXPECT_EQ(form->Image2->size(), QSize(225, 20));
    // The text message is set before Show so it is copied into textBuffer.
    textMessage = "13#2.180#2.170#-0.45%#";
    form->Label3Click(form.get());

    // Show shrinks the name picture from 225 to 84 pixels wide.
    EXPECT_EQ(form->Image2->size(), QSize(84, 20));
    ASSERT_FALSE(form->Image2->pixmap().isNull());
    EXPECT_EQ(form->Image2->pixmap().size(), QSize(84, 20));
    // Each band is 86 bytes: index 1 holds the band number (0 or 1), and indices 2 through 85 hold
    // the 84 picture columns checked below.
    EXPECT_EQ(topBandLength, 86);
    EXPECT_EQ(bottomBandLength, 86);
    EXPECT_EQ(topBand[1], 0);
    EXPECT_EQ(bottomBand[1], 1);
    // "Tickerlum" leaves dark pixels in both bands.
    EXPECT_NE(std::count(topBand.begin() + 2, topBand.begin() + 86, 0), 84);
    EXPECT_NE(std::count(bottomBand.begin() + 2, bottomBand.begin() + 86, 0), 84);
    EXPECT_EQ(textLength, 22);
    // 23 bytes are compared so the zero after the 22-character message is included.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(textBuffer.data()), 23),
              QByteArray("13#2.180#2.170#-0.45%#", 23));
    // After Show, sendStep is at 3, the acknowledgement is set and Timer2 is running.
    EXPECT_EQ(sendStep, 3);
    EXPECT_TRUE(ackReceived);
    EXPECT_TRUE(form->Timer2->isActive());

    // An empty name box gives empty bands; the text buffer keeps its message when the next one
    // is empty.
    const auto firstTop = topBand;
    form->Edit1->clear();
    textMessage.clear();
    form->Label3Click(form.get());
    // With the name box cleared, all 84 picture bytes are zero, while the text buffer still begins
    // with the old message's '1'.
    EXPECT_EQ(std::count(topBand.begin() + 2, topBand.begin() + 86, 0), 84);
    EXPECT_EQ(textLength, 0);
    EXPECT_EQ(textBuffer[0], '1');
    form->Edit1->setText("Tickerlum");
    form->Label3Click(form.get());
    // Rendering the same name again gives an identical top band.
    EXPECT_EQ(topBand, firstTop);
}

} // namespace

namespace {

class StartUpTest : public WindowFixture {};

// A quote service address the program cannot use is refused before the window comes up, with
// a message that names the setting.
TEST_F(StartUpTest, AnUnusableQuoteAddressIsRefused) {
    // Each address must be refused with exactly one Stop box whose text names the environment
    // variable.
    for (const char* address : {"ftp://127.0.0.1/", "http://127.0.0.1:18330", "not a url"}) {
        SCOPED_TRACE(address);
        boxes.clear();
        qputenv("TICKERLUM_QUOTE_BASE", address);
        // runStartUp builds the window inside its own start-up handling, where the refusal is
        // shown.
        runStartUp([] { TForm2 window; });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains("TICKERLUM_QUOTE_BASE")) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].icon, MessageIcon::Stop);
    }
    // The variable is removed so later tests start with the default address.
    qunsetenv("TICKERLUM_QUOTE_BASE");
}

} // namespace
