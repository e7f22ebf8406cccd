#include "OledModule.h"

namespace {

constexpr int kComPins = 64;

// The COM pin that carries scan slot s (the s-th row the controller drives): in sequence, or
// alternating between the two banks of pins (DAh A[4]), the banks swapped by A[5].
int comPinOfSlot(int slot, bool alternative, bool leftRightRemap) {
    int pin = slot;
    if (alternative)
        pin = slot % 2 == 0 ? slot / 2 : kComPins / 2 + slot / 2;
    return leftRightRemap ? pin ^ (kComPins / 2) : pin;
}

int slotOfComPin(int pin, bool alternative, bool leftRightRemap) {
    for (int slot = 0; slot < kComPins; ++slot) {
        if (comPinOfSlot(slot, alternative, leftRightRemap) == pin)
            return slot;
    }
    return -1;
}

} // namespace

OledModule::OledModule(int rows) : rows_(rows == 32 ? 32 : 64) {}

int OledModule::ramRowOnPanelRow(int y) const {
    // The glass: panel row y hangs on the COM pin that the drivers' set-up (C8h, and the
    // pins configuration of this size) scans for row y.
    const bool glassAlternative = rows_ == 64;
    const int pin = comPinOfSlot(rows_ - 1 - y, glassAlternative, false);
    // The controller: which of its rows drives that pin now.
    const Ssd1306Controller::Registers& r = controller_.registers();
    const int slot = slotOfComPin(pin, r.alternativeComPins, r.comLeftRightRemap);
    if (slot < 0 || slot >= r.multiplex)
        return -1;
    const int row = r.comScanReversed ? r.multiplex - 1 - slot : slot;
    return (row + r.displayOffset + r.startLine) % kComPins;
}

PanelFrame OledModule::frame() const {
    PanelFrame frame(Ssd1306Controller::kColumns, rows_);
    const Ssd1306Controller::Registers& r = controller_.registers();
    if (!r.displayOn || !r.chargePump)
        return frame;
    for (int y = 0; y < rows_; ++y) {
        const int ramRow = ramRowOnPanelRow(y);
        if (ramRow < 0)
            continue;
        for (int x = 0; x < Ssd1306Controller::kColumns; ++x) {
            // SEG0 is at the right edge of the glass; segment remap hangs column 127 on it.
            const int segment = Ssd1306Controller::kColumns - 1 - x;
            const int column = r.segmentRemap ? Ssd1306Controller::kColumns - 1 - segment : segment;
            bool on = (controller_.ram(ramRow / 8, column) >> (ramRow % 8) & 1) != 0;
            if (r.entireDisplayOn)
                on = true;
            else if (r.inverse)
                on = !on;
            frame.setLit(x, y, on);
        }
    }
    return frame;
}
