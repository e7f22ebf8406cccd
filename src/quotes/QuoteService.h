#pragma once

#include <QByteArray>
#include <QUrl>
#include <stdexcept>

// A quote-service address the program cannot use. what() is UTF-8, for the error box.
class QuoteAddressError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kQuoteBaseVariable[] = "TICKERLUM_QUOTE_BASE";

// The quote service's base address: TICKERLUM_QUOTE_BASE when it is set and not empty, otherwise
// [quotes] base of the settings file (AppSettings::current()), otherwise http://127.0.0.1:18330/
// (where tickerlum-quotesim listens by default). Throws QuoteAddressError, naming where the
// value came from, unless it is an absolute http or https URL with a host, ending in "/",
// without query or fragment.
QUrl quoteBaseAddress();

// The same check for a given text; source names where it came from in the message.
QUrl parseQuoteBaseAddress(const QByteArray& text,
                           const QString& source = QStringLiteral("环境变量 TICKERLUM_QUOTE_BASE"));

// base + "list=" + the key. The key is percent-encoded byte by byte, except for the unreserved
// characters A-Z a-z 0-9 - . _ ~, so that whatever the user typed stays inside the last path
// segment: sh600010 goes unchanged, "sh60 0/1?x" becomes sh60%200%2F1%3Fx.
QUrl quoteRequestUrl(const QUrl& base, const QByteArray& stockKey);
