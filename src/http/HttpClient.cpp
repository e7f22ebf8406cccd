#include "HttpClient.h"

#include "LogCategories.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace {

// Deletes the reply on every way out of get(), exceptions included.
struct ReplyReleaser {
    QPointer<QNetworkReply>& reply;
    ~ReplyReleaser() {
        if (reply)
            reply->deleteLater();
    }
};

HttpError statusError(const QNetworkReply& reply, int status) {
    const QByteArray reason =
        reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toUtf8();
    return HttpError("HTTP/1.1 " + std::to_string(status) + " " + reason.toStdString());
}

std::string durationText(std::chrono::milliseconds time) {
    if (time.count() % 1000 == 0)
        return std::to_string(time.count() / 1000) + " seconds";
    return std::to_string(time.count()) + " milliseconds";
}

} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

QNetworkAccessManager& HttpClient::manager() {
    // Made at the first request: the network stack costs memory and start-up time that a session
    // without quotes never needs.
    if (!manager_) {
        manager_ = new QNetworkAccessManager(this);
        manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager_->setCookieJar(new QNetworkCookieJar(manager_));
    }
    return *manager_;
}

QByteArray HttpClient::get(const QUrl& url) {
    ++waiting_;
    const auto done = qScopeGuard([this] {
        if (--waiting_ == 0)
            emit idle();
    });
    // The box shows only the reason; the log keeps every failure with its URL.
    qCDebug(lcQuotes, "GET %s", url.toEncoded().constData());
    try {
        QByteArray body = fetch(url);
        qCDebug(lcQuotes, "GET %s: %lld bytes", url.toEncoded().constData(),
                static_cast<long long>(body.size()));
        return body;
    } catch (const HttpError& error) {
        qCWarning(lcQuotes, "GET %s failed: %s", url.toEncoded().constData(), error.what());
        throw;
    }
}

QByteArray HttpClient::fetch(const QUrl& url) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    QPointer<QNetworkReply> reply = manager().get(request);
    ReplyReleaser releaser{reply};
    // Qt stops reading from the socket once this much waits, so a huge body cannot fill memory.
    reply->setReadBufferSize(kMaxBodySize + 1);

    bool tooLarge = false;
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    // An answer that came in time but waits for a get() nested above this one is not late.
    connect(reply, &QNetworkReply::finished, &deadline, &QTimer::stop);
    deadline.start(timeout_);

    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (reply->bytesAvailable() > kMaxBodySize) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        loop.exec();

    if (!reply)
        throw HttpError("The request to " + url.toString().toStdString() + " was cancelled");
    if (timedOut)
        throw HttpError("No answer from " + url.toString().toStdString() + " within " +
                        durationText(timeout_));
    if (tooLarge)
        throw HttpError("The answer from " + url.toString().toStdString() + " is larger than " +
                        std::to_string(kMaxBodySize) + " bytes");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299))
        throw statusError(*reply, status);
    if (reply->error() != QNetworkReply::NoError)
        throw HttpError(reply->errorString().toStdString() + " (" + url.toString().toStdString() +
                        ")");
    return reply->readAll();
}
