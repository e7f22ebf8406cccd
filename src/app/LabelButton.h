#pragma once

#include <QLabel>
#include <QPoint>
#include <optional>

// A label used as a button. It reports presses and releases of every mouse button and a click
// (a left release over the label). The click is reported before the release, so whatever the
// click runs happens while the label still looks pressed.
class LabelButton : public QLabel {
    Q_OBJECT
public:
    explicit LabelButton(QWidget* parent = nullptr);

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void press(QMouseEvent* event);

    // Where the label rests, taken at the first press while no button is held.
    std::optional<QPoint> restingPos_;
    // The second press of a double click must not click again on its release.
    bool secondPressOfDoubleClick_ = false;
    // Releases being handled; a click can wait for the network while further clicks come in.
    int releasesRunning_ = 0;
};
