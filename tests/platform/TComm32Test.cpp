/*
 * Drives the TComm32 serial engine against a pseudo-terminal: the engine opens the slave side and
 * the test plays the far end through the master, or puts a second engine there. The fixture
 * installs a NoticeLog handler before each Open, so the notices Open itself sends are recorded
 * with the thread that sent them. Tests cover how Open applies line settings and Close restores
 * them, how bytes pass through the engine's fixed-size queues, how XOFF stalls output so buffer
 * limits show, and the error codes, log lines and notices of failed opens, hang-ups and handler
 * changes.
 */
#include "TComm32.h"

#include "EComm32Error.h"
#include "LogCapture.h"
#include "NoticeLog.h"
#include "PtyPair.h"
#include "TermiosLine.h"
#include "TermiosSpeed.h"
#include "WaitUntil.h"

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = PtyPair::Bytes;
using namespace std::chrono_literals;

// XON and XOFF resume and stop the engine's output when it runs with software flow control;
// stopping it is what lets the write queue fill.
constexpr unsigned char kXon = 0x11;
// A buffer size that cannot be had, without asking the allocator (sanitizers abort on that).
constexpr unsigned long kNoMemoryHoldsThis = std::numeric_limits<unsigned long>::max();
constexpr unsigned char kXoff = 0x13;

// Deterministic bytes from a linear congruential sequence, keeping bits 16 to 23 of each state, so
// whole streams can be compared; seed 1 gives the state 1103527590, then 16838 after the shift and
// the byte 198.
Bytes pattern(std::size_t length, unsigned seed = 1) {
    Bytes bytes(length);
    unsigned value = seed;
    for (auto& b : bytes) {
        value = value * 1103515245u + 12345u;
        b = static_cast<unsigned char>(value >> 16);
    }
    return bytes;
}

// Counts the entries of /proc/self/fd; the dot entries and the directory's own descriptor add a
// constant, which cancels because the count is only compared before and after. If the directory
// cannot be opened the count is 0.
int openDescriptorCount() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

// Returns the code of a failed Open, or 0 when it succeeds, in which case the engine stays open;
// other exceptions pass through.
int openErrorCode(TComm32& comm, const std::string& name, const CommLineSettings& settings = {}) {
    try {
        comm.Open(name, settings);
    } catch (const EComm32Error& e) {
        return e.ErrorCode();
    }
    return 0;
}

int openErrorCodeOfDescriptor(TComm32& comm, int fd) {
    try {
        comm.OpenDescriptor(fd, "descriptor", {});
    } catch (const EComm32Error& e) {
        return e.ErrorCode();
    }
    return 0;
}

// An engine on the slave side of a pseudo-terminal; the test is the far end on the master.
class TComm32Test : public ::testing::Test {
protected:
    // The handler goes in before Open so the modem-change notice Open sends is recorded.
    void open(const CommLineSettings& settings = {}) {
        comm.setNotifyHandler(notices.handler());
        comm.Open(pty.slavePath(), settings);
    }

    // Everything the engine has received, waiting until count bytes came.
    Bytes readFromEngine(std::size_t count) {
        Bytes got;
        // Drains until Read returns 0 before checking the count; a timeout is not asserted here,
        // the bytes so far are returned and the caller's comparison reports the shortfall.
        waitUntil([&] {
            unsigned char chunk[4096];
            while (const long n = comm.Read(chunk, sizeof chunk))
                got.insert(got.end(), chunk, chunk + n);
            return got.size() >= count;
        });
        return got;
    }

    // Stops the engine's output with XOFF and returns once the engine's terminal has seen it.
    void stopOutput() {
        // A terminal handles its input in order, so once the marker after XOFF reaches the engine
        // the XOFF has taken effect; IXON consumes the XOFF itself, so only the marker is read.
        ASSERT_TRUE(pty.writeMaster(Bytes{kXoff, 'M'}));
        ASSERT_EQ(readFromEngine(1), Bytes{'M'});
    }

