#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A helper program of an end-to-end test, started in a process group of its own. stop() and the
// destructor end the whole group (SIGTERM, then SIGKILL), and the kernel kills the child should
// the test program die first, so nothing a test starts outlives it.
class ChildProcess {
public:
    explicit ChildProcess(QString name) : name_(std::move(name)) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void setEnvironment(const QProcessEnvironment& environment) { environment_ = environment; }
    // Where the child's standard output and error go; empty: discarded.
    void setOutputFiles(const QString& stdoutPath, const QString& stderrPath);
    // A descriptor of ours the child keeps under the same number (for Xvfb's -displayfd).
    void passDescriptor(int fd) { passedFd_ = fd; }

    // False with errorString() set when the program cannot be started.
    bool start(const QString& program, const QStringList& arguments);
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    // Sends a signal to the child alone, not its group.
    void signal(int signalNumber) const;
    // Waits for the child to end by itself; its exit code, or -1 when it was still running at
    // the timeout or was killed by a signal.
    int waitForExit(int timeoutMs);
    // Ends the process group and reaps the child; harmless when nothing runs.
    void stop();

    qint64 pid() const { return pid_; }
    QString errorString() const { return error_; }

private:
    QString name_;
    QProcess process_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
    QString stdoutPath_, stderrPath_;
    int passedFd_ = -1;
    qint64 pid_ = 0;
    QString error_;
};
