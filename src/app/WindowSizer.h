#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// The client width that gives a window the outer width outerWidth when its frame takes
// frameWidth (left and right border together) of it, kept within [minClientWidth,
// maxClientWidth] so that what must be in view stays in view whatever the frame.
int narrowClientWidth(int outerWidth, int frameWidth, int minClientWidth, int maxClientWidth);

// Keeps a top-level window at its narrowed size with a border that cannot be dragged, while the
// window manager may still maximise it.
//
// Window managers offer to maximise only windows they may resize, so the window does not ask for
// a fixed size (minimum equal to maximum). It asks for its narrowed size as its minimum and as its
// base size, and for a resize step larger than any screen: dragging the border finds no other
// size it may take, while maximising, which does without the steps (openbox's does), fills the
// screen. Once the window is back from maximised, it is narrowed again.
//
// The frame's thickness is known only once the window manager has framed the window, so the
// window is narrowed again when it is shown, moved or restored.
class WindowSizer : public QObject {
    Q_OBJECT
public:
    struct Design {
        int outerWidth;     // the narrowed width, frame included
        int clientHeight;   // the height, which no frame changes
        int minClientWidth; // what must be in view at the narrowed width
        int maxClientWidth; // what must not be
    };

    WindowSizer(QWidget* window, const Design& design);

    // Narrows the window for the frame it has now. Does nothing while it is maximised, full
    // screen or minimised.
    void narrow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askForSize(QSize size);

    QWidget* window_;
    Design design_;
    QSize narrowSize_;           // the size asked for, for the frame known then
    bool hintsOnWindow_ = false; // the native window has the base size and the step
};
