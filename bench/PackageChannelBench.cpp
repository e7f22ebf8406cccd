// The package channel over the real serial engine, against plain write/read on the same kind of
// pseudo-terminal pair, in the same run.
//
// Two channels are joined by one pseudo-terminal: the sender's engine opens the slave, the
// answerer's engine runs on the master. The answerer takes every package in its notice on the
// engine's reader thread and, with answers on, answers it with an 8-byte package, as the display
// device answers the program.
//
// - Throughput (argument: answers off/on): 4096-byte packages of random bytes (so some bytes are
//   escaped), as many as the queues take; bytes_per_second counts payload bytes.
// - Latency: one 86-byte package at a time, from the call of WritePackage to the moment the
//   answerer has it in hand; the next leaves after the answer came back. Counters give the
//   median and the 90th percentile of 2000 packages in microseconds.
//
// The raw benchmarks move the same payload bytes with write() on the slave and a thread blocked
// in read() on the master, which answers each 4096 bytes (or each latency probe) with 8 bytes the
// same way; a thread on the slave takes the answers.

#include "ChannelEnd.h"
#include "DisplayProtocol.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pty.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

constexpr unsigned long kBigPackage = kDisplayFrameFormat.PackageSize;
constexpr unsigned long kSmallPackage = 86;
constexpr std::size_t kAnswerSize = 8;
constexpr int kBatch = 256;
constexpr int kLatencySamples = 2000;
constexpr std::chrono::seconds kGiveUp{30};

Bytes randomBytes(std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(length);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

void writeAll(int fd, const unsigned char* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n <= 0)
            throw std::runtime_error("write");
        done += static_cast<std::size_t>(n);
    }
}

// A pseudo-terminal pair, both ends raw and blocking.
struct PtyLink {
    int master = -1;
    int slave = -1;
    std::string slavePath;

    PtyLink() {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
            throw std::runtime_error("openpty");
        slavePath = name;
    }
    ~PtyLink() {
        ::close(master);
        ::close(slave);
    }
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;
};

// What has arrived so far, for the main thread to wait on.
struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    long long packages = 0;
    long long bytes = 0;
    long long answers = 0;
    Clock::time_point arrived;

    template <typename Change> void update(Change change) {
        {
            std::lock_guard lock(mutex);
            change(*this);
        }
        changed.notify_all();
    }
    // False when the condition still does not hold after kGiveUp: something was lost (a full
    // read queue drops packages), and waiting longer would only hang the run.
    template <typename Condition> bool waitFor(Condition condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kGiveUp, [&] { return condition(*this); });
    }
    template <typename Read> auto read(Read read) {
        std::lock_guard lock(mutex);
        return read(*this);
    }
};

// Sender on the slave, answerer on the master, both channels on.
struct ChannelPair {
    PtyLink link;
    Progress progress;
    Progress room; // packages counts the sender's write queue running empty
    const Bytes answer = Bytes(kAnswerSize, 0x55);
    const bool answering;
    // Last, so their threads have ended before what their handlers use goes.
    ChannelEnd sender;
    ChannelEnd answerer;

    explicit ChannelPair(bool answers) : answering(answers) {
        answerer.channel.setPackageNotify([this](TObject*, int mask) {
            if ((mask & EV_RXCHAR) == 0)
                return;
            thread_local Bytes buf(kBigPackage);
            for (int n; (n = answerer.channel.ReadPackage(buf.data(), kBigPackage)) > 0;) {
                const auto now = Clock::now();
                progress.update([&](Progress& p) {
                    ++p.packages;
                    p.bytes += n;
                    p.arrived = now;
                });
                if (answering)
                    answerer.channel.WritePackage(answer.data(), answer.size());
            }
        });
        sender.channel.setPackageNotify([this](TObject*, int mask) {
            thread_local Bytes buf(kBigPackage);
            int answers = 0;
            if ((mask & EV_RXCHAR) != 0) {
                while (sender.channel.ReadPackage(buf.data(), kBigPackage) > 0)
                    ++answers;
            }
            if (answers > 0)
                progress.update([&](Progress& p) { p.answers += answers; });
            // The channel's word that its write queue ran empty lets the sender fill it again.
            if ((mask & EV_TXEMPTY) != 0)
                room.update([](Progress& p) { ++p.packages; });
        });
        sender.comm.Open(link.slavePath, {});
        answerer.comm.OpenDescriptor(::dup(link.master), "pseudo-terminal master", {});
        sender.channel.fSetActive(true);
        answerer.channel.fSetActive(true);
    }

    // Queues one package. While the write queue is full, waits until it ran empty: one wake-up
    // per queue of packages rather than one per package.
    void send(const Bytes& payload) {
        for (;;) {
            const long long emptied = room.read([](Progress& p) { return p.packages; });
            if (sender.channel.WritePackage(payload.data(), payload.size()) != 0)
                return;
            // The time limit only covers a notice between the read above and the wait.
            std::unique_lock lock(room.mutex);
            room.changed.wait_for(lock, std::chrono::milliseconds(1),
                                  [&] { return room.packages != emptied; });
        }
    }
};

