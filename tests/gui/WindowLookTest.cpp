// How the window sizes itself for a frame, and which of its colours follow the desktop's
// colour scheme.

#include "LabelButton.h"
#include "LabeledEdit.h"
#include "WindowFixture.h"
#include "WindowSizer.h"
#include "main.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

TEST(NarrowClientWidthTest, TheFrameComesOffTheClientWithinTheBounds) {
    struct Case {
        int frame, client;
    };
    // 290 outer; the user panel (to x = 274) must stay in view, the technical panel (from
    // x = 306) out of it.
    const Case cases[] = {{0, 290}, {2, 288}, {4, 286}, {16, 274}, {40, 274}, {-6, 290}};
    for (const Case& c : cases)
        EXPECT_EQ(narrowClientWidth(290, c.frame, 274, 305), c.client) << c.frame;
    // A design wider than the bound keeps what must be out of view out of it.
    EXPECT_EQ(narrowClientWidth(320, 0, 274, 305), 305);
}

// Dark scheme: light text on dark fields, as a dark desktop theme hands it to the program.
QPalette darkScheme() {
    QPalette palette(QColor(49, 54, 59), QColor(49, 54, 59));
    palette.setColor(QPalette::WindowText, QColor(252, 252, 252));
    palette.setColor(QPalette::Base, QColor(35, 38, 41));
    palette.setColor(QPalette::Text, QColor(252, 252, 252));
    palette.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    return palette;
}

class WindowColoursTest : public WindowFixture {
protected:
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(lightScheme);
    }
    const QPalette lightScheme = QApplication::palette();
};

// The fields whose colour the window fixes carry black text under a dark scheme; what the window
// does not fix follows the scheme, also when the scheme changes while the program runs.
TEST_F(WindowColoursTest, FixedFieldsKeepTheirTextAndTheRestFollowsTheScheme) {
    QApplication::setPalette(darkScheme());
    createWindow();

    struct Field {
        const char* name;
        QWidget* widget;
        QPalette::ColorRole background, text;
        QColor field;
    };
    const QColor cream(255, 251, 240), skyBlue(166, 202, 240);
    const Field fixed[] = {
        {"LE1", form->LE1, QPalette::Base, QPalette::Text, cream},
        {"Edit2", form->Edit2, QPalette::Base, QPalette::Text, cream},
        {"ListView1", form->ListView1, QPalette::Base, QPalette::Text, cream},
        {"Edit1", form->Edit1, QPalette::Base, QPalette::Text, Qt::white},
        {"Label1", form->Label1, QPalette::Window, QPalette::WindowText, skyBlue},
        {"Label3", form->Label3, QPalette::Window, QPalette::WindowText, skyBlue},
        {"Label5", form->Label5, QPalette::Window, QPalette::WindowText, skyBlue},
        {"Label7", form->Label7, QPalette::Window, QPalette::WindowText, skyBlue},
    };
    for (const QPalette& scheme : {darkScheme(), lightScheme}) {
        QApplication::setPalette(scheme);
        QApplication::processEvents();
        SCOPED_TRACE(scheme.color(QPalette::Window).name().toStdString());
        for (const Field& f : fixed) {
            EXPECT_EQ(f.widget->palette().color(f.background), f.field) << f.name;
            EXPECT_EQ(f.widget->palette().color(f.text), QColor(Qt::black)) << f.name;
        }
        // The log's field is the button face; its text and the window's own follow the scheme,
        // and the shadows are the scheme's dark shade.
        EXPECT_EQ(form->Memo1->palette().color(QPalette::Base), scheme.color(QPalette::Button));
        EXPECT_EQ(form->Memo1->palette().color(QPalette::Text), scheme.color(QPalette::Text));
        EXPECT_EQ(form->LE1->EditLabel()->palette().color(QPalette::WindowText),
                  scheme.color(QPalette::WindowText));
        EXPECT_EQ(form->Label8->palette().color(QPalette::Window), scheme.color(QPalette::Dark));
    }
}

} // namespace
