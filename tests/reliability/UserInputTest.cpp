// Stock codes as a user may type them. Whatever the text, the request asks for exactly that
// stock key, inside the last segment of the path: every byte of the key but A-Z a-z 0-9 - . _ ~
// is percent-encoded. A stock the service knows gets its row with the key as typed, and the
// rotation's refresh asks for that key again the same way; one it does not know adds nothing.

#include "LabelButton.h"
#include "StockWindowFixture.h"

#include <QJsonArray>

namespace {

struct TypedCode {
    const char* name;
    QString code;
    QString target; // as it reached the service
    bool known;     // the service has a quote for it
};

const TypedCode kCodes[] = {
    {"space", "60 0010", "/list=sh60%200010", true},
    {"ampersand", "600&10", "/list=sh600%2610", true},
    {"slash", "600/10", "/list=sh600%2F10", true},
    {"question mark", "600?10", "/list=sh600%3F10", true},
    {"hash", "600#10", "/list=sh600%2310", true},
    {"per cent", "600%10", "/list=sh600%2510", true},
    {"dots and slashes", "../../x", "/list=sh..%2F..%2Fx", true},
    {"line break and header", "600010\r\nX-Injected: 1", "/list=sh600010%0D%0AX-Injected%3A%201",
     true},
    // GBK bytes, as the service reads keys.
    {"Chinese", "浦发", "/list=sh%C6%D6%B7%A2", false},
    // Not in GBK at all: the conversion puts its substitute in.
    {"outside GBK", "😀", "/list=sh%3F", false},
    {"a thousand characters", QString(1000, u'6'), "/list=sh" + QString(1000, u'6'), true},
};

using UserInputTest = StockWindowFixture;

TEST_F(UserInputTest, EveryCodeStaysInsideItsStockKey) {
    QStringList quotes;
    for (const TypedCode& typed : kCodes)
        if (typed.known)
            quotes << QStringLiteral("--quote")
                   << QStringLiteral("sh%1=自选股,1.000,1.250").arg(typed.code);
    startWindow(quotes);

    int rows = 0;
    for (const TypedCode& typed : kCodes) {
        SCOPED_TRACE(typed.name);
        const int before = sim.requestCount();
        addStock(typed.code, 0);
        ASSERT_TRUE(sim.waitForRequests(before + 1));
        const QList<QJsonObject> log = sim.requestLog();
        ASSERT_EQ(log.size(), before + 1);
        EXPECT_EQ(log.back()["target"].toString(), typed.target);
        EXPECT_EQ(log.back()["key"].toString(), typed.target == "/list=sh%3F"
                                                    ? QStringLiteral("sh?")
                                                    : QStringLiteral("sh") + typed.code);
        for (const QJsonValue& header : log.back()["headers"].toArray())
            EXPECT_NE(header.toArray()[0].toString(), "X-Injected");
        if (typed.known) {
            ASSERT_EQ(rowCount(), ++rows);
            EXPECT_EQ(row(rows - 1),
                      QStringList({QString::number(rows - 1), QStringLiteral("sh") + typed.code,
                                   "自选股", "1.250", "25%", "1.000"}));
            EXPECT_EQ(form->statusText(), "获取数据成功，请查看");
        } else {
            EXPECT_EQ(rowCount(), rows);
            EXPECT_EQ(form->statusText(), "正在获取数据");
        }
        EXPECT_TRUE(boxes.empty());
    }

    // One round of the rotation refreshes every row from the key it keeps.
    const int before = sim.requestCount();
    click(form->Label7); // warns: no port
    form->Timer3->stop();
    for (int tick = 1; tick < rows; ++tick)
        form->Timer3Timer(form->Timer3);
    const QList<QJsonObject> log = sim.requestLog();
    ASSERT_EQ(log.size(), before + rows);
    QStringList refreshed, added;
    for (qsizetype i = before; i < log.size(); ++i)
        refreshed << log[i]["target"].toString();
    for (const TypedCode& typed : kCodes)
        if (typed.known)
            added << typed.target;
    refreshed.sort();
    added.sort();
    EXPECT_EQ(refreshed, added);
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(row(i)[4], "25 %") << i;
    EXPECT_EQ(form->statusText(), "获取数据成功");
}

} // namespace
