#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

// What an OLED panel shows at one moment: width x height pixels, each lit or dark, (0, 0) the
// top left as the panel is viewed.
class PanelFrame {
public:
    PanelFrame() = default;
    PanelFrame(int width, int height)
        : width_(width), height_(height), lit_(static_cast<size_t>(width * height), 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool lit(int x, int y) const { return lit_[index(x, y)] != 0; }
    void setLit(int x, int y, bool on) { lit_[index(x, y)] = on ? 1 : 0; }
    // The eight pixels of column x from row y down, as an SSD1306 page byte: bit 0 row y.
    uint8_t columnByte(int x, int y) const;

    bool operator==(const PanelFrame&) const = default;

    // The picture for people: each pixel a scale x scale block, lit pixels in the panel's
    // colour on black, nothing smoothed, so the picture holds exactly what the panel shows.
    QImage toImage(int scale) const;
    bool savePng(const QString& path, int scale) const;

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * width_ + x); }

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> lit_;
};
