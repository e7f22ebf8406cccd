/*
 * Checks how the quote service's address is chosen and used. `parseQuoteBaseAddress` accepts
 * absolute http and https URLs ending in a slash and otherwise throws `QuoteAddressError`, whose
 * message names the text and the environment variable. `quoteBaseAddress` takes a non-empty
 * `TICKERLUM_QUOTE_BASE` first, then the [quotes] base key of the current `AppSettings`, then a
 * default. `quoteRequestUrl` puts "list=" and the key into one percent-encoded last path segment.
 */
#include "QuoteService.h"

#include "AppSettings.h"
#include "Gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(QuoteBaseAddress, AcceptsAbsoluteHttpAndHttpsUrlsEndingInSlash) {
    // An accepted address comes back byte for byte as given.
    for (const char* text : {"http://127.0.0.1:18330/", "http://quotes.example/q/",
                             "http://[::1]:8080/", "https://quotes.example:8443/q/"})
        EXPECT_EQ(parseQuoteBaseAddress(text).toEncoded(), text);
}

TEST(QuoteBaseAddress, RefusesOtherTextsWithAClearMessage) {
    // Refused: no trailing slash, no scheme, a relative path, ftp, no host, a query or fragment, a
    // space in the host, plain words.
    for (const char* text :
         {"http://127.0.0.1:18330", "127.0.0.1:18330/", "/list/", "ftp://127.0.0.1/", "http:///",
          "http://host/?a=1/", "http://host/#x/", "http://ho st/", "not a url"}) {
        try {
            parseQuoteBaseAddress(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const QuoteAddressError& error) {
            // Each message must quote the refused text and name the variable to change.
            EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("TICKERLUM_QUOTE_BASE"), std::string::npos);
        }
    }
}

// The test changes the process environment and the global settings, and restores both at its end.
TEST(QuoteBaseAddress, ComesFromTheEnvironmentThenTheSettingsFile) {
    qunsetenv("TICKERLUM_QUOTE_BASE");
    // With the variable unset and no settings file, the default address is used.
    EXPECT_EQ(quoteBaseAddress().toEncoded(), "http://127.0.0.1:18330/");
    qputenv("TICKERLUM_QUOTE_BASE", "http://10.1.2.3:80/quotes/");
    EXPECT_EQ(quoteBaseAddress().toEncoded(), "http://10.1.2.3:80/quotes/");
    qputenv("TICKERLUM_QUOTE_BASE", "http://10.1.2.3/quotes");
    // A bad value in the environment throws; it does not fall back to the file.
    EXPECT_THROW(quoteBaseAddress(), QuoteAddressError);

    QTemporaryDir folder;
    const QString path = folder.filePath("tickerlum.conf");
    const auto useFile = [&](const QByteArray& contents) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        // `setCurrent` makes this file the one `quoteBaseAddress` reads from.
        AppSettings::setCurrent(AppSettings::fromFile(path));
    };
    useFile("[quotes]\nbase=https://quotes.example/q/\n");
    qputenv("TICKERLUM_QUOTE_BASE", "http://10.1.2.3:80/quotes/");
    EXPECT_EQ(quoteBaseAddress().toEncoded(), "http://10.1.2.3:80/quotes/");
    // An empty variable counts as unset, so the file's address wins.
    qputenv("TICKERLUM_QUOTE_BASE", "");
    EXPECT_EQ(quoteBaseAddress().toEncoded(), "https://quotes.example/q/");

    // A bad address in the file is named by the file and its key.
    useFile("[quotes]\nbase=quotes.example/q/\n");
    try {
        quoteBaseAddress();
        ADD_FAILURE() << "accepted";
    } catch (const QuoteAddressError& error) {
        const QString text = QString::fromUtf8(error.what());
        EXPECT_TRUE(text.contains(path) && text.contains("[quotes] base") &&
                    text.contains("quotes.example/q/"))
            << error.what();
    }
    // Resets the global settings and environment so later tests start without them.
    AppSettings::setCurrent({});
    qunsetenv("TICKERLUM_QUOTE_BASE");
}

TEST(QuoteRequestUrl, KeepsTypedTextInsideTheLastSegment) {
    const QUrl base("http://127.0.0.1:18330/q/");
    struct {
        QByteArray key;
        QByteArray url;
    } cases[] = {
        {"sh600010", "http://127.0.0.1:18330/q/list=sh600010"},
        {"sh60 0/1?x", "http://127.0.0.1:18330/q/list=sh60%200%2F1%3Fx"},
        {"sh../#%41", "http://127.0.0.1:18330/q/list=sh..%2F%23%2541"},
        {toGbk(QStringLiteral("sh六")), "http://127.0.0.1:18330/q/list=sh%C1%F9"},
    };
    for (const auto& c : cases) {
        const QUrl url = quoteRequestUrl(base, c.key);
        EXPECT_EQ(url.toEncoded(), c.url);
        // "/q/list=..." has exactly two slashes, so no key can add a path segment.
        EXPECT_EQ(url.path(QUrl::FullyEncoded).count('/'), 2);
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
    }
}

} // namespace
