// Two package channels on real engines at both ends of a pseudo-terminal, as the program and its
// device meet on a serial line. The send step runs on the caller's thread and on the reader
// thread at once, frames leave partly straight to the driver and partly through the engine's
// buffer, and the far end answers from its own notices: none of that may lose, reorder or
// split a package that the sender's queue took.

#include "ChannelEnd.h"
#include "DisplayProtocol.h"
#include "PtyPair.h"
#include "WaitUntil.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = PtyPair::Bytes;

constexpr unsigned long kPackageSize = kDisplayFrameFormat.PackageSize;

// Packages of every size up to the largest, with the frame marks among their bytes.
std::vector<Bytes> packages(int count) {
    std::mt19937 random(11);
    std::vector<Bytes> out;
    for (int i = 0; i < count; ++i) {
        Bytes p(i % 7 == 0 ? kPackageSize : 1 + random() % kPackageSize);
        for (auto& b : p)
            b = random() % 4 == 0 ? static_cast<unsigned char>(0xDB + random() % 4)
                                  : static_cast<unsigned char>(random());
        out.push_back(std::move(p));
    }
    return out;
}

TEST(ChannelOverEngine, EveryPackageArrivesWholeAndInOrderWhileTheFarEndAnswers) {
    PtyPair pty;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Bytes> received;
    int answers = 0;
    long long emptied = 0; // "write queue empty" notices of the sender
    const Bytes answer{0x06, 0xDB, 0x06};

    ChannelEnd sender;
    ChannelEnd device;
    device.channel.setPackageNotify([&](TObject*, int mask) {
        if ((mask & EV_RXCHAR) == 0)
            return;
        Bytes buf(kPackageSize);
        for (int n; (n = device.channel.ReadPackage(buf.data(), kPackageSize)) > 0;) {
            {
                std::lock_guard lock(mutex);
                received.emplace_back(buf.begin(), buf.begin() + n);
            }
            changed.notify_all();
            device.channel.WritePackage(answer.data(), answer.size());
        }
    });
    sender.channel.setPackageNotify([&](TObject*, int mask) {
        Bytes buf(kPackageSize);
        int got = 0;
        if ((mask & EV_RXCHAR) != 0) {
            for (int n; (n = sender.channel.ReadPackage(buf.data(), kPackageSize)) > 0;) {
                EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), answer);
                ++got;
            }
        }
        {
            std::lock_guard lock(mutex);
            answers += got;
            emptied += (mask & EV_TXEMPTY) != 0;
        }
        changed.notify_all();
    });
    sender.comm.Open(pty.slavePath(), {});
    device.comm.OpenDescriptor(::dup(pty.master()), "master", {});
    sender.channel.fSetActive(true);
    device.channel.fSetActive(true);

    const std::vector<Bytes> sent = packages(1500);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (const Bytes& p : sent) {
        for (;;) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the queue stays full";
            long long before = 0;
            {
                std::lock_guard lock(mutex);
                before = emptied;
            }
            if (sender.channel.WritePackage(p.data(), p.size()) != 0)
                break;
            // A full queue: wait for it to run empty (the time limit covers a notice that came
            // between the look above and the wait).
            std::unique_lock lock(mutex);
            changed.wait_for(lock, 5ms, [&] { return emptied != before; });
        }
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return received.size() >= sent.size(); }))
        << received.size() << " packages came";
    ASSERT_EQ(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(received[i], sent[i]) << "package " << i;
    // Answers that pile up faster than the sender's notices take them overflow its read queue
    // of 16, as they would in the program; the ones that came were whole (checked above).
    EXPECT_GT(answers, 0);
}

} // namespace