    // Members are destroyed in reverse order, so the engine closes before the notice log and the
    // pseudo-terminal it uses go away.
    PtyPair pty;
    NoticeLog notices;
    TComm32 comm;
};

// Each row opens with one framing and checks the terminal. A pseudo-terminal keeps only 8 data
// bits and no parity, so the second row's CS7 | PARENB | CSTOPB | CRTSCTS reads back as CS8 |
// CSTOPB | CRTSCTS, while rawLineTermios shows the full request. Speeds such as 14400, 56000 and
// 256000 must read back exactly, and Close must restore the control and input flags found before
// Open.
TEST_F(TComm32Test, OpenAppliesLineSettingsAndCloseRestoresTheDevice) {
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &before), 0);
    const struct {
        unsigned long baud;
        int dataBits;
        Parity parity;
        StopBits stopBits;
        FlowControl flow;
        tcflag_t cflags; // of CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS
        tcflag_t iflags; // of IXON | IXOFF
    } rows[] = {
        {9600, 8, Parity::None, StopBits::One, FlowControl::None, CS8, 0},
        {14400, 7, Parity::Even, StopBits::Two, FlowControl::RtsCts,
         CS7 | PARENB | CSTOPB | CRTSCTS, 0},
        {256000, 5, Parity::Odd, StopBits::OnePointFive, FlowControl::XonXoff,
         CS5 | PARENB | PARODD | CSTOPB, IXON | IXOFF},
        {115200, 6, Parity::Mark, StopBits::One, FlowControl::Both,
         CS6 | PARENB | PARODD | CMSPAR | CRTSCTS, IXON | IXOFF},
        {110, 8, Parity::Space, StopBits::Two, FlowControl::None, CS8 | PARENB | CMSPAR | CSTOPB,
         0},
        {56000, 8, Parity::None, StopBits::One, FlowControl::None, CS8, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.baud);
        CommLineSettings settings;
        settings.baud = row.baud;
        settings.dataBits = row.dataBits;
        settings.parity = row.parity;
        settings.stopBits = row.stopBits;
        settings.flowControl = row.flow;
        comm.Open(pty.slavePath(), settings);
        termios t{};
        ASSERT_EQ(::tcgetattr(pty.slave(), &t), 0);
        // A pseudo-terminal forces 8 data bits and no parity; the rest of the framing stays.
        EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS),
                  (row.cflags & ~(CSIZE | PARENB)) | CS8);
        EXPECT_EQ(rawLineTermios(t, settings).c_cflag &
                      (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS),
                  row.cflags);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), row.iflags);
        // The rest is raw mode: no line editing, echo or signal keys, no output processing, no CR
        // or NL translation or stripping, and at least one of CREAD and CLOCAL set.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u);
        EXPECT_NE(t.c_cflag & (CREAD | CLOCAL), 0u);
        EXPECT_EQ(terminalSpeed(pty.slave()), row.baud);
        comm.Close();
        termios after{};
        ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
    }
}

// Open sends EV_MODEMCHANGE once on the calling thread, Close sends it again at its end, and a
// second Close sends nothing.
TEST_F(TComm32Test, ModemChangeNoticeRightAfterOpenAndAtTheEndOfClose) {
    open();
    EXPECT_TRUE(comm.isOpen());
    auto all = notices.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].mask, EV_MODEMCHANGE);
    EXPECT_EQ(all[0].sender, &comm);
    EXPECT_EQ(all[0].thread, std::this_thread::get_id());

    comm.Close();
    EXPECT_FALSE(comm.isOpen());
    all = notices.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].mask, EV_MODEMCHANGE);
    EXPECT_EQ(all[1].thread, std::this_thread::get_id());

    comm.Close(); // closing a closed port is nothing
    EXPECT_EQ(notices.all().size(), 2u);
}

