/*
 * Checks every reason text of EComm32Error in the three languages: each text is the language's
 * port prefix for "COM3" followed by the reason, save the out-of-memory text of code 1, which has
 * no prefix. Codes outside the table, 0, 15 and -1, give the unknown-error reason, and each error
 * also returns its code and port name unchanged.
 */
#include "EComm32Error.h"

#include "CommLanguage.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A code with its reason in each language; the loop selects a column with a pointer to member, so
// the same rows serve all three languages.
struct ReasonRow {
    int code;
    const char* english;
    const char* simplified;
    const char* traditional;
};

// Every reason in every language; 0, 15 and -1 stand for codes outside the table.
const ReasonRow kReasonRows[] = {
    {1, "Out of memory", "内存不够", "記憶體不夠"},
    {2, "Cannot initialize read buffer", "不能初始化读缓存", "不能初始化讀緩存"},
    {3, "Cannot initialize write buffer", "不能初始化写缓存", "不能初始化寫緩存"},
    {4, "Cannot open COM port", "不能打开串行口", "不能打開序列埠"},
    {5, "Cannot set comm-mask", "不能设置串行口事件MASK", "不能設置序列埠事件MASK"},
    {6, "Cannot set COM port buffer size", "不能设置串行口缓存", "不能設置序列埠緩存"},
    {7, "Cannot read COM port parameters", "不能得到串行口参数", "不能得到序列埠參數"},
    {8, "Cannot set COM port parameters", "不能设置串行口参数", "不能設置序列埠參數"},
    {9, "Cannot create COM port asynchronize read event", "不能创建串行口异步读事件",
     "不能創建序列埠非同步讀事件"},
    {10, "Cannot create COM port asynchronize write event", "不能创建串行口异步写事件",
     "不能創建序列埠非同步寫事件"},
    {11, "Cannot create COM port read thread", "不能创建串行口读线程", "不能創建序列埠讀執行緒"},
    {12, "Cannot create COM port write thread", "不能创建串行口写线程", "不能創建序列埠寫執行緒"},
    {13, "Cannot close COM port read thread", "不能关闭串行口读线程", "不能關閉序列埠讀執行緒"},
    {14, "Cannot close COM port write thread", "不能关闭串行口写线程", "不能關閉序列埠寫執行緒"},
    {0, "Unknown error", "未知错误", "未知錯誤"},
    {15, "Unknown error", "未知错误", "未知錯誤"},
    {-1, "Unknown error", "未知错误", "未知錯誤"},
};

TEST(EComm32ErrorTest, EveryTextInEveryLanguage) {
    const struct {
        CommLanguage language;
        const char* prefix;
        const char* ReasonRow::*reason;
    } languages[] = {
        {CommLanguage::English, "Serial port: \"COM3\" - ", &ReasonRow::english},
        {CommLanguage::SimplifiedChinese, "串行口:“COM3”- ", &ReasonRow::simplified},
        {CommLanguage::TraditionalChinese, "序列埠:『COM3』- ", &ReasonRow::traditional},
    };
    for (const auto& lang : languages) {
        for (const ReasonRow& row : kReasonRows) {
            const std::string reason = row.*lang.reason;
            // Code 1 alone has no prefix; English code 4, for one, expects the prefix and then
            // "Cannot open COM port".
            const std::string expected = row.code == 1 ? reason : lang.prefix + reason;
            const EComm32Error error(row.code, "COM3", lang.language);
            EXPECT_EQ(error.what(), expected) << "code " << row.code;
            EXPECT_EQ(error.ErrorCode(), row.code);
            EXPECT_EQ(error.portName(), "COM3");
        }
    }
}

} // namespace
