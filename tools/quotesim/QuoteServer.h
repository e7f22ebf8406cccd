#pragma once

#include "FaultRule.h"
#include "StockTable.h"

#include <QAbstractHttpServer>
#include <QList>

class QHttpServerRequest;
class QTcpSocket;

// Answers GET <prefix>/list=<key> in the quote service's layout, GBK-encoded:
//   var q_<key>="<name>,<open>,<previous close>,<current>,...,<YYYY-MM-DD>,<HH:MM:SS>";
// An unknown key gets an empty quoted text. Every answer sets a cookie tlsession=<n>. Faults
// shape the answers; with logging on, each request goes to standard error as one JSON line.
class QuoteServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    QuoteServer(StockTable& stocks, QList<FaultRule> faults, bool logRequests,
                QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Plan;

    Plan plan(const QByteArray& prefix, const QByteArray& key);
    QByteArray body(const QByteArray& key, const QList<FaultRule>& faults);
    void answer(const QHttpServerRequest& request, QTcpSocket* socket, const Plan& plan);
    void log(const QByteArray& requestLine, const QHttpServerRequest& request) const;

    StockTable& stocks_;
    QList<FaultRule> faults_;
    bool logRequests_ = false;
    quint64 requests_ = 0;
    quint64 cookies_ = 0;
};
