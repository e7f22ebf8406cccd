#pragma once

#include "PanelFrame.h"
#include "Ssd1306Controller.h"

// A 0.96" (128 x 64) or 0.91" (128 x 32) I2C OLED module as hobbyists buy it: the SSD1306 at
// 0x3C and the glass wired to its segment and COM pins. The wiring is what decides which set-up
// shows the picture upright; it is the one the drivers of these modules assume: segment remap
// on (A1h) puts RAM column 0 at the left, COM scan reversed (C8h) puts RAM row 0 at the top,
// and the COM pins configuration must match the glass (DAh 12h alternative for 64 rows, 02h
// sequential for 32 rows). Another set-up shows what the module would show: mirrored, upside
// down, or with its rows interleaved. Nothing is lit while the display is off or while the
// charge pump that makes the panel's voltage is off (8Dh 14h turns it on).
class OledModule {
public:
    // rows: 64 or 32.
    explicit OledModule(int rows);

    int rows() const { return rows_; }
    Ssd1306Controller& controller() { return controller_; }
    const Ssd1306Controller& controller() const { return controller_; }

    // What the panel shows now.
    PanelFrame frame() const;

private:
    // The RAM row shown on panel row y, or -1 when that row is not driven.
    int ramRowOnPanelRow(int y) const;

    int rows_;
    Ssd1306Controller controller_;
};
