#include "QuoteSimProcess.h"

#include "BuildPaths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <unistd.h>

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
    return binaryPath(QStringLiteral("tickerlum-quotesim"));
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
    QStringList args = {QStringLiteral("--port"), QString::number(port),
                        QStringLiteral("--log-requests")};
    m_process.setOutputFiles(outPath(m_logDir), logPath(m_logDir));
    if (!m_process.start(executable(), args + extraArgs))
        return fail(m_process.errorString());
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
    m_process.stop();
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