TEST_F(TComm32Test, ReceivedBytesArriveInOrderWithNoticesFromTheReaderThread) {
    open();
    const Bytes data = pattern(3000);
    // Pieces of every size, so reads split the stream at arbitrary places.
    std::size_t offset = 0;
    // Piece sizes run 1, 4, 13, 40, 121, 364 and 1093, summing to 1636; the next would be 3280, so
    // the last piece is the 1364 bytes left.
    for (std::size_t piece = 1; offset < data.size(); piece = piece * 3 + 1) {
        const std::size_t n = std::min(piece, data.size() - offset);
        ASSERT_TRUE(pty.writeMaster(data.data() + offset, n));
        offset += n;
    }
    EXPECT_EQ(readFromEngine(data.size()), data);
    const auto rx = notices.with(EV_RXCHAR);
    ASSERT_FALSE(rx.empty());
    // EV_RXCHAR comes from the engine's reader thread, not from the thread that opened the port.
    for (const auto& n : rx)
        EXPECT_NE(n.thread, std::this_thread::get_id());
    EXPECT_EQ(comm.Read(nullptr, 10), 0);
}

// While input keeps coming the reader thread reads on without sleeping in poll(); a
// transmit-empty notice and closing must still get through.
TEST_F(TComm32Test, UnbrokenInputStillLetsNoticesAndClosingThrough) {
    open();
    std::atomic<bool> streaming{true};
    std::atomic<std::size_t> sent{0};
    std::thread farEnd([&] {
        const Bytes chunk = pattern(512, 3);
        // Each write gives up after 200 ms, so once Close stops reading, the far end ends instead
        // of blocking.
        while (streaming && pty.writeMaster(chunk, 200ms))
            sent += chunk.size();
    });
    std::size_t received = 0;
    const auto take = [&] {
        unsigned char buf[4096];
        while (const long n = comm.Read(buf, sizeof buf))
            received += static_cast<std::size_t>(n);
    };
    // More than 200000 bytes received shows that input is streaming before the write is tried.
    EXPECT_TRUE(waitUntil([&] {
        take();
        return received > 200000;
    }));
    // Cleared so the count below sees only the notice that follows this write.
    notices.clear();
    const unsigned char byte = 0x42;
    ASSERT_EQ(comm.Write(&byte, 1), 1);
    EXPECT_TRUE(waitUntil([&] {
        take();
        return notices.count(EV_TXEMPTY) >= 1;
    }));
    EXPECT_NO_THROW(comm.Close());
    streaming = false;
    farEnd.join();
}

TEST_F(TComm32Test, BytesWaitInTheDriverWhileTheInputBufferIsFull) {
    open();
    const Bytes data = pattern(50000, 7);
    std::thread farEnd([&] { EXPECT_TRUE(pty.writeMaster(data, 20s)); });
    // The input queue holds 8192 bytes by default; it fills while the far end is still writing,
    // the rest waits in the driver, and all of it still arrives in order once the queue is
    // drained.
    EXPECT_TRUE(waitUntil([&] { return comm.inQueueCount() == 8192; }));
    EXPECT_EQ(readFromEngine(data.size()), data);
    farEnd.join();
}

TEST_F(TComm32Test, EveryByteOfManyWritesArrivesWhileTheLineIsBusy) {
    open();
    // The far end reads in small bites, so the line fills up and the output buffer and the
    // writer thread take turns with the direct path, thousands of times.
    const Bytes data = pattern(400000, 13);
    Bytes got;
    std::thread farEnd([&] {
        while (got.size() < data.size()) {
            // Reads at most 700 bytes at a time so the line backs up; an empty bite ends the loop,
            // which lets join return.
            const Bytes bite = pty.readMaster(std::min<std::size_t>(700, data.size() - got.size()));
            if (bite.empty())
                break;
            got.insert(got.end(), bite.begin(), bite.end());
        }
    });
    std::size_t offset = 0;
    std::size_t piece = 1;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (offset < data.size() && std::chrono::steady_clock::now() < deadline) {
        const std::size_t n = std::min(piece, data.size() - offset);
        // Write returns how many bytes it took, possibly 0 when the buffer is full; the loop then
        // yields and offers the rest again.
        const long taken = comm.Write(data.data() + offset, static_cast<long>(n));
        offset += static_cast<std::size_t>(taken);
        // Sizes run 1, 8, 57, 400, 2801, 4599 and on, always between 1 and 5003.
        piece = piece * 7 % 5003 + 1;
        if (taken == 0)
            std::this_thread::yield();
    }
    farEnd.join();
    EXPECT_EQ(offset, data.size());
    // EXPECT_TRUE keeps a failure from printing 400000 bytes; the message gives the counts
    // instead.
    EXPECT_TRUE(got == data) << got.size() << " of " << data.size() << " bytes arrived";
}

