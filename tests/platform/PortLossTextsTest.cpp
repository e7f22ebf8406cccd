#include "PortLossTexts.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Every notice in every language, with the port's prefix of the component's error texts and the
// device path in its place.
TEST(PortLossTexts, EveryNoticeInEveryLanguage) {
    const struct {
        PortLossNotice notice;
        CommLanguage language;
        const char* text;
    } rows[] = {
        {PortLossNotice::Lost, CommLanguage::English,
         "Serial port: \"COM3\" - The device /dev/ttyUSB0 went away"},
        {PortLossNotice::Lost, CommLanguage::SimplifiedChinese,
         "串行口:“COM3”- 设备 /dev/ttyUSB0 已断开"},
        {PortLossNotice::Lost, CommLanguage::TraditionalChinese,
         "序列埠:『COM3』- 裝置 /dev/ttyUSB0 已斷開"},
        {PortLossNotice::LostAwaited, CommLanguage::English,
         "Serial port: \"COM3\" - The device /dev/ttyUSB0 went away; the port opens again when "
         "it is back"},
        {PortLossNotice::LostAwaited, CommLanguage::SimplifiedChinese,
         "串行口:“COM3”- 设备 /dev/ttyUSB0 已断开，重新接入后将自动打开"},
        {PortLossNotice::LostAwaited, CommLanguage::TraditionalChinese,
         "序列埠:『COM3』- 裝置 /dev/ttyUSB0 已斷開，重新接入後將自動打開"},
        {PortLossNotice::Back, CommLanguage::English,
         "Serial port: \"COM3\" - The device /dev/ttyUSB0 is back; the port is open again"},
        {PortLossNotice::Back, CommLanguage::SimplifiedChinese,
         "串行口:“COM3”- 设备 /dev/ttyUSB0 已重新接入，串行口已重新打开"},
        {PortLossNotice::Back, CommLanguage::TraditionalChinese,
         "序列埠:『COM3』- 裝置 /dev/ttyUSB0 已重新接入，序列埠已重新打開"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(portLossText(row.notice, "COM3", "/dev/ttyUSB0", row.language), row.text);
}

// A path that looks like a format is put in as it stands.
TEST(PortLossTexts, ThePathIsTakenAsItStands) {
    EXPECT_EQ(portLossText(PortLossNotice::Lost, "/dev/%s", "/dev/%s", CommLanguage::English),
              "Serial port: \"/dev/%s\" - The device /dev/%s went away");
}

} // namespace
