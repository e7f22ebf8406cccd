/*
 * Runs the simulated device as a single-threaded poll() loop over the line descriptor and a signal
 * pipe. Bytes read by readLine() go through DeviceCore, and each completed package reaches
 * received(). received() records and logs it, redraws the views and, if the package is to be
 * answered, queues a due time in pending_. When an answer falls due or an unsolicited tick comes,
 * queueAnswer() appends its bytes to output_. flushOutput() then writes what the line accepts and
 * leaves the rest for a later POLLOUT; everything that touches line_.fd() runs only after run()
 * has opened the line.
 */
#include "DeviceSimulator.h"

#include "DisplayViews.h"
#include "SignalPipe.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

// Answers that nobody reads pile up while no program is connected; beyond this they are dropped.
constexpr size_t kMaxPendingOutput = 64 * 1024;

} // namespace

DeviceSimulator::DeviceSimulator(SimulatorOptions options) : options_(std::move(options)) {
    core_.setAnswerPayload(options_.answerPayload);
    core_.setAnswerEvery(options_.answerEvery);
}

DeviceSimulator::~DeviceSimulator() {
    if (record_ != nullptr) {
        std::fclose(record_);
    }
}

double DeviceSimulator::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

bool DeviceSimulator::openOutputs() {
    if (!options_.recordPath.empty()) {
        // Mode "w" empties an existing record file, so each run starts a fresh record.
        record_ = std::fopen(options_.recordPath.c_str(), "w");
        if (record_ == nullptr) {
            std::fprintf(stderr, "tickerlum-devsim: cannot write %s: %s\n",
                         options_.recordPath.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

void DeviceSimulator::announce() {
    std::printf("Device: %s\n", line_.path().c_str());
    if (line_.isPseudoTerminal()) {
        std::printf("TICKERLUM_COM3=%s\n", line_.path().c_str());
    }
    // Flushed so a program reading through a pipe gets the path before the loop blocks.
    std::fflush(stdout);
}

int DeviceSimulator::run() {
    // A signal ends the loop below, so the line is given back as it was found.
    SignalPipe signalPipe;
    if (!signalPipe.valid()) {
        std::perror("tickerlum-devsim: pipe");
        return 1;
    }
    // With SIGPIPE ignored, writing to a line whose other end is gone fails with an error that
    // flushOutput() reports, instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    const bool opened =
        options_.port.empty() ? line_.openPseudoTerminal() : line_.openPort(options_.port);
    if (!opened) {
        std::fprintf(stderr, "tickerlum-devsim: %s\n", line_.error().c_str());
        return 1;
    }
    if (!openOutputs()) {
        return 1;
    }
    terminal_ = ::isatty(STDOUT_FILENO) == 1;
    start_ = Clock::now();
    // The first unsolicited answer comes one period after start, not at once.
    nextUnsolicited_ = start_ + options_.unsolicitedPeriod;
    announce();
    writePicture();
    if (terminal_) {
        showDisplay();
    }

    for (;;) {
        std::array<pollfd, 2> fds{};
        // POLLOUT is asked for only while output_ holds bytes; a writable line would otherwise
        // wake poll() at once on every pass.
        fds[0] = {line_.fd(), static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT)), 0};
        fds[1] = {signalPipe.fd(), POLLIN, 0};
        const int ready = ::poll(fds.data(), fds.size(), pollTimeout(Clock::now()));
        // After EINTR the revents keep the zeros they were initialised with, so the checks below
        // fall through and the timers are still served.
        if (ready < 0 && errno != EINTR) {
            std::perror("tickerlum-devsim: poll");
            return 1;
        }
        if (fds[1].revents & POLLIN) {
            break;
        }
        // Input is read before the hang-up check, so bytes that came with a hang-up are still
        // decoded.
        if ((fds[0].revents & POLLIN) && !readLine()) {
            return 1;
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Only a real port hangs up: on the pseudo-terminal the device holds a slave open.
            std::fprintf(stderr, "tickerlum-devsim: %s hung up\n", line_.path().c_str());
            return 1;
        }

        const auto now = Clock::now();
        // pending_ stays sorted by due time because every entry is its arrival time plus the same
        // answerDelay.
        while (!pending_.empty() && pending_.front().due <= now) {
            pending_.pop_front();
            queueAnswer();
        }
        if (options_.unsolicitedPeriod.count() > 0 && nextUnsolicited_ <= now) {
            queueAnswer();
            // Skips ticks missed while away instead of catching up with a burst.
            while (nextUnsolicited_ <= now) {
                // E.g. period 1000 ms, tick due at 1000 and now 3500: one answer is queued and the
                // tick moves to 2000, 3000, then 4000.
                nextUnsolicited_ += options_.unsolicitedPeriod;
            }
        }
        if (!flushOutput()) {
            return 1;
        }
    }
    if (terminal_) {
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}

int DeviceSimulator::pollTimeout(Clock::time_point now) const {
    // Without queued answers or an unsolicited period nothing is timed, and -1 lets poll() wait
    // only for input or a signal.
    auto next = Clock::time_point::max();
    if (!pending_.empty()) {
        next = pending_.front().due;
    }
    if (options_.unsolicitedPeriod.count() > 0) {
        next = std::min(next, nextUnsolicited_);
    }
    if (next == Clock::time_point::max()) {
        return -1;
    }
    if (next <= now) {
        return 0;
    }
    // Rounded up, so the loop does not wake a millisecond early and spin.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    // Capped at a minute to stay within int; after such a wait the loop simply computes the
    // timeout again.
    return static_cast<int>(std::min<int64_t>(wait.count(), 60'000));
}

bool DeviceSimulator::readLine() {
    std::array<uint8_t, 4096> buffer{};
    for (;;) {
        // Reads until EAGAIN, so one wake-up drains all queued input; a zero-length read also ends
        // the loop with true.
        const ssize_t n = ::read(line_.fd(), buffer.data(), buffer.size());
        if (n > 0) {
            for (const ReceivedPackage& package :
                 core_.feed(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)))) {
                received(package);
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            std::fprintf(stderr, "tickerlum-devsim: read %s: %s\n", line_.path().c_str(),
                         std::strerror(errno));
            return false;
        }
        return true;
    }
}

void DeviceSimulator::received(const ReceivedPackage& package) {
    const double seconds = secondsSinceStart();
    if (record_ != nullptr) {
        const std::string lineText = recordLine(seconds, package);
        std::fprintf(record_, "%s\n", lineText.c_str());
        // Flushed per package so the record is complete up to the last package even if the process
        // is killed.
        std::fflush(record_);
    }
    char summary[96];
    std::snprintf(summary, sizeof summary, "%.3f %s %zu", seconds,
                  std::string(packageKindName(package.kind)).c_str(), package.bytes.size());
    lastPackage_ = summary;
    // The due time counts from when the package was handled here; the answer bytes are built only
    // when it falls due.
    if (package.answer) {
        pending_.push_back({Clock::now() + options_.answerDelay});
    }
    if (package.displayChanged) {
        writePicture();
    }
    // The terminal view is redrawn even without a display change, so the package count and last
    // package stay current.
    if (terminal_) {
        showDisplay();
    } else {
        std::printf("%s\n", summary);
        std::fflush(stdout);
    }
}

void DeviceSimulator::queueAnswer() {
    const auto& frame = core_.answerFrame();
    std::vector<uint8_t> bytes;
    if (options_.noise) {
        // Never a mark byte: noise alone must neither open a frame nor escape the next head.
        std::uniform_int_distribution<int> count(1, 8);
        std::uniform_int_distribution<int> value(0, 255);
        // Rejected mark bytes are drawn again without counting, so between 1 and 8 bytes always go
        // out.
        for (int i = count(random_); i > 0;) {
            const auto b = static_cast<uint8_t>(value(random_));
            if (b != kDisplayFrameFormat.FrameHead && b != kDisplayFrameFormat.FrameTail &&
                b != kDisplayFrameFormat.FrameCtrl) {
                bytes.push_back(b);
                --i;
            }
        }
    }
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    // An answer that would not fit is dropped whole, never cut, so the line never carries half a
    // frame; showDisplay() reports the drop.
    if (output_.size() + bytes.size() > kMaxPendingOutput) {
        answerBytesDropped_ += bytes.size();
        return;
    }
    output_.insert(output_.end(), bytes.begin(), bytes.end());
}

bool DeviceSimulator::flushOutput() {
    while (!output_.empty()) {
        const ssize_t n = ::write(line_.fd(), output_.data(), output_.size());
        if (n > 0) {
            // A partial write removes only the bytes written; the rest waits for the next pass.
            output_.erase(output_.begin(), output_.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true; // poll says when there is room again
        }
        std::fprintf(stderr, "tickerlum-devsim: write %s: %s\n", line_.path().c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

void DeviceSimulator::showDisplay() {
    // ANSI cursor-home and clear-screen, so each view replaces the last.
    std::string screen = "\x1b[H\x1b[2J";
    screen += "Device: " + line_.path() + "\n";
    if (line_.isPseudoTerminal()) {
        screen += "TICKERLUM_COM3=" + line_.path() + "\n";
    }
    screen += terminalView(core_.display());
    char counts[200];
    std::snprintf(counts, sizeof counts, " packages %llu%s%s%s\n",
                  static_cast<unsigned long long>(core_.packagesReceived()),
                  lastPackage_.empty() ? "" : ", last: ", lastPackage_.c_str(),
                  answerBytesDropped_ > 0 ? " (answers dropped: nobody reads the line)" : "");
    screen += counts;
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    std::fflush(stdout);
}

void DeviceSimulator::writePicture() {
    if (options_.pngPath.empty()) {
        return;
    }
    // Written aside and renamed, so a reader never sees half a file.
    const QString path = QString::fromStdString(options_.pngPath);
    const QString temporary = path + QStringLiteral(".part");
    // On either failure the previous picture stays in place and the loop keeps serving.
    if (!displayPicture(core_.display(), options_.pngScale).save(temporary, "PNG")) {
        std::fprintf(stderr, "tickerlum-devsim: cannot write %s\n", options_.pngPath.c_str());
        return;
    }
    if (std::rename(temporary.toLocal8Bit().constData(), path.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "tickerlum-devsim: cannot write %s: %s\n", options_.pngPath.c_str(),
                     std::strerror(errno));
    }
}
