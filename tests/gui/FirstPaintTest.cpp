// What the window leaves until its first picture is out: the work must not show.

#include "AfterFirstPaint.h"
#include "NameFont.h"
#include "NameRenderer.h"
#include "WindowFixture.h"
#include "main.h"

#include <QEventLoop>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs an event loop as the program's own does, one that waits for events when it has none,
// until done() or the time is up. Work that waits for the loop's next wait never runs in
// QTest::qWaitFor, which only polls.
bool runLoopUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstPaintTest, RunsOnceAfterTheFirstPaintAndNeverWithoutOne) {
    int runs = 0;
    {
        QWidget unshown;
        runAfterFirstPaint(&unshown, [&runs] { ++runs; });
        runLoopUntil([] { return false; }, 100);
    }
    EXPECT_EQ(runs, 0);

    PaintCounter window;
    window.resize(100, 100);
    int paintsBefore = -1;
    runAfterFirstPaint(&window, [&] {
        ++runs;
        paintsBefore = window.paints;
    });
    window.show();
    ASSERT_TRUE(runLoopUntil([&runs] { return runs > 0; }));
    EXPECT_GE(paintsBefore, 1);
    window.repaint();
    window.update();
    runLoopUntil([] { return false; }, 100);
    EXPECT_EQ(runs, 1);
}

class NameBoxFaceTest : public WindowFixture {};

// The name box lies out of view at start; its 16-pixel Song face comes once the window has
// painted.
TEST_F(NameBoxFaceTest, TheNameBoxTakesItsSongFaceOnceTheWindowHasPainted) {
    createWindow();
    ASSERT_TRUE(runLoopUntil([&] { return form->Edit1->font() == nameBoxFont(); }));
    const QFontInfo face(form->Edit1->font());
    EXPECT_TRUE(nameFontFaces().contains(face.family())) << face.family().toStdString();
    EXPECT_EQ(face.pixelSize(), 16);
    EXPECT_TRUE(form->statusText().isEmpty());
}

// Show may come before that, and draws the name in the Song face all the same.
TEST_F(NameBoxFaceTest, ShowBeforeTheFirstPaintDrawsTheNameInTheSongFace) {
    form = std::make_unique<TForm2>();
    Form2 = form.get();
    ASSERT_NE(form->Edit1->font(), nameBoxFont());
    form->Label3Click(form.get());

    EXPECT_EQ(form->Edit1->font(), nameBoxFont());
    QImage expected;
    renderName(expected, QStringLiteral("Tickerlum"), nameBoxFont());
    EXPECT_EQ(form->Image2->pixmap().toImage(), QPixmap::fromImage(expected).toImage());
}

} // namespace
