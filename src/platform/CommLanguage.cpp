/*
 * Maps a locale name to the serial component's text language by its language_territory part, and
 * takes that name from the environment.
 */
#include "CommLanguage.h"

#include <cstdlib>

CommLanguage commLanguageForLocale(std::string_view localeName) {
    // Cuts off any code set or modifier: "zh_CN.UTF-8@pinyin" becomes "zh_CN"; a name with neither
    // is kept whole.
    const std::string_view territory = localeName.substr(0, localeName.find_first_of(".@"));
    if (territory == "zh_CN" || territory == "zh_SG")
        return CommLanguage::SimplifiedChinese;
    if (territory == "zh_TW" || territory == "zh_HK")
        return CommLanguage::TraditionalChinese;
    return CommLanguage::English;
}

CommLanguage systemCommLanguage() {
    // The order in which the C library itself decides the language of messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return commLanguageForLocale(value);
    }
    return CommLanguage::English;
}
