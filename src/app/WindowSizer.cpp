#include "WindowSizer.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>

namespace {

// No X window can be this large (coordinates are 16-bit), so a window asking for this step can
// only take its base size, or whatever maximising gives it.
constexpr int kNoOtherSizeStep = 1 << 15;

constexpr std::chrono::milliseconds kSettleTime{500};

} // namespace

int narrowClientWidth(int outerWidth, int frameWidth, int minClientWidth, int maxClientWidth) {
    return std::clamp(outerWidth - std::max(frameWidth, 0), minClientWidth, maxClientWidth);
}

WindowSizer::WindowSizer(QWidget* window, const Design& design)
    : QObject(window), window_(window), design_(design),
      narrowSize_(
          narrowClientWidth(design.outerWidth, 0, design.minClientWidth, design.maxClientWidth),
          design.clientHeight) {
    window_->installEventFilter(this);
}

void WindowSizer::narrow() {
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const int frame = window_->frameGeometry().width() - window_->width();
    const QSize size(narrowClientWidth(design_.outerWidth, frame, design_.minClientWidth,
                                       design_.maxClientWidth),
                     design_.clientHeight);
    if (size != narrowSize_ || !hintsOnWindow_)
        askForSize(size);
    if (window_->size() != size)
        window_->resize(size);
}

void WindowSizer::askForSize(QSize size) {
    narrowSize_ = size;
    // The limits go first: a window manager keeps a resize to the limits it knows at the time.
    window_->setMinimumSize(size);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_->setBaseSize(size);
    window_->setSizeIncrement(kNoOtherSizeStep, kNoOtherSizeStep);
    // Qt hands the base size and the step to the native window only while it exists; the
    // widget keeps them unsent when they are set before.
    if (QWindow* handle = window_->windowHandle()) {
        handle->setBaseSize(size);
        handle->setSizeIncrement(QSize(kNoOtherSizeStep, kNoOtherSizeStep));
        hintsOnWindow_ = true;
    }
}

bool WindowSizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:              // the native window exists: its size hints can be set
        case QEvent::Move:              // a window manager frames a window and then moves it
        case QEvent::WindowStateChange: // back from maximised
            narrow();
            // A window manager may give the frame back after the state change (openbox draws
            // none round a maximised window), and Qt learns its thickness without an event: look
            // again once the window manager has had time to settle.
            QTimer::singleShot(kSettleTime, this, &WindowSizer::narrow);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
