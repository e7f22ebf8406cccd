// tickerlum-board-latency: how long the firmware takes from a band frame's tail byte to its
// answer, in emulated cycles, over a scripted set of frames with the worst content there is:
// every column byte escaped, the first band after the start picture (which wipes the panel
// first), bands back to back as "COM" sends them. The board runs as fast as the host lets it;
// every time is the emulated board's own, the same on every run. Exits 1 when the longest band
// takes more than the budget.

#include "DisplayProtocol.h"
#include "EmulatedBoard.h"
#include "FrameEncoder.h"
#include "ProgramCommandLine.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// 50 ms: the ring the firmware receives into while it draws must not fill meanwhile, even when
// the next frame follows at once ("COM" sends both bands back to back): 50 ms bring 48 bytes at
// 9600 baud, well under the 128 the ring holds. And it is half the program's 100 ms receive
// poll, so an answer is usually read by the first poll after the frame, and the display
// sequence's three messages stay far inside a five-second rotation tick.
constexpr uint64_t kDefaultBudgetCycles = 50 * EmulatedBoard::kCyclesPerMs;
// The line at the program's default: 9600 8N1.
constexpr uint64_t kLineByteCycles = (Atmega328Core::kFrequency * 10 + 4800) / 9600;
constexpr uint64_t kAnswerTimeout = 2000 * EmulatedBoard::kCyclesPerMs;

struct Message {
    std::string what;
    Bytes payload;
    bool band;
    bool followsAtOnce; // sent right behind the previous frame, without waiting for its answer
};

Bytes band(uint8_t number, const std::function<uint8_t(int)>& column) {
    Bytes payload{0x00, number};
    for (int x = 0; x < kDisplayColumns; ++x)
        payload.push_back(column(x));
    return payload;
}

Bytes text(const std::string& message) {
    return Bytes(message.begin(), message.end());
}

std::vector<Message> script() {
    std::mt19937 random(24);
    const auto noise = [&random](int) { return static_cast<uint8_t>(random()); };
    const uint8_t marks[] = {0xDB, 0xDC, 0xDE};
    return {
        {"upper band, the first message after the start picture", band(0, noise), true, false},
        {"lower band, every column 0xDB (escaped)", band(1, [](int) { return 0xDB; }), true, false},
        {"upper band, columns DB DC DE in turn", band(0, [&](int x) { return marks[x % 3]; }), true,
         false},
        {"lower band, all lit", band(1, [](int) { return 0xFF; }), true, false},
        {"upper band, all dark", band(0, [](int) { return 0x00; }), true, false},
        {"text message, labelled", text("13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#"), false, false},
        {"upper band, random", band(0, noise), true, false},
        {"lower band, random", band(1, noise), true, false},
        {"upper band, escaped, then at once:", band(0, [](int) { return 0xDE; }), true, false},
        {"  lower band, escaped, right behind it", band(1, [](int) { return 0xDC; }), true, true},
        {"text message, short", text("13#2.180#2.170#-0.45%#"), false, false},
        {"upper band after a text message", band(0, noise), true, false},
        {"lower band after it", band(1, noise), true, false},
    };
}

Bytes frame(const Bytes& payload) {
    Bytes out(2 * payload.size() + 4);
    out.resize(encodeFrame(kDisplayFrameFormat, payload.data(),
                           static_cast<uint32_t>(payload.size()), out.data()));
    return out;
}

// Runs the board until the firmware has written the first byte of a package after cycle after;
// that byte's cycle, or nothing within the time-out.
std::optional<uint64_t> answerAfter(EmulatedBoard& board, uint64_t after) {
    size_t seen = 0;
    const uint64_t deadline = board.cycle() + kAnswerTimeout;
    while (board.cycle() < deadline) {
        board.runUntil(board.cycle() + EmulatedBoard::kCyclesPerMs);
        board.takeTransmitted(true);
        const std::vector<LineByte>& log = board.lineLog();
        for (; seen < log.size(); ++seen) {
            const LineByte& byte = log[seen];
            if (byte.direction == LineByte::Direction::FromBoard && byte.uartCycle > after &&
                byte.value == kDisplayFrameFormat.FrameHead)
                return byte.uartCycle;
        }
    }
    return std::nullopt;
}

// Runs the board until count more bytes have entered its UART than before; the cycle at which
// the last of them was received whole.
std::optional<uint64_t> tailArrival(EmulatedBoard& board, size_t before, size_t count) {
    const uint64_t deadline = board.cycle() + kAnswerTimeout;
    while (board.cycle() < deadline) {
        size_t entered = 0;
        for (const LineByte& byte : board.lineLog()) {
            if (byte.direction == LineByte::Direction::ToBoard && ++entered == before + count)
                return byte.uartCycle;
        }
        board.runUntil(board.cycle() + EmulatedBoard::kCyclesPerMs);
    }
    return std::nullopt;
}

