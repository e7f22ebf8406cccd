// A quote service reached over https: certificates are checked as Qt checks them by default, and
// a certificate the client cannot trust fails the request like any other HTTP failure.

#include "HttpClient.h"
#include "LogCapture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TICKERLUM_TLS_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt ends a QNetworkAccessManager's network thread when the manager goes, but its wait returns
// before that thread has run its thread-local destructors, OpenSSL's among them. A process that
// exits meanwhile runs OpenSSL's clean-up at exit against that thread's (a leak or a double free
// under the sanitizers), so the test lets those threads end before it does.
bool networkThreadsEnded() {
    const QDeadlineTimer deadline(10000);
    for (;;) {
        bool running = false;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(task + QStringLiteral("/comm")));
            running |= name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QNetworkAccessM");
        }
        if (!running)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
}

// Answers every request on 127.0.0.1 with one quote over TLS, with the test certificate of
// 127.0.0.1. Runs in the test's event loop, which the client's wait keeps turning.
class TlsQuoteServer {
public:
    TlsQuoteServer() {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(fixture("server.pem")));
        configuration.setPrivateKey(QSslKey(fixture("server.key"), QSsl::Rsa));
        server_.setSslConfiguration(configuration);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/list=sh600010").arg(server_.serverPort()));
    }
    int handshakes() const { return handshakes_; }

private:
    void serve(QTcpSocket* socket) {
        ++handshakes_;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (!socket->peek(4096).contains("\r\n\r\n"))
                return;
            socket->readAll();
            const QByteArray body = "var q_sh600010=\"x,2.180,2.180,2.170\";\n";
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer server_;
    int handshakes_ = 0;
};

TEST(Https, TlsWorksWhereTheCertificateIsTrustedAndFailsWhereItIsNot) {
    ASSERT_TRUE(QSslSocket::supportsSsl()) << "no TLS backend for Qt Network";
    TlsQuoteServer server;

    // Nobody vouches for the test CA: the request fails before anything is asked.
    {
        HttpClient client;
        LogCapture log;
        try {
            client.get(server.url());
            ADD_FAILURE() << "an untrusted certificate was accepted";
        } catch (const HttpError& error) {
            EXPECT_NE(std::string(error.what()).find(server.url().toString().toStdString()),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(
            log.linesWith({"tickerlum.quotes: GET " + server.url().toString() + " failed"}).size(),
            1)
            << log.lines().join('\n').toStdString();
    }

    // With the test CA among the trusted ones, the same server answers.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates(QSslCertificate::fromData(fixture("ca.pem")));
    QSslConfiguration::setDefaultConfiguration(trusting);
    QByteArray body;
    {
        HttpClient client;
        EXPECT_NO_THROW(body = client.get(server.url()));
    }
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_TRUE(body.startsWith("var q_sh600010=\"x,")) << body.constData();
    EXPECT_GE(server.handshakes(), 1);
    EXPECT_TRUE(networkThreadsEnded()) << "a network thread still runs after 10 seconds";
}

} // namespace