// The raw counterpart: a reader thread on the master that answers like the answerer, and a
// thread on the slave that takes the answers.
struct RawPair {
    PtyLink link;
    Progress progress;
    std::atomic<bool> done{false};
    std::thread reader;
    std::thread answerTaker;

    RawPair(std::size_t answerEvery, bool answering) {
        reader = std::thread([this, answerEvery, answering] {
            const Bytes answer(kAnswerSize, 0x55);
            Bytes buf(65536);
            std::size_t sinceAnswer = 0;
            while (!done) {
                const ssize_t n = ::read(link.master, buf.data(), buf.size());
                if (n <= 0)
                    break;
                const auto now = Clock::now();
                progress.update([&](Progress& p) {
                    p.bytes += n;
                    p.arrived = now;
                });
                for (sinceAnswer += static_cast<std::size_t>(n); sinceAnswer >= answerEvery;
                     sinceAnswer -= answerEvery) {
                    if (answering)
                        writeAll(link.master, answer.data(), answer.size());
                }
            }
        });
        answerTaker = std::thread([this] {
            Bytes buf(4096);
            while (!done) {
                const ssize_t n = ::read(link.slave, buf.data(), buf.size());
                if (n <= 0)
                    break;
                progress.update([&](Progress& p) { p.answers += n / kAnswerSize; });
            }
        });
    }
    ~RawPair() {
        done = true;
        // One byte each way gets both threads out of read().
        const unsigned char byte = 0;
        writeAll(link.slave, &byte, 1);
        writeAll(link.master, &byte, 1);
        reader.join();
        answerTaker.join();
    }
};

// CPU time of the whole process (every thread), in microseconds.
double processCpuMicroseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

void BM_RawThroughput(benchmark::State& state) {
    RawPair pair(kBigPackage, state.range(0) != 0);
    const Bytes payload = randomBytes(kBigPackage, 1);
    long long sent = 0;
    const double cpuStart = processCpuMicroseconds();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            writeAll(pair.link.slave, payload.data(), payload.size());
            sent += kBigPackage;
        }
        if (!pair.progress.waitFor([&](const Progress& p) { return p.bytes == sent; })) {
            state.SkipWithError("bytes went missing");
            return;
        }
    }
    state.SetBytesProcessed(sent);
    state.counters["cpu_us_per_package"] =
        (processCpuMicroseconds() - cpuStart) / static_cast<double>(sent / kBigPackage);
}

void BM_ChannelThroughput(benchmark::State& state) {
    ChannelPair pair(state.range(0) != 0);
    const Bytes payload = randomBytes(kBigPackage, 1);
    long long sent = 0;
    const double cpuStart = processCpuMicroseconds();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            pair.send(payload);
            ++sent;
        }
        if (!pair.progress.waitFor([&](const Progress& p) { return p.packages == sent; })) {
            state.SkipWithError("packages went missing");
            return;
        }
    }
    state.SetBytesProcessed(sent * static_cast<long long>(kBigPackage));
    state.counters["cpu_us_per_package"] =
        (processCpuMicroseconds() - cpuStart) / static_cast<double>(sent);
}

void reportLatencies(benchmark::State& state, std::vector<double>& microseconds) {
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p90_us"] = microseconds[microseconds.size() * 9 / 10];
}

double microsecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Sends one probe at a time with send() and records, for each, the time from the call to the
// far end holding it; the next leaves after the answer came back.
template <typename Send>
void measureLatencies(benchmark::State& state, Progress& progress, Send send) {
    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        for (int i = 0; i < kLatencySamples; ++i) {
            const long long before = progress.read([](Progress& p) { return p.answers; });
            const auto start = Clock::now();
            send();
            if (!progress.waitFor([&](const Progress& p) { return p.answers > before; })) {
                state.SkipWithError("an answer went missing");
                return;
            }
            latencies.push_back(
                microsecondsBetween(start, progress.read([](Progress& p) { return p.arrived; })));
        }
    }
    reportLatencies(state, latencies);
}

void BM_RawLatency(benchmark::State& state) {
    RawPair pair(kSmallPackage, true);
    const Bytes payload = randomBytes(kSmallPackage, 2);
    measureLatencies(state, pair.progress,
                     [&] { writeAll(pair.link.slave, payload.data(), payload.size()); });
}

void BM_ChannelLatency(benchmark::State& state) {
    ChannelPair pair(true);
    const Bytes payload = randomBytes(kSmallPackage, 2);
    measureLatencies(state, pair.progress,
                     [&] { pair.sender.channel.WritePackage(payload.data(), kSmallPackage); });
}

} // namespace

BENCHMARK(BM_RawThroughput)
    ->ArgName("answers")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelThroughput)
    ->ArgName("answers")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLatency)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelLatency)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
