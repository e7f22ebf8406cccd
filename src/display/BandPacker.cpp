#include "BandPacker.h"

namespace {

// Walks rows [firstRow, endRow) of every column through the accumulator and appends the stored
// bytes after the two header bytes; the accumulator carries on into the next band.
void packBand(const QImage& picture, int firstRow, int endRow, uint8_t bandNumber, BandBuffer& band,
              int32_t& length, uint8_t& accumulator) {
    band.fill(0);
    band[0] = 0x00;
    band[1] = bandNumber;
    length = 2;
    // The last byte stays free for the zero that closes the message.
    constexpr int32_t kMaxLength = kBandBufferSize - 1;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = firstRow; y < endRow; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            accumulator =
                static_cast<uint8_t>((accumulator >> 1) | (isDarkPixel(row[x]) ? 0x80 : 0));
            if ((y - 1) % 8 == 0 && length < kMaxLength) {
                band[length++] = accumulator;
            }
        }
    }
    band[length] = 0x00;
}

} // namespace

void packBands(const QImage& picture, BandMessage top, BandMessage bottom) {
    // Scan lines are read as 32-bit RGB; any other format is converted once up front.
    const bool direct =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const QImage rgb = direct ? picture : picture.convertToFormat(QImage::Format_RGB32);

    const int height = rgb.height();
    uint8_t accumulator = 0;
    packBand(rgb, 2, height - 10, kTopBandNumber, top.bytes, top.length, accumulator);
    packBand(rgb, 10, height - 2, kBottomBandNumber, bottom.bytes, bottom.length, accumulator);
}
