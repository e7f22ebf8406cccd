/*
 * Turns a DisplayState into text and pictures, and a package into a record line. terminalView()
 * packs two pixel rows into each line of half blocks. displayPicture() paints the panel at one
 * pixel per device pixel, draws the figure lines in the built-in font and then scales the whole
 * image. recordLine() writes the package as hex. The figures are GBK bytes, so the terminal view
 * decodes them with figureText() first, while the picture font knows only ASCII digits, signs and
 * a few capitals.
 */
#include "DisplayViews.h"

#include <QColor>
#include <QStringDecoder>
#include <array>
#include <cstdio>

namespace {

constexpr int kMargin = 2;
constexpr int kFigureTop = kMargin + DisplayState::kRows + 2;
constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;
constexpr int kLineHeight = kGlyphHeight + 1;
constexpr int kPanelWidth = kDisplayColumns + 2 * kMargin;
// Figures start two rows below the name; three 6-row lines plus the margin, less the spacing row
// under the last line, give 20 + 18 + 2 - 1 = 39 rows.
constexpr int kPanelHeight = kFigureTop + 3 * kLineHeight + kMargin - 1;

const QRgb kLit = qRgb(255, 176, 0);
const QRgb kUnlit = qRgb(48, 34, 10);
const QRgb kPanel = qRgb(16, 12, 8);

struct Glyph {
    char c;
    std::array<uint8_t, kGlyphHeight> rows; // bit 2 is the left pixel
};

// Just what the figures and their labels need; anything else is left blank.
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {'-', {0, 0, 7, 0, 0}},
    {'+', {0, 2, 7, 2, 0}}, {'%', {5, 1, 2, 4, 5}}, {':', {0, 2, 0, 2, 0}}, {'P', {6, 5, 6, 4, 4}},
    {'R', {6, 5, 6, 5, 5}}, {'E', {7, 4, 6, 4, 7}}, {'V', {5, 5, 5, 5, 2}}, {'O', {2, 5, 5, 5, 2}},
    {'N', {6, 5, 5, 5, 5}}, {'C', {3, 4, 4, 4, 3}}, {'T', {7, 2, 2, 2, 2}},
};

const Glyph* findGlyph(char c) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.c == c) {
            return &glyph;
        }
    }
    return nullptr;
}

// Draws a line of the built-in font with its top-left at (left, top), cut at the panel's edge.
void drawFigureLine(QImage& panel, int left, int top, const std::string& text) {
    int x = left;
    for (const char c : text) {
        // Stops before a glyph would pass the name's right edge; starting at kMargin, 21
        // characters of 4 pixels fit.
        if (x + kGlyphWidth > kMargin + kDisplayColumns) {
            break;
        }
        // Characters without a glyph leave a blank cell but still take its width.
        if (const Glyph* glyph = findGlyph(c)) {
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int col = 0; col < kGlyphWidth; ++col) {
                    // Column 0 tests bit 2, so row value 4 lights only the left pixel and 7 all
                    // three.
                    if ((glyph->rows[row] >> (kGlyphWidth - 1 - col)) & 1) {
                        panel.setPixel(x + col, top + row, kLit);
                    }
                }
            }
        }
        x += kGlyphWidth + 1;
    }
}

void appendUtf8(std::string& out, const QString& text) {
    out += text.toUtf8().toStdString();
}

} // namespace

QString figureText(const std::string& gbk) {
    QStringDecoder decoder("GBK");
    // Without a GBK decoder in the Qt build, each byte becomes one Latin-1 character.
    if (!decoder.isValid()) {
        return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    }
    return decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
}

std::string terminalView(const DisplayState& display) {
    std::string out;
    std::string rule;
    for (int x = 0; x < kDisplayColumns; ++x) {
        // Built one column at a time because the box-drawing character is several bytes in UTF-8.
        rule += "─";
    }
    out += "┌" + rule + "┐\n";
    for (int y = 0; y < DisplayState::kRows; y += 2) {
        out += "│";
        for (int x = 0; x < kDisplayColumns; ++x) {
            const bool upper = display.pixel(x, y);
            const bool lower = display.pixel(x, y + 1);
            out += upper ? (lower ? "█" : "▀") : (lower ? "▄" : " ");
        }
        out += "│\n";
    }
    out += "└" + rule + "┘\n";
    out += " Prev: ";
    appendUtf8(out, figureText(display.previousClose()));
    out += "   Open: ";
    appendUtf8(out, figureText(display.price()));
    out += "   PCT : ";
    appendUtf8(out, figureText(display.percentChange()));
    out += "\n";
    return out;
}

QPoint displayPicturePixel(int x, int y, int scale) {
    // E.g. pixel (0, 0) at scale 6 starts at (12, 12), past the scaled margin.
    return QPoint((kMargin + x) * scale, (kMargin + y) * scale);
}

QImage displayPicture(const DisplayState& display, int scale) {
    QImage panel(kPanelWidth, kPanelHeight, QImage::Format_RGB32);
    panel.fill(kPanel);
    for (int y = 0; y < DisplayState::kRows; ++y) {
        for (int x = 0; x < kDisplayColumns; ++x) {
            panel.setPixel(kMargin + x, kMargin + y, display.pixel(x, y) ? kLit : kUnlit);
        }
    }
    const std::array<std::pair<const char*, const std::string*>, 3> lines = {{
        {"PREV ", &display.previousClose()},
        {"OPEN ", &display.price()},
        {"PCT  ", &display.percentChange()},
    }};
    int top = kFigureTop;
    for (const auto& [label, figure] : lines) {
        drawFigureLine(panel, kMargin, top, label + *figure);
        top += kLineHeight;
    }
    if (scale <= 1) {
        return panel;
    }
    // FastTransformation repeats pixels without smoothing; at scale 6 the 88 x 39 panel becomes
    // 528 x 234.
    return panel.scaled(panel.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

std::string recordLine(double seconds, const ReceivedPackage& package) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(package.bytes.size() * 2);
    for (const uint8_t byte : package.bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    char head[96];
    std::snprintf(head, sizeof head, R"({"t": %.3f, "kind": "%s", "len": %zu, "hex": ")", seconds,
                  std::string(packageKindName(package.kind)).c_str(), package.bytes.size());
    // The kind names hold no quotes or backslashes, so the JSON needs no escaping.
    return head + hex + "\"}";
}
