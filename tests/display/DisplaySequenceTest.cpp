/*
 * Tests the sequence that sends the text, the top band and the bottom band one after another.
 * startSequence resets sendStep and ackReceived, and each stepper tick calls stepSequence, which
 * returns the next action from those two values. sequenceMessage picks that action's bytes,
 * clamped to their buffers. Each poll tick calls drainReceived, which reads packages through a
 * callback, logs each one as a hex line and sets ackReceived. Window holds this shared state and
 * queues fake received packages.
 */
#include "DisplaySequence.h"

#include "TextBuffer.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The window's part of the sequence: its shared state, the two timer ticks as thin callers, a
// channel that records writes and hands out queued answers the way ReadPackage does.
struct Window {
    TextBuffer textBuffer{};
    int32_t textLength = 0;
    BandBuffer topBand{};
    int32_t topBandLength = 0;
    BandBuffer bottomBand{};
    int32_t bottomBandLength = 0;
    int32_t sendStep = 0;
    bool ackReceived = false;
    bool stepperRunning = false;

    std::vector<Bytes> written;
    std::deque<Bytes> received;
    QStringList memo;

    // The bands get different last bytes, so a written top band and bottom band cannot be mistaken
    // for each other. The bottom band's number goes at byte 1.
    Window() {
        topBand[86 - 1] = 0x11;
        topBandLength = 86;
        bottomBand[1] = 0x01;
        bottomBand[86 - 1] = 0x22;
        bottomBandLength = 86;
    }

    // Copies the text into the buffer, then restarts the sequence. Calling it mid-sequence begins
    // again at the text message.
    void show(const QByteArray& textMessage) {
        copyTextMessage(textMessage, {textBuffer, textLength});
        startSequence(sendStep, ackReceived);
        stepperRunning = true;
    }
    // Each tick must come while the stepper runs. A Stop stops it, and an action whose message is
    // empty records no write.
    SequenceAction stepperTick() {
        EXPECT_TRUE(stepperRunning);
        const SequenceAction action = stepSequence(sendStep, ackReceived);
        if (action == SequenceAction::Stop) {
            stepperRunning = false;
        }
        const auto message = sequenceMessage(action, messages(textLength, topBandLength));
        if (!message.empty()) { // WritePackage of 0 bytes writes nothing
            written.emplace_back(message.begin(), message.end());
        }
        return action;
    }
    // The window's three messages, with the given text and upper band lengths.
    SequenceMessages messages(int32_t& text, int32_t& top) {
        return {{textBuffer, text}, {topBand, top}, {bottomBand, bottomBandLength}};
    }
    int pollTick() {
        // Hands out one queued package per call, cut to the caller's size, and returns 0 when the
        // queue is empty. A queued empty package also returns 0, which is how the empty-package
        // test ends a drain early.
        auto read = [this](void* buffer, int32_t size) -> int32_t {
            if (received.empty()) {
                return 0;
            }
            const Bytes package = received.front();
            received.pop_front();
            const auto n = std::min<int32_t>(size, static_cast<int32_t>(package.size()));
            std::copy_n(package.begin(), n, static_cast<uint8_t*>(buffer));
            return n;
        };
        return drainReceived(
            read, [this](const QString& line) { memo << line; }, ackReceived);
    }
    // 06 is the byte the simulated device answers with.
    void answer(Bytes bytes = {0x06}) { received.push_back(std::move(bytes)); }

    Bytes text() const { return Bytes(textBuffer.begin(), textBuffer.begin() + textLength); }
    // The bands are always compared at their full 86 bytes.
    Bytes top() const { return Bytes(topBand.begin(), topBand.begin() + 86); }
    Bytes bottom() const { return Bytes(bottomBand.begin(), bottomBand.begin() + 86); }
};

const QByteArray kRotationText = "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#";

} // namespace

// Each answer releases the next message. After the bottom band, the next tick stops without
// waiting, and ackReceived is left false.
TEST(DisplaySequence, ImmediateAnswersWriteThreeMessagesThenStop) {
    Window w;
    w.show(kRotationText);
    ASSERT_EQ(w.textLength, 40);

    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteText);
    w.answer();
    w.pollTick();
    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteTopBand);
    w.answer();
    w.pollTick();
    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteBottomBand);
    // The stop does not wait for an answer to the last message.
    EXPECT_EQ(w.stepperTick(), SequenceAction::Stop);
    EXPECT_FALSE(w.stepperRunning);
    EXPECT_FALSE(w.ackReceived);
    EXPECT_EQ(w.written, (std::vector<Bytes>{w.text(), w.top(), w.bottom()}));
    EXPECT_EQ(w.memo, (QStringList{"06", "06"}));
}

// With nothing received, every tick returns Wait and writes nothing. Any non-empty package then
// counts as the answer, whatever its bytes.
TEST(DisplaySequence, WaitsWithoutAnAnswerAndAnyPackageReleasesTheNext) {
    Window w;
    w.show(kRotationText);
    w.stepperTick();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.stepperTick(), SequenceAction::Wait);
        EXPECT_EQ(w.pollTick(), 0);
    }
    EXPECT_EQ(w.written.size(), 1u);

    // Unsolicited, and not what an answer looks like: still an answer.
    w.answer({0x4F, 0xA0, 0x00});
    w.pollTick();
    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteTopBand);
    EXPECT_EQ(w.memo, QStringList{"4F A0 00"});
}

