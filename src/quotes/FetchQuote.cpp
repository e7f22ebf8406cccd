/*
 * Fetches one quote by requesting the same URL up to kMaxAttempts times and reading each answer
 * with parseQuoteAnswer. It stops at the first outcome other than NoCurrentDate. Status text is
 * set only at the start and after the last failed attempt.
 */
#include "FetchQuote.h"

#include "HttpClient.h"
#include "QuoteParser.h"
#include "QuoteService.h"

namespace {

constexpr int kMaxAttempts = 5;

} // namespace

QuoteOutcome fetchQuote(HttpClient& client, const QUrl& base, const QByteArray& stockKey,
                        int minimumLength, QuoteFields& fields,
                        const std::function<void(const QString&)>& setStatusText) {
    fields.clear();
    setStatusText(QStringLiteral("正在获取数据"));
    const QUrl url = quoteRequestUrl(base, stockKey);
    // fields is cleared only once, before the first attempt, not between retries.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const QuoteOutcome outcome = parseQuoteAnswer(client.get(url), minimumLength, fields);
        if (outcome != QuoteOutcome::NoCurrentDate)
            return outcome;
    }
    // Reached only when all five answers failed the date check.
    setStatusText(QStringLiteral("获取数据错误，请检查网络并重试"));
    return QuoteOutcome::NoCurrentDate;
}
