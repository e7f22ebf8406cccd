#include "AppIdentity.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

// Outside any namespace, as the resource's initialiser is declared there.
static void applyAppIcon() {
    // The icons are compiled into a static library; naming the resource here keeps the linker
    // from dropping it.
    Q_INIT_RESOURCE(tickerlum);
    QIcon icon;
    for (const int size : {48, 128})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

namespace {

// Waits for the window's first paint and then for the event loop's next wait, when the window
// system gets the painted picture: only then are the icons read and handed over. A call queued
// straight from the paint would run before the picture goes out, and hold it back.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QWidget* window) : QObject(window) {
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
                        applyAppIcon();
                        deleteLater();
                    });
                },
                Qt::SingleShotConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void applyAppIdentity(QGuiApplication& application) {
    application.setDesktopFileName(QString::fromLatin1(kAppId));
}

void applyAppIconAfterFirstPaint(QWidget* window) {
    new FirstPaintWatch(window);
}
