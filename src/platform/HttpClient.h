#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <stdexcept>

class QNetworkAccessManager;

// A refused or broken connection, a status outside 2xx (redirects included) or an oversized body.
// what() is UTF-8.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's one HTTP client: HTTP/1.1 without proxy, cookies kept and sent back, redirects
// not followed, no time-out. GUI thread only.
class HttpClient : public QObject {
    Q_OBJECT
public:
    // An answer is a few hundred bytes; anything near this is not a quote.
    static constexpr qint64 maxBodySize = 1024 * 1024;

    explicit HttpClient(QObject* parent = nullptr);

    // GETs url and returns the whole body. Returns only when the answer has arrived or the request
    // has failed, but runs the event loop meanwhile, so timers, input and repaints go on - and may
    // start another get() of their own, which completes on its own connection. Throws HttpError.
    QByteArray get(const QUrl& url);

private:
    QNetworkAccessManager& manager();

    QNetworkAccessManager* m_manager = nullptr;
};
