#pragma once

#include <string_view>

// The language of the serial component's own texts: its error messages and its settings dialog.
enum class CommLanguage { English, SimplifiedChinese, TraditionalChinese };

// Chinese of the PRC or Singapore gives Simplified Chinese, of Taiwan or Hong Kong Traditional
// Chinese; every other locale name (C, POSIX, empty, "zh" alone...) gives English. The name may
// carry a code set and a modifier, as in "zh_CN.UTF-8@pinyin".
CommLanguage commLanguageForLocale(std::string_view localeName);

// The language of the user's locale: the first non-empty one of LC_ALL, LC_MESSAGES and LANG.
CommLanguage systemCommLanguage();
