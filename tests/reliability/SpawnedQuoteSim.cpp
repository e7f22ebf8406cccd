/*
 * Runs tickerlum-quotesim as a posix_spawn child: stdout goes to out.txt, from which start reads
 * the port line, and stderr to requests.jsonl, which requestLog parses. start always stops a
 * running child first, and fail stops whatever started, so after a failure pid_ is -1 and port_ 0.
 * stop asks with SIGTERM, then kills after five seconds.
 */
#include "SpawnedQuoteSim.h"

#include "QuoteSimProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

QString logPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("requests.jsonl"));
}

QString outPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("out.txt"));
}

} // namespace

SpawnedQuoteSim::~SpawnedQuoteSim() {
    stop();
}

bool SpawnedQuoteSim::fail(const QString& error) {
    error_ = error;
    stop();
    return false;
}

bool SpawnedQuoteSim::start(const QStringList& extraArgs) {
    stop();
    error_.clear();
    if (!logDir_.isValid())
        return fail(QStringLiteral("no temporary folder for the request log"));
    const QByteArray program = QuoteSimProcess::executable().toLocal8Bit();
    // Port 0 lets the simulator pick a free port, which it then prints.
    std::vector<QByteArray> args = {program, "--port", "0", "--log-requests"};
    for (const QString& arg : extraArgs)
        args.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    // argv points into args' buffers, so args must outlive the posix_spawn call.
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outPath(logDir_).toLocal8Bit();
    const QByteArray log = logPath(logDir_).toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The request log arrives on the child's stderr.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned =
        posix_spawn(&pid_, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno.
    if (spawned != 0) {
        pid_ = -1;
        return fail(QString::fromLocal8Bit(program) + QStringLiteral(": ") +
                    QString::fromLocal8Bit(strerror(spawned)));
    }
    // Its first line names the port.
    QByteArray line;
    const QDeadlineTimer deadline(10000);
    // The file is opened anew on each pass because the child may not have created or written it
    // yet; polls every 5 ms.
    while (!line.endsWith('\n') && !deadline.hasExpired()) {
        QFile file(outPath(logDir_));
        if (file.open(QIODevice::ReadOnly))
            line = file.readLine();
        if (!line.endsWith('\n'))
            ::usleep(5000);
    }
    line = line.trimmed();
    bool ok = false;
    // E.g. "port 41237\n" trims to "port 41237" and mid(5) gives 41237; anything without the
    // prefix, or a port of 0, fails.
    port_ = line.startsWith("port ") ? line.mid(5).toUShort(&ok) : 0;
    if (!ok || port_ == 0)
        return fail(QStringLiteral("tickerlum-quotesim printed no port: ") +
                    QString::fromUtf8(line));
    return true;
}

void SpawnedQuoteSim::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        const QDeadlineTimer deadline(5000);
        // WNOHANG lets the deadline be checked; after SIGKILL the blocking waitpid reaps the
        // child.
        while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                break;
            }
            ::usleep(5000);
        }
    }
    // Reset even when no child ran, so baseUrl and a later start see a clean state.
    pid_ = -1;
    port_ = 0;
}

QUrl SpawnedQuoteSim::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

QList<QJsonObject> SpawnedQuoteSim::requestLog() const {
    QList<QJsonObject> entries;
    QFile file(logPath(logDir_));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Only whole lines: the simulator may be writing the next one.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Also drops the empty piece after the final newline.
        if (!line.startsWith('{') || !line.endsWith('}'))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            entries << document.object();
    }
    return entries;
}

bool SpawnedQuoteSim::waitForRequests(int count, std::chrono::milliseconds timeout) {
    // Each check rereads and parses the whole log file.
    return QTest::qWaitFor([&] { return requestCount() >= count; }, int(timeout.count()));
}
