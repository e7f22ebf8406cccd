#pragma once

#include <QByteArray>
#include <QUrl>
#include <stdexcept>

// A quote-service address the program cannot use. what() is UTF-8, for the error box.
class QuoteAddressError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The quote service's base address: TICKERLUM_QUOTE_BASE, or http://127.0.0.1:18330/ when it is
// unset or empty (where tickerlum-quotesim listens by default). Throws QuoteAddressError unless
// the value is an absolute http URL with a host, ending in "/", without query or fragment.
QUrl quoteBaseAddress();

// The same check for a given text.
QUrl parseQuoteBaseAddress(const QByteArray& text);

// base + "list=" + the key. The key is percent-encoded byte by byte, except for the unreserved
// characters A-Z a-z 0-9 - . _ ~, so that whatever the user typed stays inside the last path
// segment: sh600010 goes unchanged, "sh60 0/1?x" becomes sh60%200%2F1%3Fx.
QUrl quoteRequestUrl(const QUrl& base, const QByteArray& stockKey);
