#pragma once

#include <QObject>
#include <QString>
#include <functional>

class HttpClient;
class QWidget;

// Reports the errors that no command of the window handled, in the error box, one box at a time:
// an error raised while the box is open goes to the status bar instead, and its command ends as
// it would after the box. Nor does the box open on top of a quote request that still waits: that
// request could not return before the box is closed, and a box nobody answers would hold its
// row's refresh for good. Its text goes to the status bar at once, and the box opens as soon as
// no request waits.
class ErrorReporter : public QObject {
    Q_OBJECT
public:
    using StatusSink = std::function<void(const QString& text)>;

    ErrorReporter(QWidget* window, HttpClient& client, StatusSink showStatus);

    void report(const QString& text);

    // The box is on screen, or waits for the requests under way to end.
    bool boxTaken() const { return state_ != State::None; }

private:
    enum class State { None, Due, Open };

    void openBox(const QString& text);
    void openDueBox();

    QWidget* window_;
    HttpClient& client_;
    StatusSink showStatus_;
    State state_ = State::None;
    QString dueText_;
};
