#pragma once

#include "ChildProcess.h"

#include <QMargins>
#include <QString>
#include <QStringList>

class XvfbSession;

// openbox on a private X server: a real window manager that frames the program's window and
// decides whether it may be maximised or resized. Also asks it for what it did, through the
// properties it sets on a window (EWMH), and asks it to maximise and restore, as the title bar's
// button does.
class WindowManager {
public:
    // folder: openbox's home for the test, so that nothing of the user's is read or written.
    WindowManager(const XvfbSession& x, QString folder) : x_(x), folder_(std::move(folder)) {}

    // Starts openbox and waits up to ten seconds until it manages the screen.
    bool start(QString* error);

    // The actions the window manager allows the window (_NET_WM_ALLOWED_ACTIONS), as atom
    // names such as "_NET_WM_ACTION_MAXIMIZE_HORZ".
    QStringList allowedActions(qulonglong window) const;
    // The frame's thickness around the window's client area (_NET_FRAME_EXTENTS); all zero
    // while the window is not framed.
    QMargins frameExtents(qulonglong window) const;
    // Whether the window manager holds the window maximised both ways (_NET_WM_STATE).
    bool isMaximised(qulonglong window) const;

    void maximise(qulonglong window) const { changeMaximised(window, true); }
    void restore(qulonglong window) const { changeMaximised(window, false); }

private:
    QByteArray property(qulonglong window, const QString& name) const;
    void changeMaximised(qulonglong window, bool maximised) const;

    const XvfbSession& x_;
    QString folder_;
    ChildProcess process_{QStringLiteral("openbox")};
};
