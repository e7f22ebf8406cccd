/*
 * Copies a byte message into a fixed-size text buffer; clamping to kTextBufferSize - 1 keeps index
 * length, where the zero goes, inside the buffer.
 */
#include "TextBuffer.h"

#include <algorithm>

void copyTextMessage(const QByteArray& textMessage, TextMessage text) {
    const auto length = std::min<qsizetype>(textMessage.size(), kTextBufferSize - 1);
    text.length = static_cast<int32_t>(length);
    if (length == 0) {
        return;
    }
    std::copy_n(textMessage.constData(), length, text.bytes.begin());
    text.bytes[length] = 0;
}
