#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <chrono>

// A private X server (Xvfb; WindowManager adds openbox) on a display number the server picks, so
// tests may run side by side. Also runs the X command-line tools (xdotool, import) against it.
class XvfbSession {
public:
    static constexpr QSize kScreenSize{1280, 1024};

    XvfbSession() = default;
    ~XvfbSession() { stop(); }
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Starts the server and waits up to ten seconds until it accepts clients.
    bool start(QString* error);
    void stop() { server_.stop(); }

    // ":<n>"
    QString display() const { return display_; }
    // The test's environment with DISPLAY set to this server and no Wayland session.
    QProcessEnvironment environment() const;

    struct ToolResult {
        int exitCode = -1; // -1: did not start or did not end in time
        QByteArray output;
        QByteArray errors;
    };
    // Runs an X tool on this display and waits for it; a tool still running at the timeout is
    // killed.
    ToolResult runTool(const QString& program, const QStringList& arguments,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    ChildProcess server_{QStringLiteral("Xvfb")};
    QString display_;
};