TEST_F(TComm32Test, WriteTakesWhatFitsAndEveryWriteIsFollowedByTransmitEmpty) {
    CommLineSettings settings;
    settings.flowControl = FlowControl::XonXoff;
    open(settings);
    stopOutput();
    // The driver takes nothing while the line is stopped: the buffer takes what fits.
    const Bytes data = pattern(10000, 5);
    // With the line stopped the driver takes nothing, so the default 8192-byte output queue takes
    // the first 8192 of 10000 and then nothing more; no EV_TXEMPTY comes while bytes wait.
    ASSERT_EQ(comm.Write(data.data(), 10000), 8192);
    EXPECT_EQ(comm.Write(data.data(), 1), 0);
    EXPECT_EQ(comm.outQueueCount(), 8192);
    EXPECT_EQ(notices.count(EV_TXEMPTY), 0);
    EXPECT_TRUE(pty.readMasterAvailable().empty());

    // XON lets exactly the queued 8192 bytes through; then EV_TXEMPTY comes from an engine thread
    // and the queue is empty.
    ASSERT_TRUE(pty.writeMaster(Bytes{kXon}));
    EXPECT_EQ(pty.readMaster(8192), Bytes(data.begin(), data.begin() + 8192));
    EXPECT_TRUE(waitUntil([&] { return notices.count(EV_TXEMPTY) >= 1; }));
    for (const auto& n : notices.with(EV_TXEMPTY))
        EXPECT_NE(n.thread, std::this_thread::get_id());
    EXPECT_EQ(comm.outQueueCount(), 0);

    // With the line moving, the driver takes the bytes at once; the notice follows all the same.
    notices.clear();
    // The remaining 1808 bytes, 10000 less 8192, go straight to the driver, and EV_TXEMPTY follows
    // even so; a zero length or a null buffer takes nothing.
    ASSERT_EQ(comm.Write(data.data() + 8192, 1808), 1808);
    EXPECT_EQ(pty.readMaster(1808), Bytes(data.begin() + 8192, data.end()));
    EXPECT_TRUE(waitUntil([&] { return notices.count(EV_TXEMPTY) >= 1; }));
    EXPECT_EQ(comm.Write(data.data(), 0), 0);
    EXPECT_EQ(comm.Write(nullptr, 5), 0);
}

TEST_F(TComm32Test, HandlerThatSendsFromItsNoticesKeepsGoing) {
    // Sends one piece per EV_TXEMPTY, as the package channel does; the first from EV_RXCHAR.
    const Bytes data = pattern(20000, 21);
    std::atomic<std::size_t> offset{0};
    // Runs on the engine's threads, so offset is atomic; one byte from the far end starts the
    // chain, and each EV_TXEMPTY sends the next of 20 pieces of 1000 bytes from within the notice.
    comm.setNotifyHandler([&](TObject*, int mask) {
        if ((mask & (EV_RXCHAR | EV_TXEMPTY)) == 0 || offset >= data.size())
            return;
        const std::size_t n = std::min<std::size_t>(1000, data.size() - offset);
        offset += static_cast<std::size_t>(comm.Write(data.data() + offset, static_cast<long>(n)));
    });
    comm.Open(pty.slavePath(), {});
    ASSERT_TRUE(pty.writeMaster(Bytes{1}));
    EXPECT_EQ(pty.readMaster(data.size()), data);
    comm.Close();
}

