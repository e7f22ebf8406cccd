#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <stdexcept>

class QNetworkAccessManager;

// A refused or broken connection, a request that did not complete in time, a status outside 2xx
// (redirects included) or an oversized body. what() is UTF-8.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's one HTTP client: HTTP/1.1 without proxy, cookies kept and sent back, redirects
// not followed. A request that has not completed 15 s after it started is given up, as a broken
// connection is: a half-open connection must not hold the rotation for good. GUI thread only.
class HttpClient : public QObject {
    Q_OBJECT
public:
    // An answer is a few hundred bytes; anything near this is not a quote.
    static constexpr qint64 kMaxBodySize = 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(15);

    explicit HttpClient(QObject* parent = nullptr);

    // GETs url and returns the whole body. Returns only when the answer has arrived or the request
    // has failed, but runs the event loop meanwhile, so timers, input and repaints go on - and may
    // start another get() of their own, which completes on its own connection. A get() that runs
    // inside another returns first, so the outer one may return later than its answer came.
    // Throws HttpError.
    QByteArray get(const QUrl& url);

    // Time from the start of a request to its end, answer and body included.
    std::chrono::milliseconds timeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Requests whose get() has not returned yet, nested ones included.
    int waiting() const { return waiting_; }

signals:
    // The last get() under way has returned; waiting() is 0.
    void idle();

private:
    QByteArray fetch(const QUrl& url);
    QNetworkAccessManager& manager();

    QNetworkAccessManager* manager_ = nullptr;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    int waiting_ = 0;
};
