#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

// The listening socket under the HTTP server. It notes each request line (method, target,
// version) as it arrives, before the HTTP server parses the request, because the parsed request
// keeps neither the raw target nor the HTTP version - and the request log shows both.
class RequestLineTap : public QTcpServer {
    Q_OBJECT
public:
    explicit RequestLineTap(QObject* parent = nullptr);

    // The request line of the request being handled on socket, e.g. "GET /list=sh600010 HTTP/1.1";
    // empty if none was seen. Taking it makes room for the next request's line.
    static QByteArray takeRequestLine(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
