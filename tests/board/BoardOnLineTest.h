#pragma once

#include "BoardMessages.h"
#include "BoardSession.h"
#include "LinePackages.h"
#include "PanelReader.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The firmware's ELF on the emulated board in real time, and the test at the program's end of
// its pseudo-terminal, opened raw as a serial program opens it. What the board did, its line
// and its panel, is printed when a test fails.
class BoardOnLineTest : public ::testing::Test {
protected:
    using Bytes = std::vector<uint8_t>;

    // Powers the board up and opens its port, which resets it as a board with a USB-serial
    // bridge resets; returns once the boot package of that reset has come.
    void startBoard(int rows = 64);
    void TearDown() override;

    void write(const Bytes& bytes);
    // The packages the firmware sent that reached the port.
    std::vector<LinePackage> fromBoard();
    // Waits until that many have come; false after the timeout.
    bool waitForPackagesFromBoard(size_t count,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(5));
    PanelReader panel();
    // The watchdog did not fire and the firmware runs: no boot package with WDRF, no reset the
    // harness did not make.
    void expectNoWatchdog();

    int rows = 64;
    std::unique_ptr<BoardSession> board;
    int port = -1;
};
