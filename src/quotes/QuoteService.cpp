#include "QuoteService.h"

#include <QString>

namespace {

constexpr char defaultBase[] = "http://127.0.0.1:18330/";

} // namespace

QUrl parseQuoteBaseAddress(const QByteArray& text) {
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    const bool usable = url.isValid() && url.scheme() == QLatin1String("http") &&
                        !url.host().isEmpty() && url.path().endsWith(QLatin1Char('/')) &&
                        !url.hasQuery() && !url.hasFragment();
    if (!usable)
        throw QuoteAddressError(
            QStringLiteral(
                "环境变量 TICKERLUM_QUOTE_BASE 的值“%1”不能用：须为以“/”结尾的 http 绝对地址，"
                "例如 %2")
                .arg(QString::fromUtf8(text), QLatin1String(defaultBase))
                .toStdString());
    return url;
}

QUrl quoteBaseAddress() {
    QByteArray text = qgetenv("TICKERLUM_QUOTE_BASE");
    if (text.isEmpty())
        text = defaultBase;
    return parseQuoteBaseAddress(text);
}

QUrl quoteRequestUrl(const QUrl& base, const QByteArray& stockKey) {
    // Built from encoded bytes in strict mode, so Qt neither decodes nor re-encodes the key.
    return QUrl::fromEncoded(base.toEncoded() + "list=" + stockKey.toPercentEncoding(),
                             QUrl::StrictMode);
}
