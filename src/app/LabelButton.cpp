#include "LabelButton.h"

#include <QMouseEvent>

LabelButton::LabelButton(QWidget* parent) : QLabel(parent) {}

void LabelButton::press(QMouseEvent* event) {
    if (!restingPos_)
        restingPos_ = pos();
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
    press(event);
}

void LabelButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        secondPressOfDoubleClick_ = true;
    press(event);
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    const bool click =
        left && !secondPressOfDoubleClick_ && rect().contains(event->position().toPoint());
    if (left)
        secondPressOfDoubleClick_ = false;
    ++releasesRunning_;
    if (click)
        emit clicked();
    emit mouseUp(event->button(), event->modifiers(), event->position().toPoint());
    --releasesRunning_;

    // A release can go missing while a modal box holds the mouse; once no button is held and no
    // outer release is still under way, the label is back where it rests.
    if (event->buttons() == Qt::NoButton && releasesRunning_ == 0 && restingPos_) {
        move(*restingPos_);
        restingPos_.reset();
    }
}
