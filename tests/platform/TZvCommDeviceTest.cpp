#include "TZvCommDevice.h"

#include "DisplayProtocol.h"
#include "EComm32Error.h"
#include "PtyPair.h"
#include "TCommPackage.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <thread>

namespace {

using Bytes = PtyPair::Bytes;
using namespace std::chrono_literals;

constexpr unsigned char kHead = kDisplayFrameFormat.FrameHead;
constexpr unsigned char kTail = kDisplayFrameFormat.FrameTail;
constexpr unsigned char kCtrl = kDisplayFrameFormat.FrameCtrl;
constexpr unsigned char kXon = 0x11;
constexpr unsigned char kXoff = 0x13;

// The far end's frames: head, payload with the escape byte before every mark, tail.
Bytes frame(const Bytes& payload) {
    Bytes out{kHead};
    for (const unsigned char b : payload) {
        if (b == kHead || b == kTail || b == kCtrl)
            out.push_back(kCtrl);
        out.push_back(b);
    }
    out.push_back(kTail);
    return out;
}

Bytes numbered(std::size_t length, unsigned char number) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>((i + number * 7) % 0x80);
    return bytes;
}

// A package as a slot image for cptCompatiblePkg: Length, then the bytes, in a slot of
// 4 + PackageSize bytes.
Bytes slotImage(const Bytes& payload, std::size_t packageSize) {
    Bytes slot(4 + packageSize, 0);
    const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(slot.data(), &length, 4);
    std::memcpy(slot.data() + 4, payload.data(), payload.size());
    return slot;
}

// The package a slot image holds: its Length bytes; what lies beyond them means nothing.
Bytes slotPayload(const Bytes& slot) {
    std::uint32_t length = 0;
    std::memcpy(&length, slot.data(), 4);
    if (length > slot.size() - 4)
        return Bytes(slot.size() + 1, 0); // a Length no slot can hold
    return Bytes(slot.begin() + 4, slot.begin() + 4 + length);
}

struct Notice {
    int mask;
    QThread* thread;
    TZvCommDevice* sender;
};

// The component as the program sets it up, on the slave side of a pseudo-terminal; the test is
// the device at the far end.
class TZvCommDeviceTest : public ::testing::Test {
protected:
    TZvCommDeviceTest() {
        device.setPortName(QString::fromStdString(pty.slavePath()));
        device.setBaud(br9600);
        device.setPackageType(kDisplayPackageType);
        device.FrameSettings().fSetFrameHead(kHead);
        device.FrameSettings().fSetFrameTail(kTail);
        device.FrameSettings().fSetFrameCtrl(kCtrl);
        device.setPackageSize(kDisplayFrameFormat.PackageSize);
        device.fSetUsePackage(true);
        QObject::connect(&device, &TZvCommDevice::OnPackage,
                         [this](TZvCommDevice* sender, int mask) {
                             packageNotices.push_back({mask, QThread::currentThread(), sender});
                         });
        QObject::connect(&device, &TZvCommDevice::OnCommNotify,
                         [this](TZvCommDevice* sender, int mask) {
                             commNotices.push_back({mask, QThread::currentThread(), sender});
                         });
    }

    void openWithXonXoff() {
        CommLineSettings line = device.lineSettings();
        line.flowControl = FlowControl::XonXoff;
        device.setLineSettings(line);
        device.fSetActive(true);
    }

    // Stops the line towards the far end; returns once the component's terminal took the XOFF.
    void stopLine() {
        const unsigned long long before = device.comm().receivedBytes();
        ASSERT_TRUE(pty.writeMaster(Bytes{kXoff, 0x00}));
        ASSERT_TRUE(waitUntil([&] { return device.comm().receivedBytes() == before + 1; }));
    }

    // Sends bytes from the far end and returns once the channel has decoded all of them.
    void receive(const Bytes& bytes) {
        const unsigned long long before = device.comm().receivedBytes();
        ASSERT_TRUE(pty.writeMaster(bytes));
        ASSERT_TRUE(waitUntil([&] {
            return device.comm().receivedBytes() == before + bytes.size() &&
                   device.comm().inQueueCount() == 0;
        }));
        // Decoding runs inside the engine's notice; swapping the handler waits for it to end.
        device.comm().setNotifyHandler(device.comm().notifyHandler());
    }

