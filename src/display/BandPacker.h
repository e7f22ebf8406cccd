#pragma once

#include "DisplayBuffers.h"

#include <QImage>
#include <QRgb>

// A pixel is dark when its colour reduced to 16-bit 5-6-5 form is zero: red <= 7, green <= 3,
// blue <= 7. Every other colour, greys and smoothing fringes included, is light.
constexpr bool isDarkPixel(QRgb rgb) {
    return (qRed(rgb) >> 3) == 0 && (qGreen(rgb) >> 2) == 0 && (qBlue(rgb) >> 3) == 0;
}

// Packs the picture into the two band messages the device takes.
//
// Upper band: 0x00 0x00, then one byte per column built from rows 2..9; lower band: 0x00 0x01,
// then one byte per column from rows 10..17. Bit 0 of a column byte is the top row of its band.
// On an 84 x 20 picture both messages are 86 bytes, followed by a zero byte; the rest of each
// buffer is zero. The rows and the point of storing follow from the picture's own width and
// height: one accumulator is shifted through every sampled pixel and stored each time the row
// index minus one is a multiple of 8, so with height 20 a stored byte holds exactly its column.
//
// Whatever the picture's size, nothing is written past the buffers: column bytes that would not
// leave room for the closing zero are dropped, so a length never exceeds kBandBufferSize - 1.
void packBands(const QImage& picture, BandMessage top, BandMessage bottom);
