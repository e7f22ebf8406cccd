/*
 * Drives a BoardSession from a gtest fixture. startBoard powers the emulated board and waits for
 * its first boot package, then opens the device path raw at 9600 baud and waits for the boot
 * package that follows. Each query reads the EmulatedBoard inside a board->inspect callback. write
 * loops until every byte is out. TearDown closes the port and, when the test has failed, dumps the
 * panel and every package from the board, lost ones included, then stops the session. startBoard
 * must run before any member but TearDown, since the others dereference board.
 */
#include "BoardOnLineTest.h"

#include "WaitUntil.h"

#include <fcntl.h>
#include <iostream>
#include <termios.h>
#include <unistd.h>

void BoardOnLineTest::startBoard(int panelRows) {
    rows = panelRows;
    BoardSession::Options options;
    options.board.firmware = firmwarePath(rows);
    options.board.panelRows = rows;
    board = std::make_unique<BoardSession>(options);
    ASSERT_TRUE(board->start()) << board->error();
    // Powered up before anyone listens, so the first boot package goes nowhere.
    ASSERT_TRUE(waitUntil([&] {
        return board->inspect([](EmulatedBoard& b) { return b.boots().size() == 1; });
    })) << "no boot package after power-up";

    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal;
    // per the header, opening the port is what brings the second boot package waited for below.
    port = ::open(board->devicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(port, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(port, &tio), 0);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ASSERT_EQ(::tcsetattr(port, TCSANOW, &tio), 0);
    ASSERT_TRUE(waitForPackagesFromBoard(1)) << "no boot package after the port opened";
}

void BoardOnLineTest::TearDown() {
    if (port >= 0)
        ::close(port);
    if (!board)
        return;
    if (HasFailure()) {
        board->inspect([&](EmulatedBoard& b) {
            std::cerr << "--- the panel:\n" << PanelReader(b.panel(), layoutFor(rows)).picture();
            for (const LinePackage& p :
                 packagesOnLine(b.lineLog(), LineByte::Direction::FromBoard, true))
                std::cerr << "from the board at " << p.head.uartCycle << ": " << hex(p.payload)
                          << (p.tail.lost ? " (lost)\n" : "\n");
            return 0;
        });
    }
    board->stop();
}

void BoardOnLineTest::write(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A short write only advances done; zero or an error fails the ASSERT, which returns out
        // of write.
        const ssize_t n = ::write(port, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<size_t>(n);
    }
}

std::vector<LinePackage> BoardOnLineTest::fromBoard() {
    return board->inspect([](EmulatedBoard& b) {
        // Passing false drops lost bytes, so only packages that actually reached the port are
        // counted.
        return packagesOnLine(b.lineLog(), LineByte::Direction::FromBoard, false);
    });
}

bool BoardOnLineTest::waitForPackagesFromBoard(size_t count, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return fromBoard().size() >= count; }, timeout);
}

PanelReader BoardOnLineTest::panel() {
    return PanelReader(board->inspect([](EmulatedBoard& b) { return b.panel(); }), layoutFor(rows));
}

void BoardOnLineTest::expectNoWatchdog() {
    board->inspect([](EmulatedBoard& b) {
        EXPECT_EQ(b.watchdogResets(), 0);
        EXPECT_EQ(b.state(), Atmega328Core::State::Running);
        for (const BootRecord& boot : b.boots())
            EXPECT_FALSE(boot.watchdog()) << "a boot with WDRF at cycle " << boot.cycle;
        return 0;
    });
}
