#pragma once

#include "ChildProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class ProgramUnderTest;

// What the program's window shows, read the way a screen reader reads it: a private D-Bus
// session for the test, on which the desktop's accessibility bus (at-spi2-core) starts when the
// program asks for it, and Qt's bridge publishes the window's controls there. The test reads the
// status bar's text and the texts of the program's boxes, and hears every text the status bar
// is given. Needs dbus-daemon and at-spi2-core; the program runs with QT_LINUX_ACCESSIBILITY_
// ALWAYS_ON, which changes nothing else of it.
class AccessibilityBus : public QObject {
    Q_OBJECT
public:
    // folder: the test's own folder, for the bus's socket (and the accessibility bus's, under
    // XDG_RUNTIME_DIR); nothing is shared with another test or the desktop.
    explicit AccessibilityBus(QString folder);
    ~AccessibilityBus() override;

    // Starts the session bus; false with error set when it does not come up.
    bool start(QString* error);
    // Puts the bus into the program's environment; call before it starts.
    void prepare(ProgramUnderTest& program) const;

    // The main window's status bar text; nothing while the window cannot be reached yet.
    std::optional<QString> statusText();
    // The texts of the program's message boxes on screen, in the order of their windows.
    QStringList boxTexts();
    // From now on, the status bar's text each time the window tells that it changed, in order.
    // The news says only that it changed, so its text is read when the news comes: a text
    // replaced again within moments may be heard as its successor (twice). Waits (at most ten
    // seconds) until the window can be reached; false if it cannot.
    bool watchStatusBar();
    QStringList statusHistory() const { return statusHistory_; }

private slots:
    void onPropertyChange(const QDBusMessage& message);

private:
    struct Node {
        QString service;
        QString path;
    };
    bool connectToAccessibilityBus();
    std::optional<Node> application();
    std::optional<Node> statusBar();
    QList<Node> children(const Node& node) const;
    QString name(const Node& node) const;
    QString roleName(const Node& node) const;

    QString folder_;
    ChildProcess daemon_{QStringLiteral("dbus-daemon")};
    QString sessionAddress_;
    std::optional<QDBusConnection> accessibility_;
    std::optional<Node> statusBar_;
    bool watching_ = false;
    QStringList statusHistory_;
};