TEST_F(TComm32Test, PurgeWriteDropsUnsentBytes) {
    CommLineSettings settings;
    settings.flowControl = FlowControl::XonXoff;
    open(settings);
    stopOutput();
    const Bytes data = pattern(6000, 9);
    ASSERT_EQ(comm.Write(data.data(), 6000), 6000);
    // The 6000 bytes fit the queue but sat behind XOFF, so dropping them empties the queue and
    // sends one EV_TXEMPTY; after XON only the five new bytes arrive, and nothing more within 200
    // ms.
    comm.PurgeWrite(false);
    EXPECT_EQ(comm.outQueueCount(), 0);
    // The buffer ran empty, so a frame waiting for room may go on.
    EXPECT_TRUE(waitUntil([&] { return notices.count(EV_TXEMPTY) == 1; }));

    ASSERT_TRUE(pty.writeMaster(Bytes{kXon}));
    const Bytes after{'a', 'f', 't', 'e', 'r'};
    ASSERT_EQ(comm.Write(after.data(), 5), 5);
    EXPECT_EQ(pty.readMaster(5), after);
    EXPECT_TRUE(pty.readMaster(1, 200ms).empty());
}

TEST_F(TComm32Test, PurgeReadDropsUnreadBytes) {
    open();
    const Bytes old = pattern(500, 11);
    ASSERT_TRUE(pty.writeMaster(old));
    ASSERT_TRUE(waitUntil([&] { return comm.inQueueCount() == 500; }));
    // Drops the 500 queued bytes, so the next read finds nothing and only bytes sent afterwards
    // arrive.
    comm.PurgeRead(false);
    EXPECT_EQ(comm.inQueueCount(), 0);
    unsigned char byte = 0;
    EXPECT_EQ(comm.Read(&byte, 1), 0);

    const Bytes fresh{1, 2, 3};
    ASSERT_TRUE(pty.writeMaster(fresh));
    EXPECT_EQ(readFromEngine(3), fresh);
}

// Before Open and after Close each call returns 0 or does nothing, without throwing, and nothing
// reaches the far end.
TEST_F(TComm32Test, ClosedEngineDoesNothing) {
    unsigned char buf[4] = {1, 2, 3, 4};
    EXPECT_FALSE(comm.isOpen());
    EXPECT_EQ(comm.Write(buf, 4), 0);
    EXPECT_EQ(comm.Read(buf, 4), 0);
    comm.PurgeRead(false);
    comm.PurgeWrite(true);
    comm.setQueueSizes(1, 1);
    EXPECT_EQ(comm.inQueueCount(), 0);

    open();
    comm.Close();
    EXPECT_EQ(comm.Write(buf, 4), 0);
    EXPECT_TRUE(pty.readMaster(1, 100ms).empty());
}

class PortEnvironment : public TComm32Test {
protected:
    // Removes the COM200 override that the tests of this fixture set.
    void TearDown() override { ::unsetenv("TICKERLUM_COM200"); }
};

TEST_F(PortEnvironment, ComNameOpensTheDeviceNamedInTheEnvironment) {
    ::setenv("TICKERLUM_COM200", pty.slavePath().c_str(), 1);
    // COM200 reaches the pseudo-terminal only through the override variable.
    comm.Open("COM200", {});
    EXPECT_TRUE(comm.isOpen());
    const Bytes hello{'h', 'i'};
    ASSERT_EQ(comm.Write(hello.data(), 2), 2);
    EXPECT_EQ(pty.readMaster(2), hello);
}

