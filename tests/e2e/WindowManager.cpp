/*
 * Starts openbox on the Xvfb session's display and inspects or changes the windows it manages by
 * running xprop and wmctrl through that session's tool runner. start must succeed first: it
 * confines openbox's home, configuration and cache to folder_ and waits until the root window
 * names a check window. The queries parse xprop's text output, and any text they cannot parse
 * gives an empty result.
 */
#include "WindowManager.h"

#include "Polling.h"
#include "XvfbSession.h"

#include <QRegularExpression>

bool WindowManager::start(QString* error) {
    QProcessEnvironment environment = x_.environment();
    // Pointing these variables at folder_ keeps openbox's configuration and cache inside the
    // test's folder.
    environment.insert(QStringLiteral("HOME"), folder_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_ + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder_ + QStringLiteral("/.cache"));
    process_.setEnvironment(environment);
    const QString log = folder_ + QStringLiteral("/openbox-output.txt");
    // Standard output and error share one log file, so openbox's messages stay in the order they
    // were written.
    process_.setOutputFiles(log, log);
    if (!process_.start(QStringLiteral("openbox"), {})) {
        *error = process_.errorString();
        return false;
    }
    // A window manager that has taken the screen names its check window on the root window.
    const bool managing = pollUntil(
        [&] {
            const auto check =
                x_.runTool(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            // A process that has exited also ends the poll early rather than waiting out the 10 s.
            return check.output.contains("window id #") || !process_.isRunning();
        },
        std::chrono::seconds(10));
    // managing can be true only because openbox died, so the process is checked once more.
    if (!managing || !process_.isRunning()) {
        *error = QStringLiteral("openbox did not take the screen");
        return false;
    }
    return true;
}

QByteArray WindowManager::property(qulonglong window, const QString& name) const {
    return x_
        .runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name})
        .output;
}

QStringList WindowManager::allowedActions(qulonglong window) const {
    // "_NET_WM_ALLOWED_ACTIONS(ATOM) = _NET_WM_ACTION_MOVE, _NET_WM_ACTION_RESIZE, ..."
    const QString text =
        QString::fromLatin1(property(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")));
    // Output without '=' yields an empty list; otherwise "= _NET_WM_ACTION_MOVE,
    // _NET_WM_ACTION_RESIZE" gives two trimmed names.
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return {};
    QStringList actions;
    for (const QString& action : text.mid(equals + 1).split(u','))
        actions << action.trimmed();
    return actions;
}

QMargins WindowManager::frameExtents(qulonglong window) const {
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5": left, right, top, bottom.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(QString::fromLatin1(property(window, QStringLiteral("_NET_FRAME_EXTENTS"))));
    if (!match.hasMatch())
        return {};
    // QMargins takes left, top, right, bottom, so "1, 1, 20, 5" becomes left 1, top 20, right 1,
    // bottom 5.
    return QMargins(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
                    match.captured(4).toInt());
}

bool WindowManager::isMaximised(qulonglong window) const {
    const QByteArray state = property(window, QStringLiteral("_NET_WM_STATE"));
    // A window maximised along only one axis counts as not maximised.
    return state.contains("_NET_WM_STATE_MAXIMIZED_HORZ") &&
           state.contains("_NET_WM_STATE_MAXIMIZED_VERT");
}

// Returns without waiting for the window manager to apply the change.
void WindowManager::changeMaximised(qulonglong window, bool maximised) const {
    // The request a title bar's maximise button makes: a _NET_WM_STATE message to the root.
    x_.runTool(QStringLiteral("wmctrl"),
               {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window),
                QStringLiteral("-b"),
                (maximised ? QStringLiteral("add") : QStringLiteral("remove")) +
                    QStringLiteral(",maximized_vert,maximized_horz")});
}
