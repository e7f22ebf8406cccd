/*
 * Draws the start picture, the name's two bands and the figure lines onto the panel as page runs,
 * each one a begin, exactly its count of put() calls, then end. showStartPicture sets a flag, and
 * the first band or figure message after it wipes every page once, so later draws only overwrite
 * their own places.
 */
#include "Screen.h"

#include "FigureText.h"
#include "Flash.h"
#include "Font.h"
#include "Version.h"

namespace fw {

namespace {

constexpr char kTitle[] TICKERLUM_FLASH = "Tickerlum display";
constexpr char kFirmware[] TICKERLUM_FLASH = "firmware ";
constexpr char kLineSettings[] TICKERLUM_FLASH = "9600 baud 8N1";
// Room for the longest start line: "firmware 255.255.255".
constexpr uint8_t kStartTextSize = 24;

// Appends the decimal digits of value at text[at]; returns the new end.
uint8_t appendNumber(uint8_t* text, uint8_t at, uint8_t value) {
    // Writes only the digits the value needs: 7 gives "7", 42 gives "42", and 105 gives "1", "0",
    // "5", with the middle digit taken as value / 10 % 10.
    if (value >= 100)
        text[at++] = static_cast<uint8_t>('0' + value / 100);
    if (value >= 10)
        text[at++] = static_cast<uint8_t>('0' + value / 10 % 10);
    text[at++] = static_cast<uint8_t>('0' + value % 10);
    return at;
}

// size counts the terminator, as sizeof does, so the terminator is left out and its length
// returned, e.g. 9 for "firmware ".
uint8_t copyText(uint8_t* text, const char* flashText, uint8_t size) {
    copyFromFlash(text, flashText, size - 1u);
    return static_cast<uint8_t>(size - 1u);
}

} // namespace

void Screen::showStartPicture() {
    clear();
    uint8_t text[kStartTextSize];
    // One buffer serves all three lines; each drawLine is done with it before the next copy
    // overwrites it.
    drawLine(layout_.start[0], text, copyText(text, kTitle, sizeof kTitle));

    uint8_t end = copyText(text, kFirmware, sizeof kFirmware);
    end = appendNumber(text, end, kVersionMajor);
    text[end++] = '.';
    end = appendNumber(text, end, kVersionMinor);
    text[end++] = '.';
    end = appendNumber(text, end, kVersionPatch);
    drawLine(layout_.start[1], text, end);

    drawLine(layout_.start[2], text, copyText(text, kLineSettings, sizeof kLineSettings));
    startPictureShown_ = true;
}

void Screen::showBand(uint8_t band, const uint8_t* columns) {
    leaveStartPicture();
    // The upper band lands on the name's page and the lower on the page below; the layout check
    // keeps the name's 84 columns on the panel, so this run keeps the panel's contract.
    panel_.begin(static_cast<uint8_t>(layout_.name.page + band), layout_.name.column, kBandColumns);
    for (uint8_t x = 0; x < kBandColumns; ++x)
        panel_.put(columns[x]);
    panel_.end();
}

void Screen::showFigures(const uint8_t* payload, uint8_t length) {
    leaveStartPicture();
    for (uint8_t i = 0; i < kFigureCount; ++i) {
        const LinePlace place = layout_.figures[i];
        const TextRun shown = shownText(figureText(payload, length, i), cellsFrom(place.column));
        drawLine(place, shown.data, shown.length);
    }
}

void Screen::leaveStartPicture() {
    if (startPictureShown_) {
        clear();
        startPictureShown_ = false;
    }
}

void Screen::clear() {
    for (uint8_t page = 0; page < layout_.pages; ++page) {
        panel_.begin(page, 0, kPanelWidth);
        for (uint8_t x = 0; x < kPanelWidth; ++x)
            panel_.put(0);
        panel_.end();
    }
}

void Screen::drawLine(LinePlace place, const uint8_t* text, uint8_t length) {
    const uint8_t cells = cellsFrom(place.column);
    // Clipping to whole cells keeps length * kCellWidth within width, so the puts below total
    // exactly the width the run announced, with no uint8_t overflow.
    if (length > cells)
        length = cells;
    const uint8_t width = static_cast<uint8_t>(kPanelWidth - place.column);
    panel_.begin(place.page, place.column, width);
    for (uint8_t i = 0; i < length; ++i) {
        for (uint8_t column = 0; column < kCellWidth; ++column)
            panel_.put(fontColumn(text[i], column));
    }
    for (uint8_t x = static_cast<uint8_t>(length * kCellWidth); x < width; ++x)
        panel_.put(0);
    panel_.end();
}

} // namespace fw
