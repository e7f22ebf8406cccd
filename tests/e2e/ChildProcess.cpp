/*
 * Runs one helper program through QProcess in a process group of its own, set up in the child
 * before exec, and remembers its pid so stop() can signal the whole group.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::setOutputFiles(const QString& stdoutPath, const QString& stderrPath) {
    stdoutPath_ = stdoutPath;
    stderrPath_ = stderrPath;
}

bool ChildProcess::start(const QString& program, const QStringList& arguments) {
    // A running earlier child is ended first, so one object drives at most one child.
    stop();
    error_.clear();
    process_.setProcessEnvironment(environment_);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(stdoutPath_.isEmpty() ? QProcess::nullDevice() : stdoutPath_);
    process_.setStandardErrorFile(stderrPath_.isEmpty() ? QProcess::nullDevice() : stderrPath_);
    const pid_t parent = ::getpid();
    const int passedFd = passedFd_;
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process_.setChildProcessModifier([parent, passedFd] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before the death signal was armed, no signal would come, so the child
        // quits at once.
        if (::getppid() != parent)
            ::_exit(127);
        // Clearing the descriptor's close-on-exec flag lets the program inherit it under the same
        // number.
        if (passedFd >= 0)
            ::fcntl(passedFd, F_SETFD, 0);
    });
    process_.start(program, arguments);
    if (!process_.waitForStarted(10000)) {
        error_ = name_ + QStringLiteral(": ") + process_.errorString();
        return false;
    }
    pid_ = process_.processId();
    return true;
}

void ChildProcess::signal(int signalNumber) const {
    if (pid_ > 0)
        ::kill(static_cast<pid_t>(pid_), signalNumber);
}

int ChildProcess::waitForExit(int timeoutMs) {
    if (isRunning() && !process_.waitForFinished(timeoutMs))
        return -1;
    // A crash or a kill yields -1, the same as a timeout.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void ChildProcess::stop() {
    if (pid_ <= 0)
        return;
    if (isRunning()) {
        ::kill(-pid_, SIGTERM);
        if (!process_.waitForFinished(5000)) {
            ::kill(-pid_, SIGKILL);
            process_.waitForFinished(5000);
        }
    }
    // Whatever the child started in its group goes with it.
    ::kill(-pid_, SIGKILL);
    // With the pid reset, a second stop() and any signal() do nothing.
    pid_ = 0;
}
