#pragma once

#include "PackageKind.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

// What the device shows: an 84 x 16 name picture built from the two band messages, and the
// three figures of the last text message.
class DisplayState {
public:
    static constexpr int kRows = 16;

    // Takes one received package. Returns true when what the device shows changed.
    bool apply(PackageKind kind, std::span<const uint8_t> package);

    // Pixel (x, y), x = 0..83 from the left, y = 0..15 from the top: rows 0..7 come from the
    // upper band (bit 0 the top row), rows 8..15 from the lower band.
    bool pixel(int x, int y) const;

    // The figures as sent (8-bit GBK text), labels removed: previous close, current price,
    // change in per cent with its own sign. Empty until a text message came.
    const std::string& previousClose() const { return previousClose_; }
    const std::string& price() const { return price_; }
    const std::string& percentChange() const { return percentChange_; }

private:
    std::array<uint8_t, kDisplayColumns> top_{};
    std::array<uint8_t, kDisplayColumns> bottom_{};
    std::string previousClose_;
    std::string price_;
    std::string percentChange_;
};

// The three figures of a text message, in its labelled rotation form
// "13#Prev: 2.180#Open: 2.170#PCT : -0.45%#" or its short form "13#2.180#2.170#-0.45%#".
// Each field ends at its '#'; a missing field is empty; a label is removed where it stands.
struct TextFigures {
    std::string previousClose;
    std::string price;
    std::string percentChange;
};
TextFigures parseTextMessage(std::span<const uint8_t> message);
