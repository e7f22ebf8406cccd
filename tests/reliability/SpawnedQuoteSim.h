#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <sys/types.h>

// tickerlum-quotesim as a child process on a free port of 127.0.0.1, with its request log in a
// file, as QuoteSimProcess runs it, but started with posix_spawn instead of QProcess. Qt 6.4's
// QProcess starts children with clone(CLONE_VM | CLONE_VFORK): the child then runs
// ThreadSanitizer's interceptors on the parent's thread state, and afterwards TSan misses the
// parent thread's locks and reports races in correct code. These tests run under TSan too.
class SpawnedQuoteSim {
public:
    SpawnedQuoteSim() = default;
    ~SpawnedQuoteSim();
    SpawnedQuoteSim(const SpawnedQuoteSim&) = delete;
    SpawnedQuoteSim& operator=(const SpawnedQuoteSim&) = delete;

    // Starts it with --port 0 --log-requests and extraArgs, and waits up to ten seconds for
    // the port it prints. False with errorString() set when it does not come up.
    bool start(const QStringList& extraArgs = {});
    // Ends it and waits; harmless when it is not running.
    void stop();

    QUrl baseUrl() const; // http://127.0.0.1:<port>/
    QString errorString() const { return error_; }

    // Every request logged so far, oldest first (see QuoteSimProcess::requestLog).
    QList<QJsonObject> requestLog() const;
    int requestCount() const { return int(requestLog().size()); }
    // Runs the event loop until at least count requests are logged; false after the timeout.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    bool fail(const QString& error);

    QTemporaryDir logDir_;
    pid_t pid_ = -1;
    quint16 port_ = 0;
    QString error_;
};
