// "Add" seen from the quote service: what the program asks for when the user types a code,
// picks an exchange and presses the label.

#include "EndToEndTest.h"

#include <QJsonArray>

namespace {

QString header(const QJsonObject& request, const QString& name) {
    for (const QJsonValue& pair : request.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray nameValue = pair.toArray();
        if (nameValue.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return nameValue.at(1).toString();
    }
    return {};
}

} // namespace

TEST_F(EndToEndTest, AddRequestsTheTypedCodeOnTheChosenExchangeWithTheClientsHeaders) {
    ASSERT_NO_FATAL_FAILURE(startAll({QStringLiteral("--quote"), QString::fromUtf8(kBaotou),
                                      QStringLiteral("--quote"), QString::fromUtf8(kPingAn)},
                                     {}));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("000001"), 1));

    const QList<QJsonObject> requests = quotes.requestLog();
    ASSERT_EQ(requests.size(), 2);
    const QString targets[] = {QStringLiteral("/list=sh600010"), QStringLiteral("/list=sz000001")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject& request = requests[i];
        EXPECT_EQ(request.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
        EXPECT_EQ(request.value(QStringLiteral("target")).toString(), targets[i]);
        EXPECT_EQ(request.value(QStringLiteral("version")).toString(), QStringLiteral("HTTP/1.1"));
        EXPECT_EQ(header(request, QStringLiteral("Accept")), QStringLiteral("text/html, */*"));
        EXPECT_EQ(header(request, QStringLiteral("User-Agent")),
                  QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    }
    // The service's cookie from the first answer comes back with the second request.
    EXPECT_EQ(header(requests[1], QStringLiteral("Cookie")), QStringLiteral("tlsession=1"));
}