    Bytes readPackage(unsigned long size = 4096) {
        Bytes buf(size);
        const int n = device.ReadPackage(buf.data(), size);
        buf.resize(static_cast<std::size_t>(std::max(n, 0)));
        return buf;
    }

    int count(const std::vector<Notice>& notices, int bits) const {
        return static_cast<int>(std::count_if(notices.begin(), notices.end(),
                                              [&](const Notice& n) { return n.mask & bits; }));
    }

    PtyPair pty;
    TZvCommDevice device;
    std::vector<Notice> packageNotices;
    std::vector<Notice> commNotices;
};

TEST_F(TZvCommDeviceTest, DefaultsAndSettings) {
    TZvCommDevice fresh;
    EXPECT_EQ(fresh.PortName(), "COM3");
    EXPECT_EQ(fresh.PortNo(), 3);
    EXPECT_EQ(fresh.lineSettings(), CommLineSettings{});
    EXPECT_EQ(fresh.Baud(), 9600u);
    EXPECT_EQ(fresh.InQueueSize(), 8192u);
    EXPECT_EQ(fresh.OutQueueSize(), 8192u);
    EXPECT_EQ(fresh.AutoAnswer(), 0);
    EXPECT_FALSE(fresh.UsePackage());
    EXPECT_TRUE(fresh.SyncEvents());
    EXPECT_FALSE(fresh.fGetActive());
    EXPECT_EQ(fresh.QueueSize(), 16u);
    EXPECT_EQ(fresh.PackageSize(), 4096u);
    EXPECT_EQ(fresh.PackageType(), cptFrameTimeout);
    EXPECT_EQ(fresh.PackageInterval(), 50u);
    EXPECT_EQ(fresh.FrameSettings().fGetFrameHead(), 0xEB);
    EXPECT_EQ(fresh.FrameSettings().fGetFrameTail(), 0xEE);
    EXPECT_EQ(fresh.FrameSettings().fGetFrameCtrl(), 0xEC);
    EXPECT_FALSE(fresh.FrameSettings().fGetDblFrMark());

    fresh.setPortNo(7);
    EXPECT_EQ(fresh.PortName(), "COM7");
    fresh.setPortName("/dev/ttyUSB0");
    EXPECT_EQ(fresh.PortNo(), 0);

    // Assigning frame settings copies the three marks but not DoubleFrameMark.
    device.FrameSettings().fSetDblFrMark(true);
    fresh.fSetFrameSettings(device.FrameSettings());
    EXPECT_EQ(fresh.FrameSettings().fGetFrameHead(), kHead);
    EXPECT_EQ(fresh.FrameSettings().fGetFrameTail(), kTail);
    EXPECT_EQ(fresh.FrameSettings().fGetFrameCtrl(), kCtrl);
    EXPECT_FALSE(fresh.FrameSettings().fGetDblFrMark());
}

