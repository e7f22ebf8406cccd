/*
 * Checks the localized texts and port names: what EComm32Error says for each code in each
 * CommLanguage, how commLanguageForLocale reads a locale name, how systemCommLanguage chooses
 * among the locale variables, and how commPortDevicePath turns a port name into a device path. The
 * environment tests run in fixtures that save the variables they touch in SetUp and put them back
 * in TearDown, so a test may set and unset them freely and still leave the process as it found it.
 */
#include "CommLanguage.h"
#include "CommPortName.h"
#include "EComm32Error.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// One error code with its reason in the three languages; each language picks its column through a
// pointer to member, so one loop covers all three.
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

// Crosses every language with every row: the text is the language's port prefix followed by the
// reason, except for code 1, whose text is the bare reason. English code 4 expects the prefix and
// then "Cannot open COM port"; codes 0, 15 and -1 still get the prefix, with the unknown-error
// reason, and each code and the port name come back unchanged.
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
            const std::string expected = row.code == 1 ? reason : lang.prefix + reason;
            const EComm32Error error(row.code, "COM3", lang.language);
            EXPECT_EQ(error.what(), expected) << "code " << row.code;
            EXPECT_EQ(error.ErrorCode(), row.code);
            EXPECT_EQ(error.portName(), "COM3");
        }
    }
}

// Only the territories CN and SG give Simplified Chinese and TW and HK Traditional, whatever
// encoding or modifier follows; a bare "zh", a longer territory such as "zh_CNX", any other
// language, "C", "POSIX" and the empty name all fall back to English.
TEST(EComm32ErrorTest, LanguageFollowsLocaleName) {
    const struct {
        const char* locale;
        CommLanguage language;
    } rows[] = {
        {"zh_CN.UTF-8", CommLanguage::SimplifiedChinese},
        {"zh_CN.GBK", CommLanguage::SimplifiedChinese},
        {"zh_SG", CommLanguage::SimplifiedChinese},
        {"zh_CN@pinyin", CommLanguage::SimplifiedChinese},
        {"zh_TW.UTF-8", CommLanguage::TraditionalChinese},
        {"zh_HK.Big5-HKSCS", CommLanguage::TraditionalChinese},
        {"zh", CommLanguage::English},
        {"zh_CNX", CommLanguage::English},
        {"en_US.UTF-8", CommLanguage::English},
        {"de_DE", CommLanguage::English},
        {"C", CommLanguage::English},
        {"POSIX", CommLanguage::English},
        {"", CommLanguage::English},
    };
    for (const auto& row : rows)
        EXPECT_EQ(commLanguageForLocale(row.locale), row.language) << row.locale;
}

// Restores the locale variables of the process when a test ends.
class LocaleEnvironment : public ::testing::Test {
protected:
    // Listed in order of precedence; saved_ keeps one entry per variable at the same index.
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // A variable that was absent is unset again, not restored as an empty string.
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            if (saved_[i])
                ::setenv(kVariables[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kVariables[i]);
        }
    }
    // A null pointer unsets the variable; any other value, the empty string included, is set,
    // which lets a row tell an empty variable from a missing one.
    static void set(const char* lcAll, const char* lcMessages, const char* lang) {
        const char* values[] = {lcAll, lcMessages, lang};
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            if (values[i])
                ::setenv(kVariables[i], values[i], 1);
            else
                ::unsetenv(kVariables[i]);
        }
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

// The first variable that is set and not empty decides: LC_ALL wins over both others, an empty
// LC_ALL passes the choice to LC_MESSAGES, LANG counts only when the two before it are missing,
// and "C" is not empty, so it gives English even over a Chinese LANG. With none set the language
// is English.
TEST_F(LocaleEnvironment, FirstNonEmptyVariableDecides) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        CommLanguage language;
    } rows[] = {
        {"zh_TW.UTF-8", "zh_CN.UTF-8", "en_US.UTF-8", CommLanguage::TraditionalChinese},
        {"", "zh_CN.UTF-8", "zh_TW.UTF-8", CommLanguage::SimplifiedChinese},
        {nullptr, nullptr, "zh_CN.UTF-8", CommLanguage::SimplifiedChinese},
        {"C", nullptr, "zh_CN.UTF-8", CommLanguage::English},
        {nullptr, nullptr, nullptr, CommLanguage::English},
    };
    for (const auto& row : rows) {
        set(row.lcAll, row.lcMessages, row.lang);
        EXPECT_EQ(systemCommLanguage(), row.language);
    }
    set(nullptr, nullptr, "zh_CN.UTF-8");
    // Without a language argument the error takes the system's language, here Simplified Chinese
    // from LANG.
    EXPECT_STREQ(EComm32Error(4, "COM3").what(), "串行口:“COM3”- 不能打开串行口");
}

// Restores TICKERLUM_COM3 when a test ends.
class PortNameEnvironment : public ::testing::Test {
protected:
    // Saves the COM3 override and then removes it, so each test starts from the built-in mapping.
    void SetUp() override {
        if (const char* value = std::getenv("TICKERLUM_COM3"))
            saved_ = value;
        ::unsetenv("TICKERLUM_COM3");
    }
    void TearDown() override {
        if (saved_)
            ::setenv("TICKERLUM_COM3", saved_->c_str(), 1);
        else
            ::unsetenv("TICKERLUM_COM3");
    }

private:
    std::optional<std::string> saved_;
};

// COM1 to COM256 map to /dev/ttyS with the number less one, so COM3 gives /dev/ttyS2; COM257,
// COM0, a leading zero and a bare COM are plain names under /dev. An absolute path passes as
// written, even through "..", while the empty name and relative names with a slash or ".." give no
// path.
TEST_F(PortNameEnvironment, PortNamesMapOntoDevices) {
    const struct {
        const char* name;
        std::optional<std::string> path;
    } rows[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM3", "/dev/ttyS2"},
        {"COM256", "/dev/ttyS255"},
        {"COM257", "/dev/COM257"}, // not a COM number: an ordinary name under /dev
        {"COM0", "/dev/COM0"},
        {"COM03", "/dev/COM03"},
        {"COM", "/dev/COM"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"/tmp/../dev/ttyS0", "/tmp/../dev/ttyS0"}, // a path is the user's own choice
        {"", std::nullopt},
        {"pts/7", std::nullopt},
        {"..", std::nullopt},
        {"../etc/passwd", std::nullopt},
        {"tty..S0", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(commPortDevicePath(row.name), row.path) << row.name;

    ::setenv("TICKERLUM_COM3", "/dev/ttyUSB0", 1);
    // The override replaces only the port it names; COM4 keeps its default device.
    EXPECT_EQ(commPortDevicePath("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(commPortDevicePath("COM4"), "/dev/ttyS3");
    ::setenv("TICKERLUM_COM3", "", 1);
    // An empty override counts as none.
    EXPECT_EQ(commPortDevicePath("COM3"), "/dev/ttyS2");
}

} // namespace