size_t bytesToBoard(const EmulatedBoard& board) {
    return static_cast<size_t>(
        std::count_if(board.lineLog().begin(), board.lineLog().end(), [](const LineByte& byte) {
            return byte.direction == LineByte::Direction::ToBoard;
        }));
}

double ms(uint64_t cycles) {
    return double(cycles) / EmulatedBoard::kCyclesPerMs;
}

} // namespace

int main(int argc, char** argv) {
    ProgramCommandLine commandLine(
        QStringLiteral("tickerlum-board-latency"),
        QStringLiteral("Runs the display firmware's ELF on the emulated board with a scripted set\n"
                       "of band frames (and two text messages) at 9600 baud, prints the cycles\n"
                       "from each frame's tail byte reaching the UART to the first byte of its\n"
                       "answer, and fails when the longest band takes more than the budget."));
    commandLine.parser().addOptions({
        {QStringLiteral("firmware"), QStringLiteral("The firmware's ELF file."),
         QStringLiteral("ELF")},
        {QStringLiteral("rows"), QStringLiteral("The panel: 64 (default) or 32."),
         QStringLiteral("N"), QStringLiteral("64")},
        {QStringLiteral("budget"),
         QStringLiteral("The longest a band may take, in cycles at 16 MHz (default 800000, "
                        "50 ms)."),
         QStringLiteral("CYCLES"), QString::number(kDefaultBudgetCycles)},
    });
    commandLine.setFailureMeaning(QStringLiteral(
        "a band took longer than the budget, went unanswered, or the firmware cannot be loaded"));
    if (const std::optional<int> exitCode = commandLine.parse(argc, argv))
        return *exitCode;
    const QCommandLineParser& parser = commandLine.parser();
    bool ok = false;
    const int rows = parser.value(QStringLiteral("rows")).toInt(&ok);
    if (!ok || (rows != 64 && rows != 32))
        return commandLine.usageError(QStringLiteral("--rows takes 64 or 32"));
    const uint64_t budget = parser.value(QStringLiteral("budget")).toULongLong(&ok);
    if (!ok || budget == 0)
        return commandLine.usageError(QStringLiteral("--budget takes a number of cycles"));
    if (!parser.isSet(QStringLiteral("firmware")))
        return commandLine.usageError(QStringLiteral("--firmware is needed"));
    const std::string firmware = parser.value(QStringLiteral("firmware")).toStdString();

    const auto wallStart = std::chrono::steady_clock::now();
    EmulatedBoard::Options options;
    options.firmware = firmware;
    options.panelRows = rows;
    std::optional<EmulatedBoard> board;
    try {
        board.emplace(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tickerlum-board-latency: %s\n", e.what());
        return 1;
    }
    // Up and idle: the boot package is out.
    board->runUntil(500 * EmulatedBoard::kCyclesPerMs);
    board->takeTransmitted(true);
    if (board->boots().size() != 1) {
        std::fprintf(stderr, "tickerlum-board-latency: no boot package within 500 ms\n");
        return 1;
    }

    std::printf("%s, panel 128 x %d, 9600 baud\n", firmware.c_str(), rows);
    std::printf("  %-54s %6s %10s %8s\n", "message", "bytes", "cycles", "ms");
    uint64_t longestBand = 0;
    bool answered = true;
    for (const Message& message : script()) {
        if (!message.followsAtOnce)
            board->runUntil(board->cycle() + 50 * EmulatedBoard::kCyclesPerMs); // a quiet line
        const Bytes bytes = frame(message.payload);
        const size_t before = bytesToBoard(*board);
        board->receive(bytes, kLineByteCycles);
        const std::optional<uint64_t> tail = tailArrival(*board, before, bytes.size());
        const std::optional<uint64_t> answer = tail ? answerAfter(*board, *tail) : std::nullopt;
        if (!answer) {
            std::printf("  %-54s %6zu %10s\n", message.what.c_str(), bytes.size(), "no answer");
            answered = false;
            continue;
        }
        const uint64_t cycles = *answer - *tail;
        std::printf("  %-54s %6zu %10llu %8.2f\n", message.what.c_str(), bytes.size(),
                    static_cast<unsigned long long>(cycles), ms(cycles));
        if (message.band)
            longestBand = std::max(longestBand, cycles);
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double boardSeconds = double(board->cycle()) / Atmega328Core::kFrequency;
    const bool withinBudget = answered && longestBand <= budget;
    std::printf("longest band: %llu cycles, %.2f ms at 16 MHz; budget %llu cycles (%.0f ms): %s\n",
                static_cast<unsigned long long>(longestBand), ms(longestBand),
                static_cast<unsigned long long>(budget), ms(budget),
                withinBudget ? "within" : (answered ? "OVER BUDGET" : "A MESSAGE WENT UNANSWERED"));
    std::printf("emulated %.2f s of the board in %.2f s (%.1f x real time); resets %d, "
                "watchdog resets %d\n",
                boardSeconds, wallSeconds, boardSeconds / wallSeconds, board->resets(),
                board->watchdogResets());
    return withinBudget && board->watchdogResets() == 0 ? 0 : 1;
}
