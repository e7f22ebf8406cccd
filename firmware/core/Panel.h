#pragma once

#include <stdint.h>

namespace fw {

// The panel as the screen draws on it: runs of column bytes on one page of eight pixel rows,
// bit 0 the top pixel, exactly an SSD1306 page. The SSD1306 driver sits behind it on the board,
// a panel model in the tests. No frame buffer: the screen draws straight onto the pages.
class Panel {
public:
    // Opens a run of count column bytes (at least one) on the page from column on; the run lies
    // on the panel. Exactly count put() calls follow, then end().
    virtual void begin(uint8_t page, uint8_t column, uint8_t count) = 0;
    virtual void put(uint8_t columnByte) = 0;
    // Returns once the run has reached the panel (or failed to): the device answers after it.
    virtual void end() = 0;

protected:
    ~Panel() = default;
};

} // namespace fw
