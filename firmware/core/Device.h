#pragma once

#include "FrameReader.h"
#include "Panel.h"
#include "Screen.h"
#include "ScreenLayout.h"
#include "SerialOut.h"

#include <stdint.h>

namespace fw {

// What a byte off the line completed.
enum class Received : uint8_t {
    Nothing,   // no frame ended
    Empty,     // an empty frame: not answered
    Band,      // a band drawn, answered
    Figures,   // a text message drawn, answered
    Unknown,   // any other package: dropped, answered
    Oversized, // a payload beyond kPayloadCapacity: dropped whole, answered
};

// The display device without its board: reads frames, draws their messages, answers. The board
// feeds it the received bytes one at a time from its main loop.
class Device {
public:
    Device(Panel& panel, SerialOut& line, const ScreenLayout& layout)
        : screen_(panel, layout), line_(line) {}

    // At power-up or any reset, in this order: the start picture, then (once the panel shows it)
    // the boot package: B0, the version, the reset flags as MCUSR had them. The program counts it
    // as an answer, which releases a display sequence that waited while the board started.
    void showStartPicture();
    void sendBootPackage(uint8_t resetFlags);

    // One byte off the line. A frame's tail draws its message, if it is one, and only then sends
    // the answer (DB 06 DE) for every non-empty package, so the program's pacing follows the
    // panel's work.
    Received receive(uint8_t byte);

    const FrameReader& reader() const { return reader_; }

private:
    Received show();
    void answer();

    FrameReader reader_;
    Screen screen_;
    SerialOut& line_;
};

} // namespace fw
