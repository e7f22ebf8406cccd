#include "DisplayProtocol.h"
#include "FakeCommEngine.h"
#include "FrameEncoder.h"
#include "HexBytes.h"
#include "NoticeLog.h"
#include "TTazvelCommPkg.h"
#include "WaitUntil.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr FrameFormat kProgram = kDisplayFrameFormat;

Bytes frameOf(const Bytes& payload, const FrameFormat& format = kProgram) {
    Bytes out(maxFrameSize(static_cast<std::uint32_t>(payload.size())));
    out.resize(encodeFrame(format, payload.data(), static_cast<std::uint32_t>(payload.size()),
                           out.data()));
    return out;
}

// A channel on the engine double, set up as the program runs it (the display's format),
// switched on.
class Channel : public testing::Test {
public:
    Channel() {
        engine.setNotifyHandler(engineNotices.handler());
        open();
    }

    // A fresh channel on the engine, in the program's settings.
    void open() {
        channel = std::make_unique<TCommPackage>(&engine);
        channel->setPackageNotify(owner.handler());
        channel->fSetFrameHead(kProgram.FrameHead);
        channel->fSetFrameTail(kProgram.FrameTail);
        channel->fSetFrameCtrl(kProgram.FrameCtrl);
        channel->fSetPkgSz(kProgram.PackageSize);
        channel->fSetPkgType(kDisplayPackageType);
        channel->fSetActive(true);
    }

    // Hands bytes to the engine and tells the channel, as the reader thread would.
    void arrive(const Bytes& bytes) {
        engine.receive(bytes);
        engine.notify(EV_RXCHAR);
    }

    // Every package waiting, read with a buffer of the given size, up to an empty one.
    std::vector<Bytes> readAll(unsigned long size = 8192) {
        std::vector<Bytes> out;
        Bytes buf(size);
        for (int n; (n = channel->ReadPackage(buf.data(), size)) > 0;)
            out.emplace_back(buf.begin(), buf.begin() + n);
        return out;
    }

    // Drives the send step until the engine has seen count bytes or the step makes no progress.
    void drainTo(std::size_t count) {
        for (int i = 0; i < 100000 && engine.written().size() < count; ++i)
            engine.notify(EV_TXEMPTY);
    }

    FakeCommEngine engine;
    NoticeLog engineNotices;
    NoticeLog owner;
    std::unique_ptr<TCommPackage> channel;
};

TEST_F(Channel, WritesEachPackageType) {
    struct Row {
        TCommPackageType type;
        bool doubleMarks;
        const char* line;
        int result;
    };
    const Row rows[] = {
        {cptFrameHeadTail, false, "DB 00 DC DB 41 DE", 3},
        {cptFrameHeadTail, true, "DB DB 00 DC DB 41 DE DE", 3},
        {cptCompatiblePkg, false, "DB 00 DC DB 41 DE", 1},
        {cptFrameTimeout, false, "00 DB 41", 3},
    };
    const Bytes payload = fromHex("00 DB 41");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        channel->fSetPkgType(row.type);
        channel->fSetDblFrameMark(row.doubleMarks);
        engine.clearWritten();
        int result = 0;
        if (row.type == cptCompatiblePkg) {
            Bytes slot(4 + 4096);
            const std::uint32_t length = 3;
            std::memcpy(slot.data(), &length, 4);
            std::memcpy(slot.data() + 4, payload.data(), 3);
            result = channel->WritePackage(slot.data(), 0);
        } else {
            result = channel->WritePackage(payload.data(), payload.size());
        }
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(toHex(engine.written()), row.line);
    }
}

