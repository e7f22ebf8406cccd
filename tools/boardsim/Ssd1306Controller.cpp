#include "Ssd1306Controller.h"

namespace {

constexpr uint8_t kControlCo = 0x80; // only the next byte follows this control byte
constexpr uint8_t kControlData = 0x40;

// How many argument bytes follow a command byte (the datasheet's command table, with the
// SSD1306's later fade-out (23h) and zoom-in (D6h) commands). Everything else stands alone.
uint8_t argumentCount(uint8_t command) {
    switch (command) {
    case 0x20: // memory addressing mode
    case 0x23: // fade out and blinking
    case 0x81: // contrast
    case 0x8D: // charge pump
    case 0xA8: // multiplex ratio
    case 0xD3: // display offset
    case 0xD5: // clock divide and oscillator
    case 0xD6: // zoom in
    case 0xD9: // pre-charge period
    case 0xDA: // COM pins hardware configuration
    case 0xDB: // VCOMH deselect level
        return 1;
    case 0x21: // column address window
    case 0x22: // page address window
    case 0xA3: // vertical scroll area
        return 2;
    case 0x29: // vertical and right horizontal scroll
    case 0x2A: // vertical and left horizontal scroll
        return 5;
    case 0x26: // right horizontal scroll
    case 0x27: // left horizontal scroll
        return 6;
    default:
        return 0;
    }
}

} // namespace

void Ssd1306Controller::powerOn(uint32_t noiseSeed) {
    registers_ = Registers{};
    // The RAM holds whatever it powered up with; a fixed seed keeps tests repeatable.
    uint32_t x = noiseSeed == 0 ? 1 : noiseSeed;
    for (auto& page : ram_) {
        for (uint8_t& byte : page) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            byte = static_cast<uint8_t>(x);
        }
    }
    expect_ = Expect::Nothing;
    pendingLength_ = pendingNeeded_ = 0;
}

bool Ssd1306Controller::start(uint8_t addressByte) {
    // Only writes to its address are taken; the I2C interface has no read mode.
    const bool selected = addressByte == (kAddress << 1);
    expect_ = selected ? Expect::Control : Expect::Nothing;
    return selected;
}

bool Ssd1306Controller::write(uint8_t byte) {
    switch (expect_) {
    case Expect::Nothing:
        return false;
    case Expect::Control: {
        const bool isData = (byte & kControlData) != 0;
        if ((byte & kControlCo) != 0)
            expect_ = isData ? Expect::OneData : Expect::OneCommand;
        else
            expect_ = isData ? Expect::Data : Expect::Commands;
        return true;
    }
    case Expect::OneCommand:
        command(byte);
        expect_ = Expect::Control;
        return true;
    case Expect::OneData:
        data(byte);
        expect_ = Expect::Control;
        return true;
    case Expect::Commands:
        command(byte);
        return true;
    case Expect::Data:
        data(byte);
        return true;
    }
    return false;
}

void Ssd1306Controller::stop() {
    expect_ = Expect::Nothing;
}

void Ssd1306Controller::command(uint8_t byte) {
    if (pendingNeeded_ == 0) {
        pending_[0] = byte;
        pendingLength_ = 1;
        pendingNeeded_ = static_cast<uint8_t>(1 + argumentCount(byte));
    } else {
        pending_[pendingLength_++] = byte;
    }
    if (pendingLength_ == pendingNeeded_) {
        execute();
        pendingLength_ = pendingNeeded_ = 0;
    }
}

void Ssd1306Controller::execute() {
    ++commands_;
    Registers& r = registers_;
    const uint8_t c = pending_[0];
    const uint8_t a = pending_[1];
    const uint8_t b = pending_[2];
    const bool windowed = r.addressing != AddressingMode::Page;
    if (c <= 0x0F) {
        if (!windowed) {
            r.pageModeColumnStart = static_cast<uint8_t>((r.pageModeColumnStart & 0xF0) | c);
            r.column = r.pageModeColumnStart;
        }
    } else if (c <= 0x1F) {
        if (!windowed) {
            r.pageModeColumnStart =
                static_cast<uint8_t>(((c & 0x07) << 4) | (r.pageModeColumnStart & 0x0F));
            r.column = r.pageModeColumnStart;
        }
    } else if (c == 0x20) {
        if ((a & 0x03) != 0x03) // 11b is invalid and changes nothing
            r.addressing = static_cast<AddressingMode>(a & 0x03);
    } else if (c == 0x21) {
        r.columnStart = a & 0x7F;
        r.columnEnd = b & 0x7F;
        if (windowed)
            r.column = r.columnStart;
    } else if (c == 0x22) {
        r.pageStart = a & 0x07;
        r.pageEnd = b & 0x07;
        if (windowed)
            r.page = r.pageStart;
    } else if (c >= 0x40 && c <= 0x7F) {
        r.startLine = c & 0x3F;
    } else if (c == 0x81) {
        r.contrast = a;
    } else if (c == 0x8D) {
        r.chargePump = (a & 0x04) != 0;
    } else if (c == 0xA0 || c == 0xA1) {
        r.segmentRemap = c == 0xA1;
    } else if (c == 0xA4 || c == 0xA5) {
        r.entireDisplayOn = c == 0xA5;
    } else if (c == 0xA6 || c == 0xA7) {
        r.inverse = c == 0xA7;
    } else if (c == 0xA8) {
        // Ratios below 16 are invalid and leave the setting as it was.
        if ((a & 0x3F) >= 15)
            r.multiplex = static_cast<uint8_t>((a & 0x3F) + 1);
    } else if (c == 0xAE || c == 0xAF) {
        r.displayOn = c == 0xAF;
    } else if (c >= 0xB0 && c <= 0xB7) {
        if (!windowed)
            r.page = c & 0x07;
    } else if (c == 0xC0 || c == 0xC8) {
        r.comScanReversed = c == 0xC8;
    } else if (c == 0xD3) {
        r.displayOffset = a & 0x3F;
    } else if (c == 0xDA) {
        r.alternativeComPins = (a & 0x10) != 0;
        r.comLeftRightRemap = (a & 0x20) != 0;
    }
    // Scrolling, timing, pre-charge, VCOMH, fade and zoom change nothing this model draws.
}

void Ssd1306Controller::data(uint8_t byte) {
    Registers& r = registers_;
    ram_[r.page][r.column] = byte;
    ++dataBytes_;
    switch (r.addressing) {
    case AddressingMode::Page:
        // The page stays; past the last column the pointer returns to the start column.
        r.column = r.column >= kColumns - 1 ? r.pageModeColumnStart : r.column + 1;
        break;
    case AddressingMode::Horizontal:
        if (r.column >= r.columnEnd) {
            r.column = r.columnStart;
            r.page = r.page >= r.pageEnd ? r.pageStart : r.page + 1;
        } else {
            ++r.column;
        }
        break;
    case AddressingMode::Vertical:
        if (r.page >= r.pageEnd) {
            r.page = r.pageStart;
            r.column = r.column >= r.columnEnd ? r.columnStart : r.column + 1;
        } else {
            ++r.page;
        }
        break;
    }
}
