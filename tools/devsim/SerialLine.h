#pragma once

#include "PseudoTerminal.h"

#include <string>
#include <termios.h>

// The device's end of the line: a new pseudo-terminal, or an existing serial device.
class SerialLine {
public:
    SerialLine() = default;
    // Puts an existing device's line settings back as openPort() found them.
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Creates a raw pseudo-terminal pair; the program connects to path(). The line keeps a slave
    // descriptor open itself, so the master sees no hang-up between two connections.
    // Returns false with error() set on failure.
    bool openPseudoTerminal();
    // Opens an existing serial device raw at 9600 baud, 8N1, no flow control.
    bool openPort(const std::string& devicePath);

    // Non-blocking descriptor to poll, read and write.
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    bool isPseudoTerminal() const { return fd_ >= 0 && fd_ == pseudoTerminal_.fd(); }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);

    PseudoTerminal pseudoTerminal_;
    int fd_ = -1;
    termios saved_{};
    bool restoreSaved_ = false;
    std::string path_;
    std::string error_;
};
