// Work that waits until a window's first picture is out.

#include "AfterFirstPaint.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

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

} // namespace
