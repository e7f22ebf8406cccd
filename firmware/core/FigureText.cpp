/*
 * Picks one '#'-closed figure out of a text message's payload, then trims it to the cells a line
 * has. Both return slices of the payload itself; nothing is copied.
 */
#include "FigureText.h"

#include "Protocol.h"

#include <string.h>

namespace fw {

TextRun figureText(const uint8_t* payload, uint8_t length, uint8_t index) {
    uint8_t at = kTextPrefixLength;
    // The loop runs while at <= length, so a payload ending in '#' still yields an empty figure at
    // its very end.
    for (uint8_t figure = 0; at <= length; ++figure) {
        uint8_t end = at;
        while (end < length && payload[end] != kFigureEnd)
            ++end;
        if (figure == index)
            return TextRun{payload + at, static_cast<uint8_t>(end - at)};
        if (end == length)
            break;
        at = static_cast<uint8_t>(end + 1);
    }
    // Empty run for a missing figure.
    return TextRun{payload, 0};
}

TextRun shownText(TextRun figure, uint8_t cells) {
    if (figure.length <= cells)
        return figure;
    // "Prev: 10.25" in 7 cells: colon at 4, the blank at 5 skipped, leaving "10.25", which fits. A
    // label with nothing after it is kept whole and cut.
    const void* colon = memchr(figure.data, ':', figure.length);
    if (colon) {
        uint8_t at = static_cast<uint8_t>(static_cast<const uint8_t*>(colon) - figure.data + 1);
        while (at < figure.length && figure.data[at] == ' ')
            ++at;
        if (at < figure.length)
            figure = TextRun{figure.data + at, static_cast<uint8_t>(figure.length - at)};
    }
    if (figure.length > cells)
        figure.length = cells;
    return figure;
}

} // namespace fw