TEST_F(Channel, ReadsHeadTailAndCompatiblePackages) {
    arrive(fromHex("DB 00 DC DB 41 DE"));
    EXPECT_EQ(readAll(), std::vector<Bytes>{fromHex("00 DB 41")});

    channel->fSetPkgType(cptCompatiblePkg);
    arrive(fromHex("DB 07 08 DE"));
    Bytes slot(4 + 4096, 0xAA);
    ASSERT_EQ(channel->ReadPackage(slot.data(), 0), 1);
    std::uint32_t length = 0;
    std::memcpy(&length, slot.data(), 4);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(Bytes(slot.begin() + 4, slot.begin() + 6), fromHex("07 08"));
    // The whole slot image is handed out: past the package it holds zeros, not old heap bytes.
    EXPECT_TRUE(std::all_of(slot.begin() + 6, slot.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(channel->ReadPackage(slot.data(), 0), 0);
}

TEST_F(Channel, TwoQuickWritesLeaveInCallOrder) {
    ASSERT_EQ(channel->WritePackage(fromHex("01").data(), 1), 1);
    ASSERT_EQ(channel->WritePackage(fromHex("02 03").data(), 2), 2);
    EXPECT_EQ(toHex(engine.written()), "DB 01 DE DB 02 03 DE");
}

// The worst-case frame does not fit the engine at once: it leaves in several send steps, whole,
// before the next package's frame, and "write queue empty" is told only once that one left too.
TEST_F(Channel, LongFrameLeavesWholeInSeveralSteps) {
    engine.setWriteRoom(1000);
    const Bytes allMarks(4096, 0xDC);
    ASSERT_EQ(channel->WritePackage(allMarks.data(), allMarks.size()), 4096);
    ASSERT_EQ(channel->WritePackage(fromHex("05").data(), 1), 1);
    EXPECT_EQ(engine.written().size(), 2000u) << "the second write's step went on with the first";

    const Bytes expected = concat({frameOf(allMarks), frameOf(fromHex("05"))});
    ASSERT_EQ(frameOf(allMarks).size(), 8194u);
    drainTo(expected.size());
    EXPECT_EQ(engine.written(), expected);
    const std::vector<long> takes = engine.writeTakes();
    long sum = 0;
    int stepsForFirst = 0;
    for (long t : takes) {
        if (sum >= 8194)
            break;
        sum += t;
        stepsForFirst += t > 0;
    }
    EXPECT_EQ(sum, 8194) << "no step mixes the two frames";
    EXPECT_EQ(stepsForFirst, 9);
    const std::vector<int> masks = owner.masks();
    ASSERT_FALSE(masks.empty());
    EXPECT_EQ(masks.back(), EV_TXEMPTY);
    EXPECT_EQ(std::count(masks.begin(), masks.end(), EV_TXEMPTY), 1)
        << "told once, when the second package had been taken";
}

// An engine that takes nothing: the first package waits as the frame in flight, 15 more fill
// the queue, the next is refused. Once the engine takes bytes again, each frame is offered
// whole and all leave in order.
TEST_F(Channel, StuckFrameBacksUpTheQueue) {
    engine.setWriteRoom(0);
    std::vector<Bytes> accepted;
    for (unsigned char i = 0; i < 16; ++i) {
        const Bytes p{i, 0xDB};
        ASSERT_EQ(channel->WritePackage(p.data(), p.size()), 2) << "package " << int(i);
        accepted.push_back(p);
    }
    const Bytes refused{0x99};
    EXPECT_EQ(channel->WritePackage(refused.data(), 1), 0);
    EXPECT_TRUE(engine.written().empty());
    const std::vector<long> takes = engine.writeTakes();
    ASSERT_FALSE(takes.empty());

    engine.setWriteRoom(FakeCommEngine::kUnlimited);
    Bytes expected;
    for (const Bytes& p : accepted) {
        const Bytes f = frameOf(p);
        expected.insert(expected.end(), f.begin(), f.end());
    }
    drainTo(expected.size());
    EXPECT_EQ(toHex(engine.written()), toHex(expected));
}

TEST_F(Channel, FifteenReceivedPackagesWaitAndTheSixteenthIsDropped) {
    Bytes line;
    for (unsigned char i = 1; i <= 16; ++i) {
        const Bytes f = frameOf({i});
        line.insert(line.end(), f.begin(), f.end());
    }
    arrive(line);
    std::vector<Bytes> expected;
    for (unsigned char i = 1; i <= 15; ++i)
        expected.push_back({i});
    EXPECT_EQ(readAll(), expected);
    arrive(frameOf({0x20}));
    EXPECT_EQ(readAll(), std::vector<Bytes>{{0x20}});
}

TEST_F(Channel, PeekCutAndExactSize) {
    Bytes exact(4096);
    for (std::size_t i = 0; i < exact.size(); ++i)
        exact[i] = static_cast<unsigned char>(i * 7);
    arrive(concat({fromHex("DB 01 02 03 04 05 DE"), frameOf(fromHex("06")), frameOf(exact)}));

    Bytes buf(4096);
    EXPECT_EQ(channel->ReadPackage(nullptr, 100), 5) << "peek with a null buffer";
    EXPECT_EQ(channel->ReadPackage(buf.data(), 0), 5) << "peek with size 0";
    ASSERT_EQ(channel->ReadPackage(buf.data(), 2), 2) << "cut to the reader's buffer";
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 2), fromHex("01 02"));
    ASSERT_EQ(channel->ReadPackage(buf.data(), 10), 1) << "the cut package was removed whole";
    EXPECT_EQ(buf[0], 0x06);
    ASSERT_EQ(channel->ReadPackage(buf.data(), 4096), 4096);
    EXPECT_EQ(buf, exact);
}

