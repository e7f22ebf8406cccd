#include "RequestLineTap.h"

#include <QTcpSocket>

namespace {

constexpr char kPendingLine[] = "tickerlumRequestLine";
constexpr char kPartialLine[] = "tickerlumPartialLine";
constexpr qint64 kMaxLineLength = 8192;

// Runs before the HTTP server's own readyRead handler, which was connected later. The bytes
// peeked here are still unread; those of earlier calls were consumed by the HTTP server already,
// so the partial line grows by exactly the new bytes.
void noteRequestLine(QTcpSocket* socket) {
    if (!socket->property(kPendingLine).toByteArray().isEmpty())
        return;
    QByteArray partial = socket->property(kPartialLine).toByteArray();
    partial += socket->peek(kMaxLineLength);
    const qsizetype end = partial.indexOf("\r\n");
    if (end >= 0) {
        socket->setProperty(kPendingLine, partial.left(end));
        partial.clear();
    }
    socket->setProperty(kPartialLine, partial.left(kMaxLineLength));
}

} // namespace

RequestLineTap::RequestLineTap(QObject* parent) : QTcpServer(parent) {}

QByteArray RequestLineTap::takeRequestLine(QTcpSocket* socket) {
    const QByteArray line = socket->property(kPendingLine).toByteArray();
    socket->setProperty(kPendingLine, QByteArray());
    socket->setProperty(kPartialLine, QByteArray());
    return line;
}

void RequestLineTap::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { noteRequestLine(socket); });
    addPendingConnection(socket);
}
