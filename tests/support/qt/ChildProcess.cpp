/*
 * Spawns a child through setpriv so that it gets a parent-death signal, in a process group of its
 * own, with standard input from /dev/null and its outputs in files or discarded. It then follows
 * the child by polling waitpid: isRunning reaps it once and caches the status, which waitForExit
 * decodes and stop relies on before killing the group. runToEnd combines these for a one-shot run
 * whose outputs are read back from a temporary folder.
 */
#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// argv or envp for posix_spawn: pointers into texts that must outlive the call.
std::vector<char*> pointersTo(std::vector<QByteArray>& texts) {
    std::vector<char*> pointers;
    for (QByteArray& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::setOutputFiles(const QString& stdoutPath, const QString& stderrPath) {
    stdoutPath_ = stdoutPath;
    stderrPath_ = stderrPath;
}

bool ChildProcess::fail(const QString& error) {
    error_ = name_ + QStringLiteral(": ") + error;
    return false;
}

bool ChildProcess::start(const QString& program, const QStringList& arguments) {
    stop();
    error_.clear();
    // A name without a slash is looked up in PATH here, so a missing program is reported by its
    // own name and not as a spawn error from setpriv.
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty() || !QFileInfo(path).isExecutable())
        return fail(QStringLiteral("no program %1").arg(program));

    // The "--" keeps the program's own options from being taken as setpriv's.
    std::vector<QByteArray> args = {"setpriv", "--pdeathsig", "KILL", "--", path.toLocal8Bit()};
    for (const QString& argument : arguments)
        args.push_back(argument.toLocal8Bit());
    std::vector<char*> argv = pointersTo(args);
    std::vector<QByteArray> variables;
    if (environment_) {
        for (const QString& variable : environment_->toStringList())
            variables.push_back(variable.toLocal8Bit());
    }
    std::vector<char*> envp = pointersTo(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray null = "/dev/null";
    const QByteArray out = stdoutPath_.isEmpty() ? null : stdoutPath_.toLocal8Bit();
    const QByteArray err = stderrPath_.isEmpty() ? null : stderrPath_.toLocal8Bit();
    const int writeFlags = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, null.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), writeFlags, 0644);
    // Equal paths, including both empty and so both /dev/null, make standard error a copy of
    // standard output, so the two share one open file and offset instead of overwriting each
    // other.
    if (err == out)
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(), writeFlags,
                                         0644);
    // The same number on both sides clears close-on-exec for the child.
    if (passedFd_ >= 0)
        posix_spawn_file_actions_adddup2(&actions, passedFd_, passedFd_);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with no signals blocked and SIGPIPE at its default action, whatever the
    // test program blocks or ignores; process group 0 makes the child lead a new group whose id is
    // its pid, which the kill(-pid_) calls in stop() rely on.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "setpriv", &actions, &attributes, argv.data(),
                                     environment_ ? envp.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return fail(QString::fromLocal8Bit(std::strerror(spawned)));
    pid_ = pid;
    ended_ = false;
    return true;
}

bool ChildProcess::isRunning() const {
    if (pid_ <= 0 || ended_)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        ended_ = true;
        status_ = status;
    } else if (done < 0 && errno == ECHILD) {
        ended_ = true;
        status_ = -1;
    }
    return !ended_;
}

bool ChildProcess::waitUntilEnded(QDeadlineTimer deadline) const {
    while (isRunning()) {
        if (deadline.hasExpired())
            return false;
        ::usleep(5000);
    }
    return true;
}

void ChildProcess::signal(int signalNumber) const {
    if (pid_ > 0)
        ::kill(pid_, signalNumber);
}

int ChildProcess::waitForExit(int timeoutMs) {
    if (pid_ <= 0 || !waitUntilEnded(QDeadlineTimer(timeoutMs)))
        return -1;
    // Example: a child that calls exit(3) gives 3; one ended by SIGKILL fails WIFEXITED and gives
    // -1.
    return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void ChildProcess::stop() {
    if (pid_ <= 0)
        return;
    // SIGTERM goes to the whole group first, with five seconds to end, then SIGKILL with five
    // more, so stop() takes about ten seconds at most.
    if (isRunning()) {
        ::kill(-pid_, SIGTERM);
        if (!waitUntilEnded(QDeadlineTimer(5000))) {
            ::kill(-pid_, SIGKILL);
            waitUntilEnded(QDeadlineTimer(5000));
        }
    }
    // Whatever the child started in its group goes with it.
    ::kill(-pid_, SIGKILL);
    pid_ = 0;
    ended_ = false;
}

QByteArray readOutputFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FinishedRun runToEnd(const QString& program, const QStringList& arguments, int timeoutMs,
                     const std::optional<QProcessEnvironment>& environment) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("stdout"));
    const QString err = dir.filePath(QStringLiteral("stderr"));
    ChildProcess process(QFileInfo(program).fileName());
    process.setOutputFiles(out, err);
    if (environment)
        process.setEnvironment(*environment);
    FinishedRun run;
    if (!dir.isValid() || !process.start(program, arguments)) {
        run.standardError = process.errorString().toLocal8Bit();
        return run;
    }
    run.exitCode = process.waitForExit(timeoutMs);
    // This ends a child still running at the timeout, and whatever it left in its group, before
    // the files are read.
    process.stop();
    run.standardOutput = readOutputFile(out);
    run.standardError = readOutputFile(err);
    return run;
}
