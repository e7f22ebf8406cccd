#include "HttpClient.h"

#include "LogCapture.h"
#include "QuoteSimProcess.h"

#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QUrl quoteUrl(const QuoteSimProcess& sim, const char* key) {
    return QUrl(sim.baseUrl().toString() + QStringLiteral("list=") + QLatin1String(key));
}

// Header name (lower case) -> value of one logged request.
QMap<QString, QString> headersOf(const QJsonObject& entry) {
    QMap<QString, QString> headers;
    for (const QJsonValue& pair : entry.value("headers").toArray())
        headers.insert(pair[0].toString().toLower(), pair[1].toString());
    return headers;
}

std::string errorOf(HttpClient& client, const QUrl& url) {
    try {
        client.get(url);
    } catch (const HttpError& error) {
        return error.what();
    }
    return "no error";
}

TEST(HttpClient, SendsTheProgramsRequestSettings) {
    QuoteSimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    HttpClient client;
    EXPECT_TRUE(client.get(quoteUrl(sim, "sh600010")).startsWith("var q_sh600010=\""));

    const QList<QJsonObject> log = sim.requestLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value("method").toString(), "GET");
    EXPECT_EQ(log[0].value("version").toString(), "HTTP/1.1");
    EXPECT_EQ(log[0].value("target").toString(), "/list=sh600010");
    const QMap<QString, QString> headers = headersOf(log[0]);
    EXPECT_EQ(headers.value("accept"), "text/html, */*");
    EXPECT_EQ(headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(headers.value("host"), QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    // Qt's own additions, which it makes whenever a request lacks them; nothing else may appear
    // (no HTTP/2 upgrade, no proxy headers, no cookie before the service set one).
    const QSet<QString> allowed{"accept",     "user-agent",      "host",
                                "connection", "accept-encoding", "accept-language"};
    for (const QString& name : headers.keys())
        EXPECT_TRUE(allowed.contains(name)) << name.toStdString();
}

TEST(HttpClient, SendsBackTheCookieTheServiceSet) {
    QuoteSimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    HttpClient client;
    client.get(quoteUrl(sim, "sh600010"));
    client.get(quoteUrl(sim, "sz000001"));
    const QList<QJsonObject> log = sim.requestLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_FALSE(headersOf(log[0]).contains("cookie"));
    EXPECT_EQ(headersOf(log[1]).value("cookie"), "tlsession=1");
}

TEST(HttpClient, FailuresThrowWithTheReason) {
    QuoteSimProcess sim;
    ASSERT_TRUE(sim.start({"--fault", "status:500@sh600000", "--fault", "status:404@sh600016",
                           "--fault", "redirect@sh600028", "--fault", "drop@sh600030", "--fault",
                           "truncate@sh600036", "--fault", "huge@sh600048"}))
        << sim.errorString().toStdString();
    HttpClient client;
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"sh600000", "HTTP/1.1 500 Internal Server Error"},
        {"sh600016", "HTTP/1.1 404 Not Found"},
        {"sh600028", "HTTP/1.1 302 Found"}, // not followed
        {"sh600030", "closed"},
        {"sh600036", "closed"},
        {"sh600048", "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        const std::string error = errorOf(client, quoteUrl(sim, c.key));
        EXPECT_NE(error.find(c.text), std::string::npos) << c.key << ": " << error;
        // Also on standard error, with the URL: warnings are on without any logging rules.
        EXPECT_EQ(
            log.linesWith(
                   {"tickerlum.quotes: GET " + quoteUrl(sim, c.key).toString() + " failed", c.text})
                .size(),
            1)
            << log.lines().join('\n').toStdString();
    }
    int redirectRequests = 0;
    for (const QJsonObject& entry : sim.requestLog())
        redirectRequests += entry.value("target").toString().endsWith("list=sh600028");
    EXPECT_EQ(redirectRequests, 1);
    // The client still works after each kind of failure.
    EXPECT_TRUE(client.get(quoteUrl(sim, "sh600519")).startsWith("var q_sh600519=\""));
}

TEST(HttpClient, RefusedConnectionThrows) {
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 port = unused.serverPort();
    unused.close();
    HttpClient client;
    const std::string error =
        errorOf(client, QUrl(QStringLiteral("http://127.0.0.1:%1/list=sh600010").arg(port)));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
}

TEST(HttpClient, BodyUpToTheLimitIsReadWhole) {
    QuoteSimProcess sim;
    ASSERT_TRUE(sim.start({"--fault", "huge:1048576@sh600010", "--fault", "huge:1048577@sh600000"}))
        << sim.errorString().toStdString();
    HttpClient client;
    EXPECT_EQ(client.get(quoteUrl(sim, "sh600010")).size(), HttpClient::kMaxBodySize);
    EXPECT_NE(errorOf(client, quoteUrl(sim, "sh600000")).find("larger than"), std::string::npos);
}

// A timer that fires while one request waits starts a second one; each returns its own body,
// the inner one first, although the outer one started first.
TEST(HttpClient, RequestStartedDuringAnotherWaitCompletes) {
    QuoteSimProcess sim;
    ASSERT_TRUE(sim.start({"--fault", "delay:800@sh600010"})) << sim.errorString().toStdString();
    HttpClient client;
    QByteArray inner;
    QStringList order;
    QTimer::singleShot(100, [&] {
        inner = client.get(quoteUrl(sim, "sz000001"));
        order << "inner";
    });
    const QByteArray outer = client.get(quoteUrl(sim, "sh600010"));
    order << "outer";
    EXPECT_TRUE(outer.startsWith("var q_sh600010=\"")) << outer.constData();
    EXPECT_TRUE(inner.startsWith("var q_sz000001=\"")) << inner.constData();
    EXPECT_EQ(order, QStringList({"inner", "outer"}));
}

// A service that takes the connection and never answers: the request ends at the time-out with
// an error that names the URL, and the client goes on working.
TEST(HttpClient, RequestWithoutAnswerEndsAtTheTimeout) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QuoteSimProcess sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    HttpClient client;
    client.setTimeout(std::chrono::milliseconds(700));
    const QString url =
        QStringLiteral("http://127.0.0.1:%1/list=sh600010").arg(silent.serverPort());
    EXPECT_EQ(errorOf(client, QUrl(url)),
              "No answer from " + url.toStdString() + " within 700 milliseconds");
    EXPECT_EQ(client.waiting(), 0);
    EXPECT_TRUE(client.get(quoteUrl(sim, "sh600519")).startsWith("var q_sh600519=\""));
}

// The outer request's answer comes in time, but its get() can only return after the one nested
// in it, which is past the outer time-out: that is no time-out.
TEST(HttpClient, AnswerInTimeIsKeptWhileANestedRequestHoldsItsReturn) {
    QuoteSimProcess sim;
    ASSERT_TRUE(sim.start({"--fault", "delay:600@sh600010", "--fault", "delay:700@sz000001"}))
        << sim.errorString().toStdString();
    HttpClient client;
    client.setTimeout(std::chrono::milliseconds(1000));
    QByteArray inner;
    int waitingInside = 0;
    QTimer::singleShot(400, [&] {
        inner = client.get(quoteUrl(sim, "sz000001"));
        waitingInside = client.waiting();
    });
    QSignalSpy idle(&client, &HttpClient::idle);
    EXPECT_TRUE(client.get(quoteUrl(sim, "sh600010")).startsWith("var q_sh600010=\""));
    EXPECT_TRUE(inner.startsWith("var q_sz000001=\""));
    EXPECT_EQ(waitingInside, 1); // the outer one, while the inner one had returned
    EXPECT_EQ(idle.count(), 1);
}

} // namespace