TEST_F(TComm32Test, FailedOpenLeavesThePortClosedAndNothingOpen) {
    const int descriptors = openDescriptorCount();
    // A missing absolute or relative device, a relative path through ".." and the empty name fail
    // to open; /dev/null opens but is no terminal, so reading its parameters fails.
    const struct {
        std::string name;
        int code;
    } rows[] = {
        {"/dev/tickerlum-no-such-device", EComm32Error::OpenPort},
        {"tickerlum-no-such-device", EComm32Error::OpenPort},
        {"../dev/null", EComm32Error::OpenPort},
        {"", EComm32Error::OpenPort},
        {"/dev/null", EComm32Error::ReadParameters}, // not a terminal
    };
    for (const auto& row : rows) {
        EXPECT_EQ(openErrorCode(comm, row.name), row.code) << row.name;
        EXPECT_FALSE(comm.isOpen());
    }
    // Each settings error comes with a usable device: 9 data bits or speed 0 cannot be set, and a
    // queue of the largest unsigned long cannot be allocated; the input queue is tried first, so
    // the output one is tested with the input back at 8192.
    CommLineSettings badBits;
    badBits.dataBits = 9;
    EXPECT_EQ(openErrorCode(comm, pty.slavePath(), badBits), EComm32Error::SetParameters);
    CommLineSettings noMemory;
    noMemory.inQueueSize = kNoMemoryHoldsThis;
    EXPECT_EQ(openErrorCode(comm, pty.slavePath(), noMemory), EComm32Error::ReadBufferInit);
    noMemory.inQueueSize = 8192;
    noMemory.outQueueSize = kNoMemoryHoldsThis;
    EXPECT_EQ(openErrorCode(comm, pty.slavePath(), noMemory), EComm32Error::WriteBufferInit);
    CommLineSettings noSpeed;
    noSpeed.baud = 0;
    EXPECT_EQ(openErrorCode(comm, pty.slavePath(), noSpeed), EComm32Error::SetParameters);
    EXPECT_FALSE(comm.isOpen());
    // The failures leave the descriptor count as it was, and the last open succeeds, so none of
    // them kept the device locked.
    EXPECT_EQ(openDescriptorCount(), descriptors);
    // A failed open leaves the device as free as it found it.
    EXPECT_EQ(openErrorCode(comm, pty.slavePath()), 0);
}

