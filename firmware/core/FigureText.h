#pragma once

// The figures of a text message and what a line shows of each: one home for the rule, which the
// screen draws by and a reader of the panel checks against.

#include <stdint.h>

namespace fw {

struct TextRun {
    const uint8_t* data;
    uint8_t length;
};

// Figure number index (0..2) of a text message's payload ("13#" and '#'-closed figures): the
// bytes before its '#'. A last figure whose '#' is missing still counts, up to the payload's end.
// Empty when the message has fewer figures; what follows the third is ignored.
TextRun figureText(const uint8_t* payload, uint8_t length, uint8_t index);

// What a line of cells cells shows of a figure: all of it when it fits. When it does not and it
// has a label (up to its first ':', with the blanks after it) followed by a value, the value
// alone, so that "Prev: 10.25" shows as "10.25" in seven cells. What still does not fit is cut
// off at the right.
TextRun shownText(TextRun figure, uint8_t cells);

} // namespace fw
