/*
 * Composes the UTF-8 text of EComm32Error. The reason comes from a three-language table looked up
 * by code. Except for the out-of-memory code, a prefix naming the port in the same language comes
 * before it. The constructor without a language asks systemCommLanguage() and delegates to the
 * other, which builds what() once through messageText.
 */
#include "EComm32Error.h"

#include <array>
#include <utility>

namespace {

// String views of literals, so the whole table can be constexpr and needs no allocation.
struct ReasonTexts {
    std::string_view english;
    std::string_view simplified;
    std::string_view traditional;
};

// Index 0 is the text of every code outside the table.
constexpr std::array<ReasonTexts, 15> kReasons{{
    {"Unknown error", "未知错误", "未知錯誤"},
    {"Out of memory", "内存不够", "記憶體不夠"},
    {"Cannot initialize read buffer", "不能初始化读缓存", "不能初始化讀緩存"},
    {"Cannot initialize write buffer", "不能初始化写缓存", "不能初始化寫緩存"},
    {"Cannot open COM port", "不能打开串行口", "不能打開序列埠"},
    {"Cannot set comm-mask", "不能设置串行口事件MASK", "不能設置序列埠事件MASK"},
    {"Cannot set COM port buffer size", "不能设置串行口缓存", "不能設置序列埠緩存"},
    {"Cannot read COM port parameters", "不能得到串行口参数", "不能得到序列埠參數"},
    {"Cannot set COM port parameters", "不能设置串行口参数", "不能設置序列埠參數"},
    {"Cannot create COM port asynchronize read event", "不能创建串行口异步读事件",
     "不能創建序列埠非同步讀事件"},
    {"Cannot create COM port asynchronize write event", "不能创建串行口异步写事件",
     "不能創建序列埠非同步寫事件"},
    {"Cannot create COM port read thread", "不能创建串行口读线程", "不能創建序列埠讀執行緒"},
    {"Cannot create COM port write thread", "不能创建串行口写线程", "不能創建序列埠寫執行緒"},
    {"Cannot close COM port read thread", "不能关闭串行口读线程", "不能關閉序列埠讀執行緒"},
    {"Cannot close COM port write thread", "不能关闭串行口写线程", "不能關閉序列埠寫執行緒"},
}};

} // namespace

EComm32Error::EComm32Error(int code, std::string portName)
    : EComm32Error(code, std::move(portName), systemCommLanguage()) {}

// The base is initialized before the members, so messageText still reads portName before it is
// moved into portName_.
EComm32Error::EComm32Error(int code, std::string portName, CommLanguage language)
    : std::runtime_error(messageText(code, portName, language)), code_(code),
      portName_(std::move(portName)) {}

std::string_view EComm32Error::reasonText(int code, CommLanguage language) {
    // Codes 0, negatives and 15 upward all fall back to index 0. For example, code 4 reads "Cannot
    // open COM port" and code 99 reads "Unknown error".
    const bool known = code >= 1 && code < static_cast<int>(kReasons.size());
    const ReasonTexts& texts = kReasons[known ? code : 0];
    switch (language) {
    case CommLanguage::SimplifiedChinese:
        return texts.simplified;
    case CommLanguage::TraditionalChinese:
        return texts.traditional;
    case CommLanguage::English:
        break;
    }
    return texts.english;
}

// Each language has its own quotation marks. For example, English with "COM3" gives: Serial port:
// "COM3" -
std::string EComm32Error::prefixText(std::string_view portName, CommLanguage language) {
    const std::string name(portName);
    switch (language) {
    case CommLanguage::SimplifiedChinese:
        return "串行口:“" + name + "”- ";
    case CommLanguage::TraditionalChinese:
        return "序列埠:『" + name + "』- ";
    case CommLanguage::English:
        break;
    }
    return "Serial port: \"" + name + "\" - ";
}

std::string EComm32Error::messageText(int code, std::string_view portName, CommLanguage language) {
    std::string reason(reasonText(code, language));
    // An out-of-memory error carries the reason alone, with no port prefix.
    if (code == OutOfMemory)
        return reason;
    return prefixText(portName, language) + reason;
}