TEST_F(TZvCommDeviceTest, FramesOnTheLineForEachPackageType) {
    device.fSetActive(true);
    ASSERT_TRUE(device.fGetActive());
    const Bytes payload{0x00, 0xDB, 0x41};
    const struct {
        TCommPackageType type;
        bool doubleMarks;
        Bytes line;
    } rows[] = {
        {cptFrameHeadTail, false, {0xDB, 0x00, 0xDC, 0xDB, 0x41, 0xDE}},
        {cptFrameHeadTail, true, {0xDB, 0xDB, 0x00, 0xDC, 0xDB, 0x41, 0xDE, 0xDE}},
        {cptCompatiblePkg, false, {0xDB, 0x00, 0xDC, 0xDB, 0x41, 0xDE}},
        {cptFrameTimeout, false, {0x00, 0xDB, 0x41}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        device.setPackageType(row.type);
        device.FrameSettings().fSetDblFrMark(row.doubleMarks);
        if (row.type == cptCompatiblePkg) {
            const Bytes slot = slotImage(payload, device.PackageSize());
            EXPECT_TRUE(device.WritePackage(slot.data()));
        } else {
            EXPECT_EQ(device.WritePackage(payload.data(), payload.size()), 3);
            // The one-argument form hands over nothing for these types.
            EXPECT_FALSE(device.WritePackage(payload.data()));
        }
        EXPECT_EQ(pty.readMaster(row.line.size()), row.line);
    }
    EXPECT_TRUE(pty.readMaster(1, 100ms).empty());

    // Two quick writes leave whole and in call order.
    device.setPackageType(cptFrameHeadTail);
    device.FrameSettings().fSetDblFrMark(false);
    const Bytes first{'A', kTail}, second{'B'};
    ASSERT_EQ(device.WritePackage(first.data(), first.size()), 2);
    ASSERT_EQ(device.WritePackage(second.data(), second.size()), 1);
    const Bytes expected{kHead, 'A', kCtrl, kTail, kTail, kHead, 'B', kTail};
    EXPECT_EQ(pty.readMaster(expected.size()), expected);
}

TEST_F(TZvCommDeviceTest, AllMarkPackageLeavesAsOneFrameInMoreThanOneStep) {
    openWithXonXoff();
    stopLine();
    const Bytes marks(4096, kCtrl);
    ASSERT_EQ(device.WritePackage(marks.data(), marks.size()), 4096);
    // The engine took what its 8192-byte buffer holds; the rest of the frame waits.
    EXPECT_EQ(device.comm().outQueueCount(), 8192);

    ASSERT_TRUE(pty.writeMaster(Bytes{kXon}));
    Bytes expected{kHead};
    for (int i = 0; i < 4096; ++i) {
        expected.push_back(kCtrl);
        expected.push_back(kCtrl);
    }
    expected.push_back(kTail);
    ASSERT_EQ(expected.size(), 8194u);
    EXPECT_EQ(pty.readMaster(8194), expected);
    EXPECT_TRUE(pty.readMaster(1, 100ms).empty());
}

TEST_F(TZvCommDeviceTest, PackagesPileUpWhileTheLineIsStoppedUntilTheQueueIsFull) {
    openWithXonXoff();
    stopLine();
    // Frames of 4098 bytes: the first fits the engine's buffer, the second only in part, and
    // then 15 packages wait in the 16-slot queue.
    Bytes line;
    int accepted = 0;
    for (unsigned char n = 0; n < 20; ++n) {
        const Bytes payload = numbered(4096, n);
        const int result = device.WritePackage(payload.data(), payload.size());
        if (result == 0)
            break;
        EXPECT_EQ(result, 4096);
        ++accepted;
        const Bytes f = frame(payload);
        line.insert(line.end(), f.begin(), f.end());
    }
    EXPECT_EQ(accepted, 17);

    ASSERT_TRUE(pty.writeMaster(Bytes{kXon}));
    EXPECT_EQ(pty.readMaster(line.size(), 20s), line);
}

TEST_F(TZvCommDeviceTest, ReceivedPackagesWaitUntilTheQueueIsFull) {
    device.fSetActive(true);
    Bytes bytes;
    for (unsigned char n = 1; n <= 16; ++n) {
        const Bytes f = frame(Bytes{n, kHead, n});
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    receive(bytes);
    for (unsigned char n = 1; n <= 15; ++n)
        EXPECT_EQ(readPackage(), (Bytes{n, kHead, n}));
    EXPECT_TRUE(readPackage().empty()); // the 16th found the queue full
}

TEST_F(TZvCommDeviceTest, PeekAndShortBuffers) {
    device.fSetActive(true);
    receive(frame(Bytes{'h', 'e', 'l', 'l', 'o'}));
    receive(frame(numbered(4096, 3)));
    unsigned char buf[8] = {};
    EXPECT_EQ(device.ReadPackage(buf, 0), 5);
    EXPECT_EQ(device.ReadPackage(nullptr, 10), 5);
    EXPECT_TRUE(device.ReadPackage(buf)); // a peek too: the package stays
    EXPECT_EQ(device.ReadPackage(buf, 3), 3);
    EXPECT_EQ(Bytes(buf, buf + 3), (Bytes{'h', 'e', 'l'}));
    // The rest of the cut package is gone; the next one fills a buffer of PackageSize bytes.
    EXPECT_EQ(readPackage(4096), numbered(4096, 3));
    EXPECT_EQ(device.ReadPackage(buf, 8), 0);
    EXPECT_FALSE(device.ReadPackage(buf));

    // An empty frame is a package of length 0: removed, and read as 0 like nothing.
    receive(Bytes{kHead, kTail});
    receive(frame(Bytes{'x'}));
    EXPECT_EQ(device.ReadPackage(buf, 8), 0);
    EXPECT_EQ(device.ReadPackage(buf, 8), 1);
}

TEST_F(TZvCommDeviceTest, CompatiblePackagesAreSlotImages) {
    device.setPackageType(cptCompatiblePkg);
    device.setPackageSize(64);
    device.fSetActive(true);
    receive(frame(Bytes{1, kCtrl, 2}));
    Bytes slot(4 + 64, 0xFF);
    EXPECT_EQ(device.ReadPackage(slot.data(), 0), 1);
    EXPECT_EQ(slotPayload(slot), (Bytes{1, kCtrl, 2}));
    EXPECT_FALSE(device.ReadPackage(slot.data()));

    receive(frame(Bytes{9}));
    EXPECT_TRUE(device.ReadPackage(slot.data()));
    EXPECT_EQ(slotPayload(slot), Bytes{9});
}

class FrameTimeoutTest : public TZvCommDeviceTest {
protected:
    FrameTimeoutTest() { device.setPackageType(cptFrameTimeout); }

    // Waits for the next package the channel closes.
    Bytes nextPackage(std::chrono::milliseconds timeout = 5s) {
        Bytes package;
        waitUntil(
            [&] {
                package = readPackage();
                return !package.empty();
            },
            timeout);
        return package;
    }
};

TEST_F(FrameTimeoutTest, ShortGapsNeverSplitAPackage) {
    device.setPackageInterval(500);
    device.fSetActive(true);
    const Bytes all = numbered(40, 1);
    for (std::size_t i = 0; i < all.size(); i += 8) {
        ASSERT_TRUE(pty.writeMaster(all.data() + i, 8));
        std::this_thread::sleep_for(5ms); // the gap on the line
    }
    EXPECT_EQ(nextPackage(), all);
}

TEST_F(FrameTimeoutTest, GapsOverTwoIntervalsAlwaysEndAPackage) {
    device.setPackageInterval(20);
    device.fSetActive(true);
    const Bytes first = numbered(10, 1), second = numbered(10, 2);
    ASSERT_TRUE(pty.writeMaster(first));
    std::this_thread::sleep_for(300ms); // the gap on the line: fifteen intervals
    ASSERT_TRUE(pty.writeMaster(second));
    EXPECT_EQ(nextPackage(), first);
    EXPECT_EQ(nextPackage(), second);
}

TEST_F(FrameTimeoutTest, BurstLongerThanPackageSizeIsCut) {
    device.setPackageSize(100);
    device.setPackageInterval(100);
    device.fSetActive(true);
    const Bytes burst = numbered(250, 4);
    ASSERT_TRUE(pty.writeMaster(burst));
    EXPECT_EQ(nextPackage(), Bytes(burst.begin(), burst.begin() + 100));
    EXPECT_TRUE(nextPackage(300ms).empty());
}

TEST_F(TZvCommDeviceTest, SwitchingAndResizingDiscardWhatWasQueued) {
    openWithXonXoff();
    const struct {
        const char* change;
        std::function<void(TZvCommDevice&)> apply;
    } rows[] = {
        {"QueueSize", [](TZvCommDevice& d) { d.setQueueSize(16); }},
        {"PackageSize", [](TZvCommDevice& d) { d.setPackageSize(4096); }},
        {"PackageType", [](TZvCommDevice& d) { d.setPackageType(cptFrameHeadTail); }},
        {"UsePackage off and on",
         [](TZvCommDevice& d) {
             d.fSetUsePackage(false);
             d.fSetUsePackage(true);
         }},
        {"PurgeRead and PurgeWrite",
         [](TZvCommDevice& d) {
             d.PurgeRead(false);
             d.PurgeWrite(false);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        ASSERT_TRUE(device.fGetActive());
        receive(frame(Bytes{'r'}));
        stopLine();
        const Bytes big = numbered(4096, 1), small{0xAA}; // 0xAA is in no numbered package
        ASSERT_EQ(device.WritePackage(big.data(), big.size()), 4096);
        ASSERT_EQ(device.WritePackage(big.data(), big.size()), 4096); // in the engine in part
        ASSERT_EQ(device.WritePackage(small.data(), 1), 1);           // waits in the queue
        ASSERT_EQ(device.ReadPackage(nullptr, 0), 1);

        row.apply(device);
        EXPECT_EQ(device.ReadPackage(nullptr, 0), 0);
        ASSERT_TRUE(pty.writeMaster(Bytes{kXon}));
        // What the engine had taken may still go out; the queued package never does.
        const Bytes line = pty.readMaster(100000, 300ms);
        EXPECT_EQ(std::count(line.begin(), line.end(), 0xAA), 0);
        EXPECT_LE(line.size(), 8192u);
    }
}

TEST_F(TZvCommDeviceTest, NoticesReachTheOwnerOnItsThread) {
    device.fSetActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(commNotices, EV_MODEMCHANGE) == 1; }));
    EXPECT_EQ(count(packageNotices, EV_MODEMCHANGE), 0); // the channel comes on after opening

    ASSERT_TRUE(pty.writeMaster(frame(Bytes{1})));
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(packageNotices, EV_RXCHAR) >= 1; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(commNotices, EV_RXCHAR) >= 1; }));
    const Bytes out{2};
    ASSERT_EQ(device.WritePackage(out.data(), 1), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(packageNotices, EV_TXEMPTY) >= 1; }));
    for (const auto* list : {&packageNotices, &commNotices}) {
        for (const Notice& n : *list) {
            EXPECT_EQ(n.thread, QThread::currentThread());
            EXPECT_EQ(n.sender, &device);
        }
    }

    packageNotices.clear();
    commNotices.clear();
    device.fSetActive(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(commNotices, EV_MODEMCHANGE) == 1; }));
    // The channel was still on when the port closed: its owner hears of it once.
    EXPECT_EQ(count(packageNotices, EV_MODEMCHANGE), 1);
}

