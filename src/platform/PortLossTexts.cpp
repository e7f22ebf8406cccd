/*
 * Builds the text about a device that went away or came back. It picks the notice's pattern in the
 * requested language, puts the device path in place of its %s, and prepends the port prefix that
 * EComm32Error uses. The overload without a language asks systemCommLanguage().
 */
#include "PortLossTexts.h"

#include "EComm32Error.h"

namespace {

struct NoticeTexts {
    std::string_view english;
    std::string_view simplified;
    std::string_view traditional;
};

// "%s" stands for the device path.
NoticeTexts noticeTexts(PortLossNotice notice) {
    // Lost, and any value not listed, fall through to the plain "went away" text.
    switch (notice) {
    case PortLossNotice::LostAwaited:
        return {"The device %s went away; the port opens again when it is back",
                "设备 %s 已断开，重新接入后将自动打开", "裝置 %s 已斷開，重新接入後將自動打開"};
    case PortLossNotice::Back:
        return {"The device %s is back; the port is open again",
                "设备 %s 已重新接入，串行口已重新打开", "裝置 %s 已重新接入，序列埠已重新打開"};
    case PortLossNotice::Lost:
        break;
    }
    return {"The device %s went away", "设备 %s 已断开", "裝置 %s 已斷開"};
}

std::string_view inLanguage(const NoticeTexts& texts, CommLanguage language) {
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

} // namespace

std::string portLossText(PortLossNotice notice, std::string_view portName,
                         std::string_view devicePath, CommLanguage language) {
    std::string reason(inLanguage(noticeTexts(notice), language));
    // Each pattern holds exactly one %s, and only the first is replaced. For example,
    // "/dev/ttyUSB0" gives "The device /dev/ttyUSB0 went away". A "%s" inside the path itself
    // stays as it is.
    reason.replace(reason.find("%s"), 2, devicePath);
    return EComm32Error::prefixText(portName, language) + reason;
}

std::string portLossText(PortLossNotice notice, std::string_view portName,
                         std::string_view devicePath) {
    return portLossText(notice, portName, devicePath, systemCommLanguage());
}
