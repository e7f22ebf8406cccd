#pragma once

#include "I2cTarget.h"

#include <array>
#include <cstdint>

// The SSD1306 OLED controller behind its I2C interface, as its datasheet describes it: the
// control byte (with or without the Co bit) that says whether commands or display data follow,
// the command decoder with each command's argument count, the 128 x 64 bit display RAM in
// eight pages, and the three memory addressing modes with their column and page windows.
// What the panel's rows and columns then show is OledModule's business: the controller only
// keeps the registers that decide it.
//
// A reset of the microcontroller does not reset this chip: it keeps its RAM and its settings,
// as a module on a board does. powerOn() gives the state after power-up: the registers at their
// reset values and the RAM full of noise, which a firmware must clear before it shows anything.
class Ssd1306Controller final : public I2cTarget {
public:
    static constexpr uint8_t kAddress = 0x3C; // SA0 low, as the common modules are strapped
    static constexpr int kColumns = 128;
    static constexpr int kPages = 8;

    enum class AddressingMode : uint8_t { Horizontal = 0, Vertical = 1, Page = 2 };

    // The registers that decide what the panel shows and where the next data byte goes.
    struct Registers {
        AddressingMode addressing = AddressingMode::Page;
        uint8_t columnStart = 0, columnEnd = kColumns - 1; // 21h window
        uint8_t pageStart = 0, pageEnd = kPages - 1;       // 22h window
        uint8_t column = 0, page = 0;                      // where the next data byte goes
        uint8_t pageModeColumnStart = 0;                   // 00h..1Fh, page mode's wrap column
        bool displayOn = false;                            // AEh / AFh
        bool chargePump = false;                           // 8Dh A[2]
        bool segmentRemap = false;                         // A0h / A1h
        bool comScanReversed = false;                      // C0h / C8h
        uint8_t multiplex = 64;                            // A8h: rows driven, 16..64
        uint8_t displayOffset = 0;                         // D3h
        uint8_t startLine = 0;                             // 40h..7Fh
        bool alternativeComPins = true;                    // DAh A[4]
        bool comLeftRightRemap = false;                    // DAh A[5]
        bool inverse = false;                              // A6h / A7h
        bool entireDisplayOn = false;                      // A4h / A5h
        uint8_t contrast = 0x7F;                           // 81h
    };

    explicit Ssd1306Controller(uint32_t noiseSeed = 1) { powerOn(noiseSeed); }

    void powerOn(uint32_t noiseSeed);

    bool start(uint8_t addressByte) override;
    bool write(uint8_t byte) override;
    void stop() override;

    const Registers& registers() const { return registers_; }
    // One byte of display RAM: bit k is RAM row 8 * page + k.
    uint8_t ram(int page, int column) const { return ram_[page][column]; }
    // Counts for reports: data bytes written to RAM, commands taken, control bytes with Co set.
    uint64_t dataBytes() const { return dataBytes_; }
    uint64_t commands() const { return commands_; }

private:
    enum class Expect : uint8_t { Nothing, Control, OneCommand, OneData, Commands, Data };

    void command(uint8_t byte);
    void execute();
    void data(uint8_t byte);

    Registers registers_;
    std::array<std::array<uint8_t, kColumns>, kPages> ram_{};
    Expect expect_ = Expect::Nothing;
    // The command being collected: its byte, the arguments so far and how many it takes.
    // It survives the end of a transaction: a command's arguments may come in later ones.
    std::array<uint8_t, 8> pending_{};
    uint8_t pendingLength_ = 0;
    uint8_t pendingNeeded_ = 0;
    uint64_t dataBytes_ = 0;
    uint64_t commands_ = 0;
};
