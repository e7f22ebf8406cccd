#include "LogLine.h"

QString hexLogLine(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        return {};
    }
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // Filled in place: a whole received package is logged on the GUI thread.
    QString line(static_cast<qsizetype>(bytes.size() * 3 - 1), QChar(u' '));
    QChar* out = line.data();
    for (const uint8_t byte : bytes) {
        out[0] = QChar(kDigits[byte >> 4]);
        out[1] = QChar(kDigits[byte & 0x0F]);
        out += 3;
    }
    return line;
}
