#include "RequestLineTap.h"

#include <QTcpSocket>

namespace {

constexpr char pendingLine[] = "tickerlumRequestLine";
constexpr char partialLine[] = "tickerlumPartialLine";
constexpr qint64 maxLineLength = 8192;

// Runs before the HTTP server's own readyRead handler, which was connected later. The bytes
// peeked here are still unread; those of earlier calls were consumed by the HTTP server already,
// so the partial line grows by exactly the new bytes.
void noteRequestLine(QTcpSocket* socket) {
    if (!socket->property(pendingLine).toByteArray().isEmpty())
        return;
    QByteArray partial = socket->property(partialLine).toByteArray();
    partial += socket->peek(maxLineLength);
    const qsizetype end = partial.indexOf("\r\n");
    if (end >= 0) {
        socket->setProperty(pendingLine, partial.left(end));
        partial.clear();
    }
    socket->setProperty(partialLine, partial.left(maxLineLength));
}

} // namespace

RequestLineTap::RequestLineTap(QObject* parent) : QTcpServer(parent) {}

QByteArray RequestLineTap::takeRequestLine(QTcpSocket* socket) {
    const QByteArray line = socket->property(pendingLine).toByteArray();
    socket->setProperty(pendingLine, QByteArray());
    socket->setProperty(partialLine, QByteArray());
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
