/*
 * Starts the quote simulator with its output files in a temporary folder, learns its port from its
 * first printed line, and reads the request log back as JSON objects. start stops any earlier run
 * first, and every failure goes through fail, which keeps the message, stops the process and
 * zeroes the port, so port() is 0 whenever no started simulator is known.
 */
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
    error_ = error;
    stop();
    return false;
}

bool QuoteSimProcess::start(const QStringList& extraArgs, quint16 port) {
    // Stopping first lets a test call start again on the same object.
    stop();
    error_.clear();
    if (!logDir_.isValid())
        return fail(QStringLiteral("no temporary folder for the request log"));
    QStringList args = {QStringLiteral("--port"), QString::number(port),
                        QStringLiteral("--log-requests")};
    process_.setOutputFiles(outPath(logDir_), logPath(logDir_));
    if (!process_.start(executable(), args + extraArgs))
        return fail(process_.errorString());
    // Its first line names the port.
    QByteArray line;
    const QDeadlineTimer deadline(10000);
    // The file may not exist yet or hold only part of the line, so it is reopened and reread every
    // 5 ms until a whole line ends in a newline or ten seconds pass.
    while (!line.endsWith('\n') && !deadline.hasExpired()) {
        QFile file(outPath(logDir_));
        if (file.open(QIODevice::ReadOnly))
            line = file.readLine();
        if (!line.endsWith('\n'))
            ::usleep(5000);
    }
    line = line.trimmed();
    bool ok = false;
    // "port 8123" gives 8123; other text leaves ok false, and "port 0" gives 0, and both fail
    // below.
    port_ = line.startsWith("port ") ? line.mid(5).toUShort(&ok) : 0;
    if (!ok || port_ == 0)
        return fail(QStringLiteral("tickerlum-quotesim printed no port: ") +
                    QString::fromUtf8(line));
    return true;
}

void QuoteSimProcess::stop() {
    process_.stop();
    port_ = 0;
}

QUrl QuoteSimProcess::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

QList<QJsonObject> QuoteSimProcess::requestLog() const {
    QList<QJsonObject> entries;
    QFile file(logPath(logDir_));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Only whole lines: the simulator may be writing the next one.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line still being written either lacks these ends or fails to parse below, so it is
        // skipped now and read on a later call.
        if (!line.startsWith('{') || !line.endsWith('}'))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            entries << document.object();
    }
    return entries;
}

bool QuoteSimProcess::waitForRequests(int count, std::chrono::milliseconds timeout) {
    // qWaitFor keeps the event loop running meanwhile, and each check rereads and parses the whole
    // log.
    return QTest::qWaitFor([&] { return requestCount() >= count; }, int(timeout.count()));
}
