#pragma once

#include "QuoteFields.h"
#include "QuoteOutcome.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class HttpClient;

inline constexpr int kAddMinimumLength = 10;
inline constexpr int kRotationMinimumLength = 20;

// Asks the quote service at base for stockKey's quote and reads the answer into fields (cleared
// first). Sets the status text "正在获取数据" at the start and "获取数据错误，请检查网络并重试"
// when it ends with NoCurrentDate; on Fields the caller sets its own text. Up to five requests, one
// after another: only an answer that fails the date check leads to the next. HttpError from the
// client leaves at once. The client's event loop runs during each request (see HttpClient::get).
QuoteOutcome fetchQuote(HttpClient& client, const QUrl& base, const QByteArray& stockKey,
                        int minimumLength, QuoteFields& fields,
                        const std::function<void(const QString&)>& setStatusText);
