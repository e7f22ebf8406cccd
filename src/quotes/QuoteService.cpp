/*
 * Finds and checks the quote service's base address, and builds request URLs from it.
 * quoteBaseAddress takes the first non-empty source in order: environment variable, settings file,
 * built-in default. It passes that text through parseQuoteBaseAddress, which throws
 * QuoteAddressError naming the source when the URL cannot be used.
 */
#include "QuoteService.h"

#include "AppSettings.h"

#include <QString>

namespace {

constexpr char kDefaultBase[] = "http://127.0.0.1:18330/";

} // namespace

QUrl parseQuoteBaseAddress(const QByteArray& text, const QString& source) {
    // Parsed in strict mode, so text that Qt would otherwise tolerate leaves url invalid.
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    const bool usable =
        url.isValid() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        !url.host().isEmpty() && url.path().endsWith(QLatin1Char('/')) && !url.hasQuery() &&
        !url.hasFragment();
    if (!usable)
        throw QuoteAddressError(QStringLiteral("%1 的值“%2”不能用：须为%3，例如 %4")
                                    .arg(source, QString::fromUtf8(text),
                                         QString::fromUtf8(kQuoteBaseForm),
                                         QLatin1String(kDefaultBase))
                                    .toStdString());
    return url;
}

QUrl quoteBaseAddress() {
    if (const QByteArray text = qgetenv(kQuoteBaseVariable); !text.isEmpty())
        return parseQuoteBaseAddress(text);
    const AppSettings& settings = AppSettings::current();
    if (!settings.quoteBase().isEmpty())
        return parseQuoteBaseAddress(
            settings.quoteBase().toUtf8(),
            settings.describeKey(QStringLiteral("quotes"), QStringLiteral("base")));
    return parseQuoteBaseAddress(kDefaultBase);
}

QUrl quoteRequestUrl(const QUrl& base, const QByteArray& stockKey) {
    // Built from encoded bytes in strict mode, so Qt neither decodes nor re-encodes the key.
    return QUrl::fromEncoded(base.toEncoded() + "list=" + stockKey.toPercentEncoding(),
                             QUrl::StrictMode);
}
