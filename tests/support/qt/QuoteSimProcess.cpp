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

QuoteSimProcess::~QuoteSimProcess() {
    stop();
}

QString QuoteSimProcess::executable() {
    return QStringLiteral(TICKERLUM_BINARY_DIR "/tickerlum-quotesim");
}

bool QuoteSimProcess::fail(const QString& error) {
    m_error = error;
    stop();
    return false;
}

bool QuoteSimProcess::start(const QStringList& extraArgs, quint16 port) {
    stop();
    m_error.clear();
    if (!m_logDir.isValid())
        return fail(QStringLiteral("no temporary folder for the request log"));
    const QByteArray program = executable().toLocal8Bit();
    std::vector<QByteArray> args = {program, "--port", QByteArray::number(port), "--log-requests"};
    for (const QString& arg : extraArgs)
        args.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outPath(m_logDir).toLocal8Bit();
    const QByteArray log = logPath(m_logDir).toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned =
        posix_spawn(&m_pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        return fail(QString::fromLocal8Bit(program) + QStringLiteral(": ") +
                    QString::fromLocal8Bit(strerror(spawned)));
    }
    // Its first line names the port.
    QByteArray line;
    const QDeadlineTimer deadline(10000);
    while (!line.endsWith('\n') && !deadline.hasExpired()) {
        QFile file(outPath(m_logDir));
        if (file.open(QIODevice::ReadOnly))
            line = file.readLine();
        if (!line.endsWith('\n'))
            ::usleep(5000);
    }
    line = line.trimmed();
    bool ok = false;
    m_port = line.startsWith("port ") ? line.mid(5).toUShort(&ok) : 0;
    if (!ok || m_port == 0)
        return fail(QStringLiteral("tickerlum-quotesim printed no port: ") +
                    QString::fromUtf8(line));
    return true;
}

void QuoteSimProcess::stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        const QDeadlineTimer deadline(5000);
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                break;
            }
            ::usleep(5000);
        }
    }
    m_pid = -1;
    m_port = 0;
}

QUrl QuoteSimProcess::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QList<QJsonObject> QuoteSimProcess::requestLog() const {
    QList<QJsonObject> entries;
    QFile file(logPath(m_logDir));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Only whole lines: the simulator may be writing the next one.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith('{') || !line.endsWith('}'))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            entries << document.object();
    }
    return entries;
}

bool QuoteSimProcess::waitForRequests(int count, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor([&] { return requestCount() >= count; }, int(timeout.count()));
}