// An empty frame gives an empty package: it counts as waiting, and reading it removes it and
// returns 0, as when nothing waits.
TEST_F(Channel, EmptyFrameGivesAnEmptyPackage) {
    arrive(fromHex("DB DE"));
    EXPECT_EQ(owner.masks(), std::vector<int>{EV_RXCHAR});
    Bytes buf(16);
    EXPECT_EQ(channel->ReadPackage(buf.data(), 16), 0);
    arrive(fromHex("DB 07 DE"));
    EXPECT_EQ(channel->ReadPackage(buf.data(), 16), 1);
}

TEST_F(Channel, WritesThatQueueNothing) {
    const Bytes p = fromHex("01 02 03 04 05 06 07 08 09");
    EXPECT_EQ(channel->WritePackage(p.data(), 0), 0);
    EXPECT_EQ(channel->WritePackage(nullptr, 5), 0);
    EXPECT_TRUE(engine.writeTakes().empty());

    channel->fSetPkgSz(8);
    EXPECT_EQ(channel->WritePackage(p.data(), p.size()), 8) << "cut to PackageSize";
    EXPECT_EQ(toHex(engine.written()), "DB 01 02 03 04 05 06 07 08 DE");
}

TEST_F(Channel, OffDoesNothingButPassOnNotices) {
    engine.setWriteRoom(0);
    ASSERT_EQ(channel->WritePackage(fromHex("01").data(), 1), 1);
    channel->fSetActive(false);
    owner.clear();
    engineNotices.clear();
    Bytes buf(16);
    EXPECT_EQ(channel->WritePackage(fromHex("01").data(), 1), 0);
    EXPECT_EQ(channel->ReadPackage(buf.data(), 16), 0);
    channel->PurgeRead();
    channel->PurgeWrite();
    EXPECT_EQ(engine.purgeReadCalls() + engine.purgeWriteCalls(), 0);

    engine.receive(frameOf(fromHex("02")));
    engine.notify(EV_RXCHAR | EV_TXEMPTY | EV_MODEMCHANGE);
    EXPECT_EQ(engine.receivedWaiting(), 3u) << "nothing was read";
    EXPECT_TRUE(owner.masks().empty());
    EXPECT_EQ(engineNotices.masks(), std::vector<int>{EV_RXCHAR | EV_TXEMPTY | EV_MODEMCHANGE});
    EXPECT_EQ(engineNotices.senders(), std::vector<TObject*>{&engine});

    // Bytes the engine still holds are decoded at the next arrival notice once on.
    channel->fSetActive(true);
    engine.notify(EV_RXCHAR);
    EXPECT_EQ(readAll(), std::vector<Bytes>{fromHex("02")});
}

