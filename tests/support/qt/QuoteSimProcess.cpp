#include "QuoteSimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace {

QString logPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("requests.jsonl"));
}

} // namespace

QuoteSimProcess::~QuoteSimProcess() {
    stop();
}

QString QuoteSimProcess::executable() {
    return QStringLiteral(TICKERLUM_BINARY_DIR "/tickerlum-quotesim");
}

bool QuoteSimProcess::start(const QStringList& extraArgs) {
    stop();
    m_error.clear();
    if (!m_logDir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the request log");
        return false;
    }
    QFile::remove(logPath(m_logDir));
    m_process.setStandardErrorFile(logPath(m_logDir));
    m_process.start(executable(), QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                              QStringLiteral("--log-requests")} +
                                      extraArgs);
    if (!m_process.waitForStarted(10000)) {
        m_error = executable() + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            m_error = QStringLiteral("tickerlum-quotesim printed no port; exit code %1")
                          .arg(m_process.exitCode());
            stop();
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    bool ok = false;
    m_port = line.startsWith("port ") ? line.mid(5).toUShort(&ok) : 0;
    if (!ok || m_port == 0) {
        m_error = QStringLiteral("unexpected first line: ") + QString::fromUtf8(line);
        stop();
        return false;
    }
    return true;
}

void QuoteSimProcess::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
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
    const QDeadlineTimer deadline(timeout);
    while (requestCount() < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}
