// The emulated board keeps the real board's time: the line's bytes at 9600 baud, the I2C bus at
// its 400 kHz, and it notices a watchdog reset. Driven directly, as fast as it goes.

#include "EmulatedBoard.h"

#include "BoardOnLineTest.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMs = EmulatedBoard::kCyclesPerMs;
// 9600 8N1 on the program's side: ten bits of 1/9600 s.
constexpr uint64_t kLineByteCycles = 16667;

EmulatedBoard::Options options() {
    EmulatedBoard::Options o;
    o.firmware = firmwarePath(64);
    return o;
}

std::vector<LineByte> direction(const EmulatedBoard& board, LineByte::Direction d) {
    std::vector<LineByte> bytes;
    for (const LineByte& byte : board.lineLog())
        if (byte.direction == d)
            bytes.push_back(byte);
    return bytes;
}

// Up, with its start picture shown and its boot package out.
void powerUp(EmulatedBoard& board) {
    board.runUntil(500 * kMs);
    board.takeTransmitted(true);
    ASSERT_EQ(board.boots().size(), 1u);
}

TEST(EmulatedBoard, BytesEnterOneLineByteTimeApartAndLeaveAtTheUartsOwnRate) {
    EmulatedBoard board(options());
    ASSERT_NO_FATAL_FAILURE(powerUp(board));
    const std::vector<uint8_t> frame = lineFrame(bandMessage(0, [](int x) { return x; }));
    board.receive(frame, kLineByteCycles);
    board.runUntil(board.cycle() + 300 * kMs);
    board.takeTransmitted(true);

    const std::vector<LineByte> in = direction(board, LineByte::Direction::ToBoard);
    ASSERT_EQ(in.size(), frame.size());
    for (size_t i = 1; i < in.size(); ++i) {
        // The firmware's receive interrupt takes each byte within a microsecond of the next.
        EXPECT_GE(in[i].uartCycle - in[i - 1].uartCycle, kLineByteCycles) << i;
        EXPECT_LE(in[i].uartCycle - in[i - 1].uartCycle, kLineByteCycles + 16) << i;
    }
    // UBRR0 207 with U2X0: 16 cycles a bit, 208 x 8 x 10 a byte: 9615 baud.
    EXPECT_EQ(board.uartByteCycles(), 16640u);
    const std::vector<LineByte> out = direction(board, LineByte::Direction::FromBoard);
    ASSERT_EQ(out.size(), 7u + 3u); // the boot package's frame, then DB 06 DE
    // simavr's transmitter takes the next byte only once the last has gone (a real one holds
    // it in UDR0 meanwhile), so the interrupt that writes it adds a few cycles.
    for (size_t i = 8; i < out.size(); ++i) {
        EXPECT_GE(out[i].hostCycle - out[i - 1].hostCycle, 16640u) << i;
        EXPECT_LE(out[i].hostCycle - out[i - 1].hostCycle, 16640u + 64) << i;
    }
    EXPECT_EQ(out[7].hostCycle - out[7].uartCycle, 16640u) << "a byte's ten bits";
}

TEST(EmulatedBoard, TheI2cBusTakesNineClocksAByteAt400Kilohertz) {
    EmulatedBoard board(options());
    ASSERT_NO_FATAL_FAILURE(powerUp(board));
    EXPECT_EQ(board.bus().clockCycles(), 40u) << "TWBR 12: 16 MHz / 400 kHz";
    const uint64_t bytesBefore = board.bus().bytes() + board.bus().transactions();
    board.receive(lineFrame(bandMessage(1, [](int) { return 0xFF; })), kLineByteCycles);
    board.runUntil(board.cycle() + 300 * kMs);
    board.takeTransmitted(true);
    const uint64_t busBytes = board.bus().bytes() + board.bus().transactions() - bytesBefore;
    EXPECT_GE(busBytes, 84u + 8u) << "the band's columns, its window, addresses, control bytes";

    const LineByte tail = direction(board, LineByte::Direction::ToBoard).back();
    const LineByte answer = direction(board, LineByte::Direction::FromBoard).at(7);
    EXPECT_GE(answer.uartCycle - tail.uartCycle, busBytes * 9 * 40)
        << "the answer cannot leave before the panel has all of the band";
}

TEST(EmulatedBoard, AFirmwareThatHangsIsResetByItsWatchdogAndTheBoardSaysSo) {
    EmulatedBoard board(options());
    ASSERT_NO_FATAL_FAILURE(powerUp(board));
    ASSERT_TRUE(board.jumpTo("_exit")) << "avr-libc's end: interrupts off, a loop forever";
    board.runUntil(board.cycle() + 2500 * kMs);
    board.takeTransmitted(true);
    EXPECT_EQ(board.watchdogResets(), 1);
    EXPECT_EQ(board.pinResets(), 0);
    ASSERT_EQ(board.boots().size(), 2u);
    EXPECT_TRUE(board.boots()[1].watchdog());
    EXPECT_EQ(board.state(), Atmega328Core::State::Running);
}

} // namespace
