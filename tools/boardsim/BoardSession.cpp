/*
 * Runs the emulated board on its own thread, paced against the wall clock, and bridges it to a
 * pseudo-terminal that the program opens as its port. Bytes the program writes go into the board's
 * UART at the line's byte time. Bytes the board transmits are buffered and written back. Opening
 * the port can hold the board in reset for the bootloader's time, as can pressReset(). board_ is
 * shared between the thread and pressReset(), so every use of it takes mutex_. stop() sets a flag
 * and wakes the thread's poll through an eventfd.
 */
#include "BoardSession.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t cyclesOf(std::chrono::nanoseconds time) {
    // Nanoseconds times cycles per microsecond, divided by 1000. For example, 1 ms = 1,000,000 ns
    // → × 16 → ÷ 1000 = 16,000 cycles at 16 MHz.
    return static_cast<uint64_t>(time.count()) * (Atmega328Core::kFrequency / 1'000'000) / 1000;
}

// More than a pseudo-terminal holds waiting for the program is not kept.
constexpr size_t kMaxPendingOut = 64 * 1024;

} // namespace

BoardSession::BoardSession(Options options) : options_(std::move(options)) {}

BoardSession::~BoardSession() {
    stop();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool BoardSession::start() {
    try {
        board_ = std::make_unique<EmulatedBoard>(options_.board);
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
    if (!terminal_.open()) {
        error_ = terminal_.error();
        return false;
    }
    if (!openWatch_.watch(terminal_.path())) {
        error_ = openWatch_.error();
        return false;
    }
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        error_ = "eventfd failed";
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void BoardSession::stop() {
    if (!thread_.joinable())
        return;
    // Set before the wake-up, so the loop sees it as soon as poll returns.
    stopping_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
}

void BoardSession::pressReset() {
    std::lock_guard lock(mutex_);
    // The bootloader time is converted to cycles and the board is held in reset that long, as when
    // the port is opened with resetOnOpen.
    board_->holdReset(cyclesOf(options_.bootloaderTime));
}

void BoardSession::moveBytes(bool& progress) {
    // The port's opens first: bytes that follow an open were written after it.
    if (const int openings = openWatch_.update(); openings > 0 && options_.resetOnOpen) {
        std::lock_guard lock(mutex_);
        board_->holdReset(cyclesOf(options_.bootloaderTime));
    }
    std::array<uint8_t, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(terminal_.fd(), buffer.data(), buffer.size());
        // Nothing more to read, or a read error, ends the chunk loop for this pass.
        if (n <= 0)
            break;
        // Read per chunk, so a baud change on the terminal applies to the bytes read after it.
        const uint64_t byteCycles = terminal_.byteCycles(Atmega328Core::kFrequency);
        std::lock_guard lock(mutex_);
        board_->receive({buffer.data(), static_cast<size_t>(n)}, byteCycles);
        progress = true;
    }
    flushOut();
}

void BoardSession::flushOut() {
    while (!pendingOut_.empty()) {
        const ssize_t n = ::write(terminal_.fd(), pendingOut_.data(), pendingOut_.size());
        if (n <= 0)
            break;
        // A partial write drops only the bytes that went out; the rest wait for the next flush.
        pendingOut_.erase(0, static_cast<size_t>(n));
    }
}

void BoardSession::run() {
    Clock::time_point anchorTime = Clock::now();
    uint64_t anchorCycle = 0;
    {
        std::lock_guard lock(mutex_);
        anchorCycle = board_->cycle();
    }
    const uint64_t slice = cyclesOf(kSlice);
    const uint64_t maxLag = cyclesOf(kMaxLag);
    bool reported = false;
    while (!stopping_) {
        bool progress = false;
        moveBytes(progress);

        // Where the wall clock says the board should be.
        uint64_t target = anchorCycle + cyclesOf(Clock::now() - anchorTime);
        bool behind = false;
        {
            std::lock_guard lock(mutex_);
            uint64_t cycle = board_->cycle();
            // When the board is more than maxLag behind, the anchor moves back by the excess, so
            // the board is never asked to catch up more than maxLag. The skipped time is added to
            // lostTimeMs_, in whole milliseconds.
            if (target > cycle + maxLag) {
                const uint64_t given = target - cycle - maxLag;
                anchorCycle -= given;
                target -= given;
                lostTimeMs_ += static_cast<int64_t>(given / EmulatedBoard::kCyclesPerMs);
            }
            // A chip that stopped runs no more until a reset; the wall clock goes on.
            const bool halted =
                board_->state() != Atmega328Core::State::Running && !board_->inReset();
            if (halted) {
                if (!reported)
                    std::fprintf(stderr, "tickerlum-boardsim: the firmware %s at 0x%04x\n",
                                 board_->state() == Atmega328Core::State::Halted
                                     ? "slept with interrupts off"
                                     : "crashed",
                                 static_cast<unsigned>(board_->programCounter()));
                reported = true;
                // Re-anchored on each pass while halted, so the board, once reset, does not try to
                // run off the time it spent stopped.
                anchorCycle = cycle;
                anchorTime = Clock::now();
            } else if (cycle < target) {
                reported = false;
                // At most one slice per pass, so bytes, opens and stop() are served between slices
                // even while catching up.
                board_->runUntil(std::min(target, cycle + slice));
                cycle = board_->cycle();
                behind = cycle < target;
            }
            const std::vector<uint8_t> out = board_->takeTransmitted(openWatch_.isOpen());
            // A chunk that would push the buffer past kMaxPendingOut is dropped whole.
            if (pendingOut_.size() + out.size() <= kMaxPendingOut)
                pendingOut_.append(out.begin(), out.end());
        }
        flushOut(); // the program may read them from now on
        if (behind)
            continue; // no waiting until the board has caught up with the wall clock

        std::array<pollfd, 3> fds{};
        // POLLOUT is asked for only while output waits; otherwise a writable terminal would end
        // every poll at once.
        fds[0] = {terminal_.fd(), static_cast<short>(POLLIN | (pendingOut_.empty() ? 0 : POLLOUT)),
                  0};
        fds[1] = {openWatch_.fd(), POLLIN, 0};
        fds[2] = {wakeFd_, POLLIN, 0};
        // A millisecond of emulated time at a time: a byte on the line takes about one.
        ::poll(fds.data(), fds.size(), progress ? 0 : 1);
    }
}
