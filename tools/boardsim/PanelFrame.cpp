#include "PanelFrame.h"

#include <QSaveFile>

namespace {

// The light blue-white of the common monochrome modules, on their black.
constexpr QRgb kLitColour = qRgb(0xA8, 0xE4, 0xFF);
constexpr QRgb kDarkColour = qRgb(0x00, 0x00, 0x00);

} // namespace

uint8_t PanelFrame::columnByte(int x, int y) const {
    uint8_t byte = 0;
    for (int bit = 0; bit < 8 && y + bit < height_; ++bit) {
        if (lit(x, y + bit))
            byte = static_cast<uint8_t>(byte | (1u << bit));
    }
    return byte;
}

QImage PanelFrame::toImage(int scale) const {
    QImage image(width_ * scale, height_ * scale, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = lit(x / scale, y / scale) ? kLitColour : kDarkColour;
    }
    return image;
}

bool PanelFrame::savePng(const QString& path, int scale) const {
    // Written aside and renamed, so a viewer that reloads the file never sees half of it.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && toImage(scale).save(&file, "PNG") && file.commit();
}