// Two packages give two log lines but set only one flag, so one message is released and the next
// tick waits again.
TEST(DisplaySequence, TwoAnswersInOnePollLogTwoLinesAndReleaseOneMessage) {
    Window w;
    w.show(kRotationText);
    w.stepperTick();
    w.answer({0x06});
    w.answer({0x15, 0x0A});
    EXPECT_EQ(w.pollTick(), 2);
    EXPECT_EQ(w.memo, (QStringList{"06", "15 0A"}));
    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteTopBand);
    EXPECT_EQ(w.stepperTick(), SequenceAction::Wait);
}

// The read returning 0 for the empty package ends the drain before the 06 behind it, which stays
// queued for the next poll.
TEST(DisplaySequence, EmptyPackageEndsTheDrainWithoutLineOrAnswer) {
    Window w;
    w.show(kRotationText);
    w.stepperTick();
    w.answer({});
    w.answer({0x06});
    EXPECT_EQ(w.pollTick(), 0);
    EXPECT_FALSE(w.ackReceived);
    EXPECT_TRUE(w.memo.isEmpty());
    EXPECT_EQ(w.stepperTick(), SequenceAction::Wait);

    // The package behind it comes at the next poll.
    EXPECT_EQ(w.pollTick(), 1);
    EXPECT_EQ(w.memo, QStringList{"06"});
    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteTopBand);
}

TEST(DisplaySequence, ShowInTheMiddleRestartsAtTheTextMessage) {
    Window w;
    w.show(kRotationText);
    w.stepperTick();
    w.answer();
    w.pollTick();
    w.stepperTick(); // upper band in flight, no answer yet
    w.show("13#2.180#2.170#-0.45%#");
    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteText);
    EXPECT_EQ(w.written.back(), Bytes(w.text()));
    // The new text "13#2.180#2.170#-0.45%#" is 22 bytes long.
    EXPECT_EQ(w.text().size(), 22u);
    EXPECT_EQ(w.stepperTick(), SequenceAction::Wait);
}

// With no text, WriteText has zero bytes and nothing is written. The step still moves on to 2, and
// the top band waits for an answer as usual.
TEST(DisplaySequence, EmptyTextWritesNothingButCountsAsDone) {
    Window w;
    w.show(QByteArray());
    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteText);
    EXPECT_TRUE(w.written.empty());
    EXPECT_EQ(w.sendStep, 2);
    EXPECT_EQ(w.stepperTick(), SequenceAction::Wait);
    w.answer();
    w.pollTick();
    EXPECT_EQ(w.stepperTick(), SequenceAction::WriteTopBand);
    EXPECT_EQ(w.written, std::vector<Bytes>{w.top()});
}

// At sendStep 0, a tick returns Stop and clears ackReceived, so a late answer neither writes
// anything nor carries over into a later sequence.
TEST(DisplaySequence, AnswerAfterTheStopIsHarmless) {
    Window w;
    w.sendStep = 0;
    w.answer();
    w.pollTick();
    EXPECT_TRUE(w.ackReceived);
    w.stepperRunning = true;
    EXPECT_EQ(w.stepperTick(), SequenceAction::Stop);
    EXPECT_FALSE(w.ackReceived);
    EXPECT_TRUE(w.written.empty());
}

// A text length of 1000 is clamped to the text buffer's 60 bytes, and a negative band length gives
// no bytes. A Wait has no message at all.
TEST(DisplaySequence, MessageLengthsAreClampedToTheirBuffers) {
    Window w;
    int32_t text = 1000, top = 86;
    EXPECT_EQ(sequenceMessage(SequenceAction::WriteText, w.messages(text, top)).size(), 60u);
    text = 0;
    top = -5;
    EXPECT_EQ(sequenceMessage(SequenceAction::WriteTopBand, w.messages(text, top)).size(), 0u);
    text = 10;
    top = 86;
    EXPECT_TRUE(sequenceMessage(SequenceAction::Wait, w.messages(text, top)).empty());
}

// Byte i is i × 7, wrapping at 256. A package of the full receive buffer is logged whole: 4096
// bytes as two hex digits each with 4095 single spaces between them, 4096 × 3 − 1 characters in
// upper case.
TEST(DisplaySequence, FullPackageIsLoggedWhole) {
    Window w;
    Bytes package(kReceiveBufferSize);
    for (size_t i = 0; i < package.size(); ++i) {
        package[i] = static_cast<uint8_t>(i * 7);
    }
    w.answer(package);
    ASSERT_EQ(w.pollTick(), 1);
    const QString line = w.memo.front();
    ASSERT_EQ(line.size(), 4096 * 3 - 1);
    EXPECT_EQ(QByteArray::fromHex(line.toLatin1()),
              QByteArray(reinterpret_cast<const char*>(package.data()), 4096));
    EXPECT_FALSE(line.startsWith(' ') || line.endsWith(' '));
    EXPECT_EQ(line.count(' '), 4095);
    EXPECT_EQ(line, line.toUpper());
}
