#pragma once

#include "BandPacker.h"
#include "NameFont.h"
#include "NameRenderer.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// The program's three display messages for a name, made by the display library itself.
struct DisplayMessages {
    QImage picture;
    std::vector<uint8_t> text;
    std::vector<uint8_t> top;
    std::vector<uint8_t> bottom;

    DisplayMessages(const QString& name, const char* textMessage)
        : text(textMessage, textMessage + std::char_traits<char>::length(textMessage)) {
        installNameFont();
        renderName(picture, name, nameBoxFont());
        BandBuffer topBand{};
        BandBuffer bottomBand{};
        int32_t topLength = 0;
        int32_t bottomLength = 0;
        packBands(picture, {topBand, topLength}, {bottomBand, bottomLength});
        top.assign(topBand.begin(), topBand.begin() + topLength);
        bottom.assign(bottomBand.begin(), bottomBand.begin() + bottomLength);
    }

    // Pixel (x, y) of the device's 84 x 16 picture: rows 2..17 of the rendered name.
    bool dark(int x, int y) const { return isDarkPixel(picture.pixel(x, y + 2)); }
};
