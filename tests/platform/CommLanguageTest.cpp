/*
 * Checks how the language of the port messages is chosen from locale names. Names starting zh_CN
 * or zh_SG give Simplified Chinese, zh_TW or zh_HK give Traditional Chinese, and anything else
 * gives English. The process's language comes from the first non-empty one of LC_ALL, LC_MESSAGES
 * and LANG. A fixture saves and restores those three variables, and the last check shows that the
 * chosen language reaches the text of EComm32Error.
 */
#include "CommLanguage.h"

#include "EComm32Error.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Only the part before '.' or '@' counts, and the region must follow "zh_" exactly; so "zh" alone
// and "zh_CNX" fall back to English, as do C, POSIX and the empty name.
TEST(CommLanguage, FollowsLocaleName) {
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
    // Listed in order of precedence, and indexed in step with saved_ and with the values in set.
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Puts back each saved value, or unsets the variable if it was unset when the test began.
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            if (saved_[i])
                ::setenv(kVariables[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kVariables[i]);
        }
    }
    // A null pointer unsets the variable, while an empty string sets it to empty, which the lookup
    // skips like an unset one.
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
        // In the second row LC_ALL is empty, so LC_MESSAGES (zh_CN) decides over LANG (zh_TW); in
        // the fourth row "C" is non-empty, so it wins and gives English.
        EXPECT_EQ(systemCommLanguage(), row.language);
    }
    set(nullptr, nullptr, "zh_CN.UTF-8");
    // With LANG alone set to zh_CN, error code 4 for COM3 must produce this exact Chinese text.
    EXPECT_STREQ(EComm32Error(4, "COM3").what(), "串行口:“COM3”- 不能打开串行口");
}

} // namespace
