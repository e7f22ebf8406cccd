/*
 * Builds the captions and messages of the serial settings dialog for one language. The braces fill
 * CommSettingsTexts by position, in the order of its fields: twelve captions, then the parity and
 * flow-control name lists, then the two message patterns. Simplified and Traditional Chinese
 * return their own sets. English, and any value the switch has no case for, get the English set
 * after the switch.
 */
#include "CommSettingsTexts.h"

// Every field is a QString or QStringList, so a string in the wrong place still compiles and only
// shows up as a wrong caption. The order of each set must follow the struct exactly.
CommSettingsTexts CommSettingsTexts::forLanguage(CommLanguage language) {
    switch (language) {
    case CommLanguage::SimplifiedChinese:
        // The name lists keep the header's order in every language, five parity names and four
        // flow-control names. An index picked in one language therefore means the same setting in
        // another.
        return {
            QStringLiteral("串行口设置"),
            QStringLiteral("串行口"),
            QStringLiteral("波特率"),
            QStringLiteral("校验"),
            QStringLiteral("数据位"),
            QStringLiteral("停止位"),
            QStringLiteral("流控制"),
            QStringLiteral("自动应答"),
            QStringLiteral("输入缓存"),
            QStringLiteral("输出缓存"),
            QStringLiteral("确定"),
            QStringLiteral("取消"),
            {QStringLiteral("无"), QStringLiteral("奇校验"), QStringLiteral("偶校验"),
             QStringLiteral("标记"), QStringLiteral("空格")},
            {QStringLiteral("无"), QStringLiteral("RTS/CTS"), QStringLiteral("Xon/Xoff"),
             QStringLiteral("RTS/CTS 和 Xon/Xoff")},
            QStringLiteral("“%1”的值无效"),
            QStringLiteral("允许的范围：%1 至 %2"),
        };
    case CommLanguage::TraditionalChinese:
        return {
            QStringLiteral("序列埠設定"),
            QStringLiteral("序列埠"),
            QStringLiteral("鮑率"),
            QStringLiteral("同位檢查"),
            QStringLiteral("資料位元"),
            QStringLiteral("停止位元"),
            QStringLiteral("流量控制"),
            QStringLiteral("自動應答"),
            QStringLiteral("輸入緩存"),
            QStringLiteral("輸出緩存"),
            QStringLiteral("確定"),
            QStringLiteral("取消"),
            {QStringLiteral("無"), QStringLiteral("奇同位"), QStringLiteral("偶同位"),
             QStringLiteral("標記"), QStringLiteral("空白")},
            {QStringLiteral("無"), QStringLiteral("RTS/CTS"), QStringLiteral("Xon/Xoff"),
             QStringLiteral("RTS/CTS 和 Xon/Xoff")},
            QStringLiteral("「%1」的值無效"),
            QStringLiteral("允許的範圍：%1 至 %2"),
        };
    // English breaks out instead of returning, so the one return below also serves any value the
    // switch does not list.
    case CommLanguage::English:
        break;
    }
    // The placeholders are left for QString::arg. For example, allowedRange.arg(300).arg(921600)
    // gives "Allowed: 300 to 921600", and invalidValue takes the field's caption.
    return {
        QStringLiteral("Serial port settings"),
        QStringLiteral("Port"),
        QStringLiteral("Baud rate"),
        QStringLiteral("Parity"),
        QStringLiteral("Data bits"),
        QStringLiteral("Stop bits"),
        QStringLiteral("Flow control"),
        QStringLiteral("Auto answer (rings)"),
        QStringLiteral("Input buffer (bytes)"),
        QStringLiteral("Output buffer (bytes)"),
        QStringLiteral("OK"),
        QStringLiteral("Cancel"),
        {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
         QStringLiteral("Mark"), QStringLiteral("Space")},
        {QStringLiteral("None"), QStringLiteral("RTS/CTS"), QStringLiteral("Xon/Xoff"),
         QStringLiteral("RTS/CTS and Xon/Xoff")},
        QStringLiteral("The value of \"%1\" is not valid."),
        QStringLiteral("Allowed: %1 to %2"),
    };
}
