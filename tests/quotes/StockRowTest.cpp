/*
 * Checks how `stockKey` builds a quote key and how the two text-message builders lay out their
 * "13#" messages.
 */
#include "StockRow.h"

#include "Gbk.h"

#include <gtest/gtest.h>

namespace {

// Item 1 gives "sz" and every other value shown gives "sh"; the code follows as GBK bytes,
// unchanged.
TEST(StockRow, KeyFromExchangeItemAndCode) {
    EXPECT_EQ(stockKey(0, "600010"), "sh600010");
    EXPECT_EQ(stockKey(1, "000001"), "sz000001");
    EXPECT_EQ(stockKey(2, "600010"), "sh600010");
    EXPECT_EQ(stockKey(-1, "600010"), "sh600010");
    EXPECT_EQ(stockKey(0, QStringLiteral("六 0")), "sh" + toGbk(QStringLiteral("六 0")));
}

TEST(StockRow, TextMessages) {
    EXPECT_EQ(rotationTextMessage("2.180", "2.170", "-0.45%"),
              QByteArray("13#Prev: 2.180#Open: 2.170#PCT : -0.45%#"));
    // 3 + 12 + 12 + 13 bytes: "13#", "Prev: 2.180#", "Open: 2.170#", "PCT : -0.45%#".
    EXPECT_EQ(rotationTextMessage("2.180", "2.170", "-0.45%").size(), 40);
    EXPECT_EQ(rotationTextMessage("2.180", "2.170", "-0.45 %"),
              QByteArray("13#Prev: 2.180#Open: 2.170#PCT : -0.45 %#"));
    EXPECT_EQ(shortTextMessage("2.180", "2.170", "-0.45%"), QByteArray("13#2.180#2.170#-0.45%#"));
    // Empty parts still keep their "#" separators.
    EXPECT_EQ(shortTextMessage(QStringLiteral("停"), "", ""),
              "13#" + toGbk(QStringLiteral("停")) + "###");
}

} // namespace