// The box names the port and a reason; the log also says which device that was and what the
// system said, which is what a user or maintainer acts on.
TEST_F(PortEnvironment, FailedOpenLogsThePortItsDeviceAndTheSystemsReason) {
    ::setenv("TICKERLUM_COM200", "/dev/tickerlum-no-such-device", 1);
    // A second engine holds the pseudo-terminal, so opening it again fails with the line saying
    // another program holds it.
    TComm32 holder;
    holder.Open(pty.slavePath(), {});
    const struct {
        std::string name;
        QString line;
    } rows[] = {
        {"COM200", "cannot open COM200 (/dev/tickerlum-no-such-device): No such file or directory"},
        {"/dev/null",
         "cannot open /dev/null (/dev/null): tcgetattr: Inappropriate ioctl for device"},
        {pty.slavePath(), QString::fromStdString("cannot open " + pty.slavePath() + " (" +
                                                 pty.slavePath() + "): another program holds")},
        {"pts/7", "cannot open pts/7 (no device)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh capture per row, so exactly one matching line is counted for each failure; pts/7
        // resolves to no device at all.
        LogCapture log;
        EXPECT_NE(openErrorCode(comm, row.name), 0);
        EXPECT_EQ(log.linesWith({"tickerlum.serial: " + row.line}).size(), 1)
            << log.lines().join('\n').toStdString();
    }
}

// A second engine cannot open a device the first holds, nor can any engine while another
// descriptor holds an exclusive flock on it; the device is free again once the holder lets go.
TEST_F(TComm32Test, DeviceHeldElsewhereCannotBeOpened) {
    open();
    TComm32 second;
    EXPECT_EQ(openErrorCode(second, pty.slavePath()), EComm32Error::OpenPort);
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(comm.isOpen());
    comm.Close();

    const int holder = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(openErrorCode(second, pty.slavePath()), EComm32Error::OpenPort);
    ::close(holder);
    EXPECT_EQ(openErrorCode(second, pty.slavePath()), 0);
}

TEST_F(TComm32Test, HangUpStopsTheEngineAndTellsTheOwner) {
    open();
    LogCapture log;
    // Closing the master hangs up the slave: the engine sends EV_PORTLOST once from its own
    // thread, logs the device path with "went away", and is closed, so Write takes nothing.
    pty.closeMaster();
    ASSERT_TRUE(waitUntil([&] { return notices.count(EV_PORTLOST) == 1; }));
    EXPECT_EQ(
        log.linesWith({"tickerlum.serial: ", QString::fromStdString(pty.slavePath()), "went away"})
            .size(),
        1)
        << log.lines().join('\n').toStdString();
    EXPECT_FALSE(comm.isOpen());
    const unsigned char byte = 0x55;
    EXPECT_EQ(comm.Write(&byte, 1), 0);
    EXPECT_NE(notices.with(EV_PORTLOST)[0].thread, std::this_thread::get_id());

    notices.clear();
    // Close after a hang-up still sends its closing EV_MODEMCHANGE, but no second EV_PORTLOST.
    comm.Close();
    EXPECT_EQ(notices.count(EV_MODEMCHANGE), 1);
    EXPECT_EQ(notices.count(EV_PORTLOST), 0);
}

TEST_F(TComm32Test, HandlerExceptionsAreDropped) {
    std::atomic<int> calls{0};
    // Throws from every notice; all 100 bytes still arrive, so the reader goes on after each
    // throw.
    comm.setNotifyHandler([&](TObject*, int) {
        ++calls;
        throw std::runtime_error("handler failure");
    });
    comm.Open(pty.slavePath(), {});
    const Bytes data = pattern(100);
    ASSERT_TRUE(pty.writeMaster(data));
    EXPECT_EQ(readFromEngine(100), data);
    EXPECT_GE(calls.load(), 1);
    comm.Close();
}

TEST_F(TComm32Test, SwappingTheHandlerWaitsForTheRunningCall) {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> oldCalledAfterSwap{false};
    std::atomic<bool> swapped{false};
    // The old handler blocks in its first EV_RXCHAR call until released; exchange lets only that
    // one call wait.
    comm.setNotifyHandler([&](TObject*, int mask) {
        if (swapped)
            oldCalledAfterSwap = true;
        if ((mask & EV_RXCHAR) != 0 && !entered.exchange(true))
            waitUntil([&] { return release.load(); }, 10s);
    });
    comm.Open(pty.slavePath(), {});
    ASSERT_TRUE(pty.writeMaster(Bytes{1}));
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));

    std::thread swapper([&] {
        comm.setNotifyHandler(notices.handler());
        swapped = true;
    });
    // setNotifyHandler on another thread does not return while the old handler runs, and after it
    // returns the old handler is not called for the next byte.
    EXPECT_FALSE(waitUntil([&] { return swapped.load(); }, 200ms));
    release = true;
    EXPECT_TRUE(waitUntil([&] { return swapped.load(); }));
    swapper.join();

    ASSERT_TRUE(pty.writeMaster(Bytes{2}));
    EXPECT_TRUE(waitUntil([&] { return notices.count(EV_RXCHAR) >= 1; }));
    EXPECT_FALSE(oldCalledAfterSwap.load());
    // A handler may replace itself without waiting for its own call.
    comm.setNotifyHandler([&](TObject*, int) { comm.setNotifyHandler(nullptr); });
    ASSERT_TRUE(pty.writeMaster(Bytes{3}));
    // notifyHandler() reads empty once the handler has cleared itself from within its own call.
    EXPECT_TRUE(waitUntil([&] { return !comm.notifyHandler(); }));
}

