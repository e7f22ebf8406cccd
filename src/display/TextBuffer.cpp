#include "TextBuffer.h"

#include <algorithm>

void copyTextMessage(const QByteArray& textMessage, TextBuffer& textBuffer, int32_t& textLength) {
    const auto length = std::min<qsizetype>(textMessage.size(), kTextBufferSize - 1);
    textLength = static_cast<int32_t>(length);
    if (length == 0) {
        return;
    }
    std::copy_n(textMessage.constData(), length, textBuffer.begin());
    textBuffer[length] = 0;
}
