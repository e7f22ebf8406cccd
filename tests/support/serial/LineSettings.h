#pragma once

#include <string>
#include <termios.h>

// A terminal's attributes, for checking that a program that changed them put them back.
struct LineSettings {
    termios attributes{};

    bool operator==(const LineSettings& other) const;
    // The flags and speed in hex, for failure messages.
    std::string describe() const;
};

// The attributes of the open terminal; all zero when it has none.
LineSettings lineSettingsOf(int fd);

// Gives the terminal settings no serial program chooses for itself - 4800 baud, line-at-a-time
// input with echo, CR and NL translated both ways - so that a program that leaves its own raw
// settings behind shows. Returns what the terminal has then.
LineSettings setCookedLine(int fd);