TEST_F(TComm32Test, CloseReportsAReaderThreadThatDoesNotEnd) {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    comm.setNotifyHandler([&](TObject*, int mask) {
        // Keeps the reader thread inside the handler for up to 10 s, so Close cannot end the
        // thread.
        if ((mask & EV_RXCHAR) != 0) {
            entered = true;
            waitUntil([&] { return release.load(); }, 10s);
        }
    });
    comm.Open(pty.slavePath(), {});
    ASSERT_TRUE(pty.writeMaster(Bytes{1}));
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));

    int code = 0;
    try {
        comm.Close();
    } catch (const EComm32Error& e) {
        code = e.ErrorCode();
    }
    // Close throws CloseReadThread yet leaves the engine closed.
    EXPECT_EQ(code, EComm32Error::CloseReadThread);
    EXPECT_FALSE(comm.isOpen());
    release = true;
    // The thread lets the device go when it ends.
    TComm32 other;
    EXPECT_TRUE(waitUntil([&] { return openErrorCode(other, pty.slavePath()) == 0; }));
    // Clears the handler, which refers to this test's locals, before they go out of scope.
    comm.setNotifyHandler(nullptr);
}

TEST_F(TComm32Test, QueueSizesHaveAFloorAndAFailedResizeKeepsTheBuffer) {
    CommLineSettings settings;
    settings.inQueueSize = 100;
    settings.outQueueSize = 100;
    settings.flowControl = FlowControl::XonXoff;
    open(settings);
    stopOutput();
    const Bytes data = pattern(5000);
    // The requested 100 bytes are raised to a floor of 4096, so 4096 of 5000 are taken while the
    // line is stopped.
    EXPECT_EQ(comm.Write(data.data(), 5000), 4096);

    int code = 0;
    std::string text;
    try {
        comm.setQueueSizes(kNoMemoryHoldsThis, kNoMemoryHoldsThis);
    } catch (const EComm32Error& e) {
        code = e.ErrorCode();
        text = e.what();
    }
    EXPECT_EQ(code, EComm32Error::OutOfMemory);
    // Code 1 has no port prefix, so an empty port name gives the same text in the system's
    // language.
    EXPECT_EQ(text, EComm32Error::messageText(1, "", systemCommLanguage()));

    // Growing keeps what is buffered.
    comm.setQueueSizes(8192, 8192);
    // The failed resize kept the old queue; growing to 8192 keeps its 4096 bytes and takes the
    // other 904, and after XON all 5000 arrive in order.
    EXPECT_EQ(comm.outQueueCount(), 4096);
    EXPECT_EQ(comm.Write(data.data() + 4096, 904), 904);
    ASSERT_TRUE(pty.writeMaster(Bytes{kXon}));
    EXPECT_EQ(pty.readMaster(5000), data);
}

} // namespace

namespace {

TEST_F(TComm32Test, EnginesOnBothEndsOfAPseudoTerminal) {
    TComm32 farEnd;
    // A descriptor of -1 fails with OpenPort.
    EXPECT_EQ(openErrorCodeOfDescriptor(farEnd, -1), EComm32Error::OpenPort);
    // The engine gets its own duplicate of the master descriptor rather than the pair's one.
    farEnd.OpenDescriptor(::dup(pty.master()), "master", {});
    open();
    // Engines on both ends carry 3000 bytes one way and 2000 the other.
    const Bytes there = pattern(3000, 2), back = pattern(2000, 4);
    ASSERT_EQ(farEnd.Write(there.data(), 3000), 3000);
    EXPECT_EQ(readFromEngine(3000), there);
    ASSERT_EQ(comm.Write(back.data(), 2000), 2000);
    Bytes got;
    EXPECT_TRUE(waitUntil([&] {
        unsigned char chunk[4096];
        while (const long n = farEnd.Read(chunk, sizeof chunk))
            got.insert(got.end(), chunk, chunk + n);
        return got.size() >= 2000;
    }));
    EXPECT_EQ(got, back);
}

} // namespace
