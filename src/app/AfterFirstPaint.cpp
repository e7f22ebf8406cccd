#include "AfterFirstPaint.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {

// Waits for the window's first paint and then for the event loop's next wait, when the window
// system gets the painted picture: only then does the work run. A call queued straight from the
// paint would run before the picture goes out, and hold it back.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> work)
        : QObject(window), work_(std::move(work)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            connect(
                QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] {
                    QTimer::singleShot(0, this, [this] {
                        work_();
                        deleteLater();
                    });
                },
                Qt::SingleShotConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> work_;
};

} // namespace

void runAfterFirstPaint(QWidget* window, std::function<void()> work) {
    new FirstPaintWatch(window, std::move(work));
}
