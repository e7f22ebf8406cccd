#pragma once

#include "Panel.h"
#include "ScreenLayout.h"
#include "SerialOut.h"

#include <cstdint>
#include <string>
#include <vector>

// The panel the firmware's core draws on, as plain memory: 128 columns by the layout's pages, in
// the SSD1306's page layout. It checks every run against the Panel contract and keeps what went
// wrong in faults(), so tests and fuzzers see a run off the panel or a wrong byte count.
class PanelModel : public fw::Panel {
public:
    explicit PanelModel(std::uint8_t pages) : pages_(pages), memory_(pages * fw::kPanelWidth) {}

    void begin(std::uint8_t page, std::uint8_t column, std::uint8_t count) override;
    void put(std::uint8_t columnByte) override;
    void end() override;

    std::uint8_t pages() const { return pages_; }
    std::uint8_t columnByte(int page, int column) const {
        return memory_.at(page * fw::kPanelWidth + column);
    }
    bool pixel(int x, int y) const { return (columnByte(y / 8, x) >> (y % 8)) & 1; }
    bool pageIsBlank(int page, int fromColumn = 0) const;

    // The text in cells cells on a page from a column, read back by matching each 6-column cell
    // against the font: the printable character, kBoxCell for the glyph of any other byte,
    // kNoGlyph for a cell that matches no glyph. Trailing blanks are kept.
    static constexpr char kBoxCell = '\x7f';
    static constexpr char kNoGlyph = '\x01';
    std::string textAt(int page, int column, int cells) const;

    // Every completed run, and the pixels as rows of '#' and '.', for failure messages.
    int runs() const { return runs_; }
    const std::vector<std::string>& faults() const { return faults_; }
    std::string picture() const;

private:
    void fault(std::string what);

    std::uint8_t pages_;
    std::vector<std::uint8_t> memory_;
    bool open_ = false;
    int page_ = 0;
    int column_ = 0;
    int left_ = 0;
    int runs_ = 0;
    std::vector<std::string> faults_;
};

// The line as the device writes it, every byte kept.
class LineCapture : public fw::SerialOut {
public:
    void write(std::uint8_t byte) override { bytes.push_back(byte); }

    std::vector<unsigned char> bytes;
};
