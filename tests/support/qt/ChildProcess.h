#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// A program a test starts and must not outlive: the simulators, the program itself, an X
// server, a window manager. It runs in a process group of its own; stop() and the destructor
// end the whole group (SIGTERM, then SIGKILL), and the kernel kills it should the test program
// die first. GUI-thread object.
//
// The child is started with posix_spawn rather than QProcess: Qt 6.4's QProcess starts children
// with clone(CLONE_VM | CLONE_VFORK), the child then runs ThreadSanitizer's interceptors on the
// parent's thread state, and afterwards TSan misses the parent thread's locks and reports races
// in correct code. Tests that start children run under TSan too. posix_spawn runs no code of
// ours in the child, so the parent-death signal is set by setpriv (util-linux), which then
// executes the program under the same process id.
class ChildProcess {
public:
    explicit ChildProcess(QString name) : name_(std::move(name)) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's environment; without it, the test program's own at start().
    void setEnvironment(const QProcessEnvironment& environment) { environment_ = environment; }
    // Where the child's standard output and error go; empty: discarded. The same path for
    // both gives one file they share.
    void setOutputFiles(const QString& stdoutPath, const QString& stderrPath);
    // A descriptor of ours the child keeps under the same number (for Xvfb's -displayfd).
    void passDescriptor(int fd) { passedFd_ = fd; }

    // Stops what runs, then starts program (a path, or a name looked up in PATH). False with
    // errorString() set when it cannot be started.
    bool start(const QString& program, const QStringList& arguments);
    // False once the child has ended (it is reaped then).
    bool isRunning() const;
    // Sends a signal to the child alone, not its group.
    void signal(int signalNumber) const;
    // Waits for the child to end by itself; its exit code, or -1 when it was still running at
    // the timeout or was killed by a signal.
    int waitForExit(int timeoutMs);
    // Ends the process group and reaps the child; harmless when nothing runs.
    void stop();

    pid_t pid() const { return pid_; }
    QString errorString() const { return error_; }

private:
    bool fail(const QString& error);
    // Reaps the child once it has ended; false if it still runs at the deadline.
    bool waitUntilEnded(QDeadlineTimer deadline) const;

    QString name_;
    std::optional<QProcessEnvironment> environment_;
    QString stdoutPath_, stderrPath_;
    int passedFd_ = -1;
    pid_t pid_ = 0;
    mutable bool ended_ = false;
    mutable int status_ = 0; // from waitpid, once ended_
    QString error_;
};

// What a child has written to one of its output files so far; empty when there is none.
QByteArray readOutputFile(const QString& path);

// What a program run to its end left: its exit code (-1: it had not ended at the timeout and
// was stopped, could not be started, or was ended by a signal) and what it wrote.
struct FinishedRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs program (a path, or a name looked up in PATH) with these arguments as a ChildProcess
// until it ends by itself, for at most timeoutMs; in environment, or the test program's own.
FinishedRun runToEnd(const QString& program, const QStringList& arguments, int timeoutMs,
                     const std::optional<QProcessEnvironment>& environment = std::nullopt);