// What the owner is told for each engine notice; the previous handler always hears the
// engine's own mask.
TEST_F(Channel, NotificationMasks) {
    struct Row {
        const char* name;
        std::function<void(Channel&)> setup;
        int notice;
        std::vector<int> told;
    };
    const Row rows[] = {
        {"a package completed",
         [](Channel& c) { c.engine.receive(frameOf({1})); },
         EV_RXCHAR,
         {EV_RXCHAR}},
        {"only part of a frame",
         [](Channel& c) { c.engine.receive(fromHex("DB 01")); },
         EV_RXCHAR,
         {}},
        {"a package already waited",
         [](Channel& c) {
             c.engine.receive(frameOf({1}));
             c.engine.notify(EV_RXCHAR);
             c.owner.clear();
             c.engineNotices.clear();
         },
         EV_RXCHAR,
         {EV_RXCHAR}},
        {"send queue empty", [](Channel&) {}, EV_TXEMPTY, {EV_TXEMPTY}},
        {"send queue still holds a package",
         [](Channel& c) {
             c.engine.setWriteRoom(0);
             c.channel->WritePackage(fromHex("01").data(), 1);
             c.channel->WritePackage(fromHex("02").data(), 1);
         },
         EV_TXEMPTY,
         {}},
        {"other bits pass unchanged",
         [](Channel&) {},
         0x80 | EV_MODEMCHANGE,
         {0x80 | EV_MODEMCHANGE}},
        {"everything at once",
         [](Channel& c) { c.engine.receive(frameOf({1})); },
         EV_RXCHAR | EV_TXEMPTY | EV_MODEMCHANGE,
         {EV_RXCHAR | EV_TXEMPTY | EV_MODEMCHANGE}},
        {"time-delimited: arrivals are the worker's",
         [](Channel& c) {
             c.channel->fSetPkgType(cptFrameTimeout);
             c.channel->fSetPkgInterval(60000);
             c.engine.receive(fromHex("01 02"));
         },
         EV_RXCHAR,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Channel& c = *this;
        channel.reset();
        engine.clearWritten();
        engine.setWriteRoom(FakeCommEngine::kUnlimited);
        engine.PurgeRead(false);
        open();
        row.setup(c);
        owner.clear();
        engineNotices.clear();
        engine.notify(row.notice);
        EXPECT_EQ(owner.masks(), row.told);
        if (!row.told.empty()) {
            EXPECT_EQ(owner.senders().front(), channel.get());
        }
        EXPECT_EQ(engineNotices.masks(), std::vector<int>{row.notice});
    }
}

// The channel sits in the engine's handler slot for its lifetime and puts the previous
// handler back when it goes.
TEST_F(Channel, TakesAndRestoresTheEngineHandler) {
    channel.reset();
    engineNotices.clear();
    engine.notify(EV_RXCHAR);
    EXPECT_EQ(engineNotices.masks(), std::vector<int>{EV_RXCHAR});
    EXPECT_TRUE(owner.masks().empty());
}

// An owner's handler that throws does not keep the previous handler from hearing the notice,
// and does not stop the worker.
TEST_F(Channel, ThrowingOwnerHandler) {
    channel->setPackageNotify([](TObject*, int) { throw std::runtime_error("owner failed"); });
    engine.notify(0x80);
    EXPECT_EQ(engineNotices.masks(), std::vector<int>{0x80});

    channel->fSetPkgType(cptFrameTimeout);
    channel->fSetPkgInterval(5);
    engine.receive(fromHex("01"));
    EXPECT_TRUE(waitUntil([&] { return channel->ReadPackage(nullptr, 0) == 1; }));
    Bytes buf(4);
    ASSERT_EQ(channel->ReadPackage(buf.data(), 4), 1);
    engine.receive(fromHex("02 03"));
    EXPECT_TRUE(waitUntil([&] { return channel->ReadPackage(nullptr, 0) == 2; }));
}

// A package is closed by the first worker tick that finds nothing new.
class TimeDelimited : public Channel {
protected:
    TimeDelimited() {
        channel->fSetPkgType(cptFrameTimeout);
        channel->fSetPkgInterval(100);
    }

    // Each setting woke the worker, and a wake-up counts as a tick. A first package closed
    // proves the worker has had those wake-ups, so the tests start on plain ticks.
    void SetUp() override {
        engine.receive(fromHex("FF"));
        ASSERT_EQ(waitForPackages(1), std::vector<Bytes>{fromHex("FF")});
        owner.clear();
    }

    std::vector<Bytes> waitForPackages(std::size_t count) {
        std::vector<Bytes> got;
        waitUntil([&] {
            for (const Bytes& p : readAll())
                got.push_back(p);
            return got.size() >= count;
        });
        return got;
    }
};

TEST_F(TimeDelimited, ShortGapsNeverSplit) {
    Bytes all;
    for (unsigned char i = 0; i < 10; ++i) {
        engine.receive({i, i});
        all.insert(all.end(), {i, i});
        std::this_thread::sleep_for(10ms); // a tenth of the interval between pieces
    }
    EXPECT_EQ(waitForPackages(1), std::vector<Bytes>{all});
    EXPECT_EQ(owner.masks(), std::vector<int>{EV_RXCHAR}) << "told by the worker";
}

TEST_F(TimeDelimited, GapOverTwoIntervalsEndsAPackage) {
    engine.receive(fromHex("01 02"));
    std::this_thread::sleep_for(250ms); // more than two intervals of silence
    engine.receive(fromHex("03"));
    EXPECT_EQ(waitForPackages(2), (std::vector<Bytes>{fromHex("01 02"), fromHex("03")}));
}

// A burst longer than PackageSize gives one package of exactly PackageSize bytes; the rest
// of the burst is lost, also when it comes in a later read of the same burst.
TEST_F(TimeDelimited, BurstOverPackageSizeIsCut) {
    channel->fSetPkgSz(2100);
    Bytes burst(3000);
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<unsigned char>(i);
    engine.receive(burst);
    const std::vector<Bytes> got = waitForPackages(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Bytes(burst.begin(), burst.begin() + 2100));
    engine.receive(fromHex("05"));
    EXPECT_EQ(waitForPackages(1), std::vector<Bytes>{fromHex("05")});
}

// Switching off and on, and each size or type setter while on, drops what was queued both
// ways, the frame in flight and the frame under assembly. The channel is on afterwards.
TEST_F(Channel, SwitchesDiscardEverythingQueued) {
    struct Row {
        const char* name;
        std::function<void(TCommPackage&)> change;
    };
    const Row rows[] = {
        {"off and on",
         [](TCommPackage& c) {
             c.fSetActive(false);
             c.fSetActive(true);
         }},
        {"QueueSize", [](TCommPackage& c) { c.fSetQSize(16); }},
        {"PackageSize", [](TCommPackage& c) { c.fSetPkgSz(4096); }},
        {"PackageType", [](TCommPackage& c) { c.fSetPkgType(cptFrameHeadTail); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine.setWriteRoom(2);
        engine.clearWritten();
        ASSERT_EQ(channel->WritePackage(fromHex("01 02 03").data(), 3), 3); // in flight
        ASSERT_EQ(channel->WritePackage(fromHex("04").data(), 1), 1);       // queued
        arrive(concat({frameOf({5}), frameOf({6}), fromHex("DB 07")}));
        ASSERT_EQ(channel->ReadPackage(nullptr, 0), 1);

        row.change(*channel);

        EXPECT_TRUE(channel->fGetActive());
        EXPECT_EQ(channel->ReadPackage(nullptr, 0), 0);
        engine.setWriteRoom(FakeCommEngine::kUnlimited);
        engine.notify(EV_TXEMPTY);
        // Two steps took two bytes each before the change; nothing more leaves after it.
        EXPECT_EQ(toHex(engine.written()), "DB 01 02 03");
        arrive(fromHex("08 DE"));
        EXPECT_TRUE(readAll().empty()) << "the frame under assembly was dropped";
    }
}

TEST_F(Channel, IntervalAndDoubleMarksKeepTheQueues) {
    arrive(frameOf({5}));
    channel->fSetPkgInterval(10);
    channel->fSetDblFrameMark(true);
    EXPECT_EQ(readAll(), std::vector<Bytes>{{5}});
}

// QueueSize 0 or 1 gives two slots: one package each way.
TEST_F(Channel, TinyQueueSizeHoldsOnePackage) {
    for (std::uint32_t size : {0u, 1u}) {
        SCOPED_TRACE(size);
        channel->fSetQSize(size);
        EXPECT_EQ(channel->fGetQSize(), size);
        arrive(concat({frameOf({1}), frameOf({2})}));
        EXPECT_EQ(readAll(), std::vector<Bytes>{{1}});
        engine.setWriteRoom(0);
        EXPECT_EQ(channel->WritePackage(fromHex("01").data(), 1), 1); // in flight
        EXPECT_EQ(channel->WritePackage(fromHex("02").data(), 1), 1); // queued
        EXPECT_EQ(channel->WritePackage(fromHex("03").data(), 1), 0);
        engine.setWriteRoom(FakeCommEngine::kUnlimited);
    }
}

// A purge makes the engine drop bytes from the middle of a frame, so the frame around them
// goes too: a package under assembly, and the rest of a frame being sent. Otherwise the start
// of a frame would be joined to bytes that came after the gap.
TEST_F(Channel, PurgesDropTheFrameAroundTheGap) {
    arrive(concat({frameOf({1}), fromHex("DB 02")}));
    channel->PurgeRead();
    EXPECT_EQ(engine.purgeReadCalls(), 1);
    EXPECT_FALSE(engine.lastPurgeAbort());
    EXPECT_TRUE(readAll().empty());
    arrive(fromHex("03 DE"));
    EXPECT_TRUE(readAll().empty());
    arrive(frameOf({4}));
    EXPECT_EQ(readAll(), std::vector<Bytes>{{4}});

    engine.setWriteRoom(2);
    ASSERT_EQ(channel->WritePackage(fromHex("01 02 03").data(), 3), 3);
    ASSERT_EQ(channel->WritePackage(fromHex("04").data(), 1), 1);
    ASSERT_EQ(toHex(engine.written()), "DB 01 02 03");
    channel->PurgeWrite();
    EXPECT_EQ(engine.purgeWriteCalls(), 1);
    EXPECT_FALSE(engine.lastPurgeAbort());
    engine.setWriteRoom(FakeCommEngine::kUnlimited);
    engine.notify(EV_TXEMPTY);
    ASSERT_EQ(channel->WritePackage(fromHex("05").data(), 1), 1);
    EXPECT_EQ(toHex(engine.written()), "DB 01 02 03 DB 05 DE");
}

// Mark bytes written into the channel apply to the next frame sent and the next byte decoded.
TEST_F(Channel, MarkSettersApplyAtOnce) {
    channel->fSetFrameHead(0xAA);
    channel->fSetFrameTail(0xBB);
    channel->fSetFrameCtrl(0xCC);
    EXPECT_EQ(channel->fGetFrameHead(), 0xAA);
    ASSERT_EQ(channel->WritePackage(fromHex("DB AA").data(), 2), 2);
    EXPECT_EQ(toHex(engine.written()), "AA DB CC AA BB");
    arrive(fromHex("AA 01 CC BB 02 BB"));
    EXPECT_EQ(readAll(), std::vector<Bytes>{fromHex("01 BB 02")});
}

// Sizes the layer cannot represent are refused; tiny ones, below the smallest slot, work.
TEST_F(Channel, PackageSizeLimits) {
    channel->fSetPkgSz(kMaxPackageSize + 1);
    EXPECT_EQ(channel->fGetPkgSz(), 4096u);
    for (std::uint32_t size : {0u, 1u, 5u}) {
        SCOPED_TRACE(size);
        channel->fSetPkgSz(size);
        engine.clearWritten();
        const Bytes p = fromHex("DB 02 03 04 05 06 07");
        EXPECT_EQ(channel->WritePackage(p.data(), p.size()), size == 0 ? 0 : int(size));
        arrive(engine.written());
        if (size > 0) {
            EXPECT_EQ(readAll(), std::vector<Bytes>{Bytes(p.begin(), p.begin() + size)});
        }
    }
}

// Payload bytes below 0x80 never equal a mark, so every package that arrives is whole.
Bytes numberedPayload(std::uint32_t seq, std::size_t size) {
    Bytes p(std::max<std::size_t>(size, 3));
    p[0] = seq & 0x7F;
    p[1] = (seq >> 7) & 0x7F;
    p[2] = (seq >> 14) & 0x7F;
    for (std::size_t i = 3; i < p.size(); ++i)
        p[i] = static_cast<unsigned char>((seq + i) & 0x7F);
    return p;
}

// The engine's reader thread keeps raising notices while the caller writes and reads over a
// looped-back line whose engine takes little per write: every package comes back whole and
// in order. Run under ThreadSanitizer this also checks the locking.
TEST_F(Channel, LoopbackWhileTheReaderThreadRuns) {
    engine.setLoopback(true);
    engine.setWriteRoom(97);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            engine.notify(EV_RXCHAR | EV_TXEMPTY);
            std::this_thread::yield();
        }
    });
    constexpr std::uint32_t kPackages = 400;
    std::uint32_t sent = 0;
    std::vector<Bytes> received;
    Bytes buf(4096);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (received.size() < kPackages && std::chrono::steady_clock::now() < deadline) {
        // At most 8 in flight, so the read queue never overflows.
        if (sent < kPackages && sent - received.size() < 8) {
            const Bytes p = numberedPayload(sent, sent * 37 % 700);
            if (channel->WritePackage(p.data(), p.size()) > 0)
                ++sent;
        }
        const int n = channel->ReadPackage(buf.data(), buf.size());
        if (n > 0)
            received.emplace_back(buf.begin(), buf.begin() + n);
        else
            std::this_thread::yield();
    }
    stop = true;
    reader.join();
    ASSERT_EQ(received.size(), kPackages);
    for (std::uint32_t i = 0; i < kPackages; ++i)
        ASSERT_EQ(received[i], numberedPayload(i, i * 37 % 700)) << "package " << i;
}

