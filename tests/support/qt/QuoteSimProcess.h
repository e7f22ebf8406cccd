#pragma once

#include "ChildProcess.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>

// Runs build/tickerlum-quotesim as a child process on a free port of 127.0.0.1, with its request
// log going to a file that requestLog() reads. Stops it in the destructor. GUI-thread object.
class QuoteSimProcess {
public:
    QuoteSimProcess() = default;
    ~QuoteSimProcess();
    QuoteSimProcess(const QuoteSimProcess&) = delete;
    QuoteSimProcess& operator=(const QuoteSimProcess&) = delete;

    // Starts it with --port <port> --log-requests and extraArgs (e.g. {"--quote",
    // "sh600010=包钢股份,2.180,2.170", "--fault", "old-date@sh600010"}), and waits up to ten
    // seconds for the port it prints. False with errorString() set when it does not come up.
    // port: where it listens; 0 picks a free one.
    bool start(const QStringList& extraArgs = {}, quint16 port = 0);
    // Terminates it and waits; harmless when it is not running.
    void stop();

    quint16 port() const { return port_; }
    // http://127.0.0.1:<port>/, the value for TICKERLUM_QUOTE_BASE.
    QUrl baseUrl() const;
    QString errorString() const { return error_; }

    // Every request the simulator has logged so far, oldest first: n, method, target, version,
    // key and headers (an array of [name, value] pairs). A request is in the log before its
    // answer leaves the simulator.
    QList<QJsonObject> requestLog() const;
    int requestCount() const { return int(requestLog().size()); }
    // Waits until at least count requests are logged; false after the timeout.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    static QString executable();

private:
    bool fail(const QString& error);

    QTemporaryDir logDir_;
    ChildProcess process_{QStringLiteral("tickerlum-quotesim")};
    quint16 port_ = 0;
    QString error_;
};
