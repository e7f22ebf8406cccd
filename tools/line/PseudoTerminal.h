#pragma once

#include <cstdint>
#include <string>

// A device's end of the line: a new raw pseudo-terminal whose other side a program opens as
// its serial port (the simulated device's line, the emulated board's USB-serial bridge). It
// keeps a descriptor of that side open itself, so the program may close and open the port
// again without the line hanging up.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // False with error() set when it cannot be made.
    bool open();

    // Non-blocking descriptor of the board's side.
    int fd() const { return master_; }
    // The port's path, for the program: /dev/pts/N.
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

    // One byte's time on the line as the program set it up (speed, data, parity and stop
    // bits), in cycles of the board's clock; 9600 8N1 until it set anything else.
    uint64_t byteCycles(uint32_t clockHz) const;

private:
    bool fail(const std::string& what);

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string error_;
};