// Settings change, purges and switches while the reader thread works: whatever arrives is a
// whole package that was sent, in the order sent.
TEST_F(Channel, SwitchesWhileTheReaderThreadRuns) {
    engine.setLoopback(true);
    engine.setWriteRoom(61);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            engine.notify(EV_RXCHAR | EV_TXEMPTY);
            std::this_thread::yield();
        }
    });
    std::vector<Bytes> sent;
    std::vector<Bytes> received;
    Bytes buf(4096);
    for (std::uint32_t round = 0; round < 3000; ++round) {
        const Bytes p = numberedPayload(round, round % 300);
        if (channel->WritePackage(p.data(), p.size()) > 0)
            sent.push_back(p);
        const int n = channel->ReadPackage(buf.data(), buf.size());
        if (n > 0)
            received.emplace_back(buf.begin(), buf.begin() + n);
        switch (round % 97) {
        case 10:
            channel->fSetActive(false);
            channel->fSetActive(true);
            break;
        case 30:
            channel->fSetPkgSz(round % 2 ? 2048 : 4096);
            break;
        case 50:
            channel->fSetQSize(round % 2 ? 4 : 16);
            break;
        case 70:
            channel->PurgeRead();
            channel->PurgeWrite();
            break;
        case 90:
            channel->fSetPkgType(cptFrameHeadTail);
            break;
        }
        std::this_thread::yield();
    }
    // Once the churn stops, the line works again: a last package goes through.
    channel->fSetQSize(16);
    const Bytes last = numberedPayload(99999, 10);
    ASSERT_TRUE(waitUntil([&] { return channel->WritePackage(last.data(), last.size()) > 0; }));
    sent.push_back(last);
    EXPECT_TRUE(waitUntil([&] {
        const int n = channel->ReadPackage(buf.data(), buf.size());
        if (n > 0)
            received.emplace_back(buf.begin(), buf.begin() + n);
        return !received.empty() && received.back() == last;
    }));
    stop = true;
    reader.join();
    std::size_t at = 0;
    for (const Bytes& r : received) {
        while (at < sent.size() && sent[at] != r)
            ++at;
        ASSERT_LT(at, sent.size()) << "received " << toHex(r) << " out of order or damaged";
        ++at;
    }
}

// Channels come and go while notices arrive: the destructor waits for the engine to let go of
// the handler and joins the worker before freeing anything.
TEST(TCommPackageLifetime, DestroyedWhileNoticesArrive) {
    FakeCommEngine engine;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            engine.receive(frameOf({1}));
            engine.notify(EV_RXCHAR | EV_TXEMPTY);
        }
    });
    for (int i = 0; i < 50; ++i) {
        auto channel = std::make_unique<TCommPackage>(&engine);
        channel->fSetPkgType(i % 2 ? cptFrameTimeout : cptFrameHeadTail);
        channel->fSetPkgInterval(1);
        channel->fSetActive(true);
        channel->WritePackage(fromHex("01").data(), 1);
    }
    stop = true;
    reader.join();
    EXPECT_FALSE(engine.notifyHandler()) << "the original, empty handler is back";
}

} // namespace