// Counts the calls posted to an object: what a notice for the owner's thread costs.
class PostedCalls : public QObject {
public:
    explicit PostedCalls(QObject* target) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(TZvCommDeviceTest, NoticesNobodyListensToAreNotPostedAndALateListenerHearsTheNext) {
    QObject::disconnect(&device, nullptr, nullptr, nullptr);
    PostedCalls posted(&device);
    device.fSetActive(true);
    const Bytes first = frame(Bytes{1});
    ASSERT_TRUE(pty.writeMaster(first));
    ASSERT_TRUE(waitUntil([&] { return device.comm().receivedBytes() >= first.size(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.count, 0);

    int heard = 0;
    QObject::connect(&device, &TZvCommDevice::OnPackage, [&heard](TZvCommDevice*, int mask) {
        if ((mask & EV_RXCHAR) != 0)
            ++heard;
    });
    ASSERT_TRUE(pty.writeMaster(frame(Bytes{2})));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard >= 1; }));
    EXPECT_GE(posted.count, 1);
}

TEST_F(TZvCommDeviceTest, WithoutSyncEventsNoticesComeFromTheNotifyingThread) {
    // The fixture's recorders are not made for other threads.
    QObject::disconnect(&device, nullptr, nullptr, nullptr);
    device.setSyncEvents(false);
    std::atomic<int> fromOtherThreads{0};
    QObject::connect(
        &device, &TZvCommDevice::OnPackage, &device,
        [&](TZvCommDevice*, int mask) {
            if ((mask & EV_RXCHAR) != 0 && QThread::currentThread() != qApp->thread())
                ++fromOtherThreads;
        },
        Qt::DirectConnection);
    device.fSetActive(true);
    ASSERT_TRUE(pty.writeMaster(frame(Bytes{1})));
    EXPECT_TRUE(waitUntil([&] { return fromOtherThreads.load() >= 1; }));
}

TEST_F(TZvCommDeviceTest, UsePackageSwitchesTheChannelAndKeepsThePort) {
    device.fSetActive(true);
    device.fSetUsePackage(false);
    EXPECT_TRUE(device.fGetActive());
    EXPECT_TRUE(device.comm().isOpen());
    const Bytes raw{'r', 'a', 'w'};
    ASSERT_EQ(device.Write(raw.data(), 3), 3);
    EXPECT_EQ(pty.readMaster(3), raw);
    ASSERT_TRUE(pty.writeMaster(Bytes{kHead, 'x', kTail}));
    Bytes got;
    ASSERT_TRUE(waitUntil([&] {
        unsigned char buf[8];
        const long n = device.Read(buf, sizeof buf);
        got.insert(got.end(), buf, buf + n);
        return got.size() >= 3;
    }));
    EXPECT_EQ(got, (Bytes{kHead, 'x', kTail}));

    device.fSetUsePackage(true);
    EXPECT_TRUE(device.fGetActive());
    ASSERT_EQ(device.Write(raw.data(), 3), 3);
    EXPECT_EQ(pty.readMaster(5), frame(raw));
    receive(frame(Bytes{'y'}));
    unsigned char buf[8];
    EXPECT_EQ(device.Read(buf, sizeof buf), 1);

    device.fSetActive(false);
    EXPECT_FALSE(device.fGetActive());
    device.fSetUsePackage(false);
    device.fSetActive(true); // without packages, only the port opens
    EXPECT_TRUE(device.fGetActive());
    EXPECT_EQ(device.WritePackage(raw.data(), 3), 0);
}

TEST_F(TZvCommDeviceTest, FailedOpenLeavesEverythingOff) {
    device.setPortName("/dev/tickerlum-no-such-device");
    int code = 0;
    try {
        device.fSetActive(true);
    } catch (const EComm32Error& e) {
        code = e.ErrorCode();
    }
    EXPECT_EQ(code, EComm32Error::OpenPort);
    EXPECT_FALSE(device.fGetActive());
    EXPECT_FALSE(device.comm().isOpen());
    const Bytes payload{1};
    EXPECT_EQ(device.WritePackage(payload.data(), 1), 0);
}

// The owner hears which port went away and which device was behind it, after the port has
// been closed, and hears of every opening, the one after the loss included.
TEST_F(TZvCommDeviceTest, LostDeviceClosesThePortAndTellsTheOwner) {
    std::vector<QStringList> lost;
    int opened = 0;
    QObject::connect(&device, &TZvCommDevice::portLost,
                     [&](const QString& portName, const QString& devicePath) {
                         EXPECT_FALSE(device.fGetActive());
                         lost.push_back({portName, devicePath});
                     });
    QObject::connect(&device, &TZvCommDevice::portOpened, [&] {
        EXPECT_TRUE(device.fGetActive());
        ++opened;
    });
    const QString path = QString::fromStdString(pty.slavePath());
    device.fSetActive(true);
    device.fSetActive(true); // open already: no second opening
    EXPECT_EQ(opened, 1);
    pty.closeMaster();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost.size() == 1; }));
    EXPECT_EQ(lost[0], QStringList({path, path}));
    EXPECT_FALSE(device.fGetActive());
    EXPECT_FALSE(device.comm().isLost());
    EXPECT_TRUE(device.comm().devicePath().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(commNotices, EV_PORTLOST) == 1; }));

    PtyPair other;
    device.setPortName(QStringLiteral("COM3"));
    qputenv("TICKERLUM_COM3", QByteArray::fromStdString(other.slavePath()));
    device.fSetActive(true);
    qunsetenv("TICKERLUM_COM3");
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(device.comm().portName(), "COM3");
    EXPECT_EQ(device.comm().devicePath(), other.slavePath());
    EXPECT_EQ(lost.size(), 1u);
}

