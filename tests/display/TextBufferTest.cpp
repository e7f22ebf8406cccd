/*
 * Tests copyTextMessage, which copies a message into a TextBuffer, appends one zero byte and
 * reports the copied length, cuts at 59 bytes, and writes nothing for an empty message.
 */
#include "TextBuffer.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The text buffer with guard bytes right behind it, so a write past it shows.
struct Text {
    TextBuffer buffer{};
    std::array<uint8_t, 64> guard{};
    // Starts at -1 so a copy that never sets the length is caught.
    int32_t length = -1;

    Text() {
        buffer.fill(0xEE);
        guard.fill(0xA5);
    }
    void copy(const QByteArray& message) { copyTextMessage(message, {buffer, length}); }
    QByteArray bytes(int count) const {
        return QByteArray(reinterpret_cast<const char*>(buffer.data()), count);
    }
    bool guardIntact() const {
        return std::all_of(guard.begin(), guard.end(), [](uint8_t b) { return b == 0xA5; });
    }
};

} // namespace

TEST(TextBuffer, CopiesTheMessageAndAClosingZero) {
    for (const int size : {1, 40, 59}) {
        SCOPED_TRACE(size);
        // Pads the start of a quote message with x up to the size, cutting it when shorter: size 1
        // gives "1", size 40 gives "13#" and 37 x.
        const QByteArray message = QByteArray("13#").leftJustified(size, 'x', true);
        Text text;
        text.copy(message);
        EXPECT_EQ(text.length, size);
        EXPECT_EQ(text.bytes(size), message);
        EXPECT_EQ(text.buffer[size], 0);
        // The byte after the zero is checked only when it still lies inside the buffer.
        if (size + 1 < kTextBufferSize) {
            EXPECT_EQ(text.buffer[size + 1], 0xEE) << "only the message and one zero are written";
        }
    }
}

TEST(TextBuffer, CutsLongMessagesTo59BytesAndStaysInside) {
    for (const int size : {60, 61, 500}) {
        SCOPED_TRACE(size);
        QByteArray message(size, 'y');
        Text text;
        text.copy(message);
        EXPECT_EQ(text.length, 59);
        EXPECT_EQ(text.bytes(59), message.left(59));
        EXPECT_EQ(text.buffer[59], 0);
        EXPECT_TRUE(text.guardIntact());
    }
}

TEST(TextBuffer, EmptyMessageKeepsTheOldBytesWithLengthZero) {
    Text text;
    text.copy("13#2.180#2.170#-0.45%#");
    const TextBuffer before = text.buffer;
    text.copy(QByteArray());
    EXPECT_EQ(text.length, 0);
    EXPECT_EQ(text.buffer, before);
}
