/*
 * Starts an Xvfb server on a display number the server picks and learns that number through a pipe
 * handed to it as -displayfd, then builds the environment for clients of that display and runs
 * short X tools against it. start() has to succeed first, because environment() and runTool() rely
 * on display_, which stays empty until a number has been read.
 */
#include "XvfbSession.h"

#include <QProcess>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Reads what Xvfb writes to -displayfd: the display number and a newline, once it is ready.
QByteArray readDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    QByteArray text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Xvfb may write the number in pieces, so reading goes on until a newline arrives; each poll
    // waits only for what is left of the one deadline, so EINTR retries never stretch the total
    // wait.
    while (!text.endsWith('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char buffer[16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return {}; // the server ended without a display
        text.append(buffer, n);
    }
    return text.trimmed();
}

} // namespace

bool XvfbSession::start(QString* error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe failed");
        return false;
    }
    // The server keeps the write end under the same number; the parent's copy is closed right
    // after the start, so a server that dies without writing makes read return 0 instead of
    // waiting out the ten seconds.
    server_.passDescriptor(fds[1]);
    const bool started = server_.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
         QStringLiteral("0"),
         QStringLiteral("%1x%2x24").arg(kScreenSize.width()).arg(kScreenSize.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    ::close(fds[1]);
    QByteArray number;
    if (started)
        number = readDisplayNumber(fds[0], std::chrono::seconds(10));
    ::close(fds[0]);
    if (!started) {
        *error = server_.errorString();
        return false;
    }
    bool ok = false;
    // An empty or non-numeric reply, such as after a timeout, fails here and the server is
    // stopped; with "1\n" read, display_ becomes ":1".
    number.toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("Xvfb reported no display number");
        stop();
        return false;
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(number);
    return true;
}

QProcessEnvironment XvfbSession::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

XvfbSession::ToolResult XvfbSession::runTool(const QString& program, const QStringList& arguments,
                                             std::chrono::milliseconds timeout) const {
    ToolResult result;
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    if (!tool.waitForStarted(int(timeout.count())))
        return result;
    if (!tool.waitForFinished(int(timeout.count()))) {
        tool.kill();
        tool.waitForFinished(5000);
        return result;
    }
    // A tool ended by a signal reports -1, the same as one that never started or was killed at the
    // timeout.
    result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    result.output = tool.readAllStandardOutput();
    result.errors = tool.readAllStandardError();
    return result;
}