// Code may open the port again before the queued close of a lost device has run: the loss is
// reported as on the slow path, and the old line's unread answers do not reach the new one.
TEST_F(TZvCommDeviceTest, OpeningAgainBeforeTheLostPortIsClosedReportsTheLossAndStartsClean) {
    int lost = 0;
    QString lostPath;
    QObject::connect(&device, &TZvCommDevice::portLost, [&](const QString&, const QString& path) {
        ++lost;
        lostPath = path;
    });
    device.fSetActive(true);
    receive(frame(Bytes{'o', 'l', 'd'}));
    pty.closeMaster();
    ASSERT_TRUE(waitUntil([&] { return device.comm().isLost(); })); // no event loop: not closed

    PtyPair other;
    device.setPortName(QString::fromStdString(other.slavePath()));
    device.fSetActive(true);
    EXPECT_EQ(lost, 1);
    // The lost device, not the one the name leads to now.
    EXPECT_EQ(lostPath.toStdString(), pty.slavePath());
    EXPECT_TRUE(device.fGetActive());
    EXPECT_EQ(readPackage(), Bytes{});

    // The queued close finds the new port open and leaves it so.
    QTest::qWait(50);
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(device.fGetActive());
    const Bytes payload{'n', 'e', 'w'};
    ASSERT_EQ(device.WritePackage(payload.data(), 3), 3);
    EXPECT_EQ(other.readMaster(5), frame(payload));
}

} // namespace
