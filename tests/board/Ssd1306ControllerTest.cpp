// The SSD1306 as the emulated board decodes it from the I2C traffic: control bytes, the command
// stream with each command's arguments, and the three addressing modes with their windows.

#include "Ssd1306Controller.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

using Mode = Ssd1306Controller::AddressingMode;
// The address byte is the 7-bit address shifted left, with the low read/write bit 0 for a write.
constexpr uint8_t kWrite = Ssd1306Controller::kAddress << 1;

// One I2C write transaction to the controller; false when any byte was not acknowledged.
bool transaction(Ssd1306Controller& chip, std::initializer_list<uint8_t> bytes,
                 uint8_t address = kWrite) {
    // acked is combined after each write, so every byte is still sent after a refusal; the result
    // is false if the start or any byte went unacknowledged.
    bool acked = chip.start(address);
    for (const uint8_t byte : bytes)
        acked = chip.write(byte) && acked;
    chip.stop();
    return acked;
}

void commands(Ssd1306Controller& chip, std::initializer_list<uint8_t> bytes) {
    // The leading 0x00 control byte (Co=0, D/C=0) makes every later byte of the transaction a
    // command.
    std::vector<uint8_t> all{0x00};
    all.insert(all.end(), bytes);
    chip.start(kWrite);
    for (const uint8_t byte : all)
        chip.write(byte);
    chip.stop();
}

void data(Ssd1306Controller& chip, const std::vector<uint8_t>& bytes) {
    chip.start(kWrite);
    // 0x40 sets D/C, so each byte after it goes to RAM at the pointer.
    chip.write(0x40);
    for (const uint8_t byte : bytes)
        chip.write(byte);
    chip.stop();
}

std::vector<uint8_t> run(uint8_t first, size_t count) {
    // Values wrap modulo 256; run(1, 8) gives 1 through 8.
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

TEST(Ssd1306Controller, AnswersOnlyWritesToItsAddress) {
    Ssd1306Controller chip;
    EXPECT_TRUE(transaction(chip, {0x00, 0xAF}));
    // 0x3D differs from the controller's address, so the 0xAE sent there must neither be
    // acknowledged nor turn the display off.
    EXPECT_FALSE(transaction(chip, {0x00, 0xAE}, 0x3D << 1));
    // kWrite | 1 sets the read bit.
    EXPECT_FALSE(transaction(chip, {}, kWrite | 1)) << "the I2C interface has no read mode";
    EXPECT_TRUE(chip.registers().displayOn) << "the other address's command must not arrive";
}

TEST(Ssd1306Controller, StartsAsTheDatasheetSaysWithNoiseInItsRam) {
    Ssd1306Controller chip(7);
    const Ssd1306Controller::Registers& r = chip.registers();
    EXPECT_EQ(r.addressing, Mode::Page);
    EXPECT_FALSE(r.displayOn);
    EXPECT_FALSE(r.chargePump);
    EXPECT_EQ(r.multiplex, 64);
    EXPECT_TRUE(r.alternativeComPins);
    int lit = 0;
    for (int page = 0; page < Ssd1306Controller::kPages; ++page)
        for (int column = 0; column < Ssd1306Controller::kColumns; ++column)
            lit += __builtin_popcount(chip.ram(page, column));
    // A quarter of the 8192 pixels is 2048; more lit bits than that shows the RAM does not start
    // dark.
    EXPECT_GT(lit, 64 * 128 / 4) << "a firmware must clear the RAM it did not write";
}

TEST(Ssd1306Controller, ControlByteWithCoSetCoversOneByteThenAnotherControlByteFollows) {
    Ssd1306Controller chip;
    commands(chip, {0x20, 0x00}); // horizontal addressing, full window
    // Co=1 command, Co=1 data, Co=0 data stream: 0x80 0xAF, 0xC0 0x11, 0x40 0x22 0x33.
    ASSERT_TRUE(transaction(chip, {0x80, 0xAF, 0xC0, 0x11, 0x40, 0x22, 0x33}));
    EXPECT_TRUE(chip.registers().displayOn);
    EXPECT_EQ(chip.ram(0, 0), 0x11);
    EXPECT_EQ(chip.ram(0, 1), 0x22);
    EXPECT_EQ(chip.ram(0, 2), 0x33);
    // In a command stream (Co=0) every later byte is a command, 0x40 too (start line 0).
    ASSERT_TRUE(transaction(chip, {0x00, 0x41, 0xA1}));
    EXPECT_EQ(chip.registers().startLine, 1);
    EXPECT_TRUE(chip.registers().segmentRemap);
}

TEST(Ssd1306Controller, ArgumentsAreTakenByCountAlsoAcrossTransactions) {
    struct Case {
        std::vector<std::vector<uint8_t>> transactions; // command bytes per transaction
        const char* what;
    };
    for (const Case& c : {
             // Each case ends in 0xAF, which must turn the display on; if any argument were taken
             // as a command, a stray 0xAE or a misplaced count would leave it off.
             Case{{{0x26, 0x00, 0x00, 0x00, 0x07, 0x00, 0xFF, 0xAF}}, "6 scroll arguments"},
             Case{{{0x29, 0x00, 0x00, 0x00, 0x07, 0x01, 0xAF}}, "5 scroll arguments"},
             Case{{{0xA3, 0x00, 0x40, 0xAF}}, "2 scroll area arguments"},
             Case{{{0xD5, 0xAF, 0xD9, 0xAF, 0xDB, 0xAF, 0x81, 0xAE, 0xAF}},
                  "arguments that look like commands"},
             Case{{{0x8D}, {0x14}, {0xAF}}, "an argument in a later transaction"},
         }) {
        SCOPED_TRACE(c.what);
        Ssd1306Controller chip;
        for (const std::vector<uint8_t>& bytes : c.transactions) {
            // Each transaction starts with its own 0x00 control byte, so the pending argument
            // count has to survive the stop and start in between.
            chip.start(kWrite);
            chip.write(0x00);
            for (const uint8_t byte : bytes)
                chip.write(byte);
            chip.stop();
        }
        EXPECT_TRUE(chip.registers().displayOn);
    }
}

TEST(Ssd1306Controller, PageModeWritesAlongOnePageFromTheNibblesColumnAndWrapsThere) {
    Ssd1306Controller chip;
    // 0xB3 selects page 3, 0x0A sets the column's low nibble to A and 0x17 its high nibble to 7,
    // giving column 0x7A = 122.
    commands(chip, {0x20, 0x02, 0xB3, 0x0A, 0x17}); // page 3, column 0x7A
    // Eight bytes from column 122: values 1 to 6 fill 122 to 127, then 7 and 8 wrap to 122 and
    // 123, overwriting 1 and 2.
    data(chip, run(1, 8));
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(chip.ram(3, 0x7A + i), 1 + i) << i;
    // Past column 127 the pointer returns to the start column, on the same page.
    EXPECT_EQ(chip.ram(3, 0x7A), 7);
    EXPECT_EQ(chip.ram(3, 0x7B), 8);
    EXPECT_EQ(chip.registers().page, 3);
}

TEST(Ssd1306Controller, HorizontalModeFillsTheWindowRowOfPagesByRowAndWrapsToItsStart) {
    Ssd1306Controller chip;
    // The window covers columns 10 to 13 and pages 2 to 3.
    commands(chip, {0x20, 0x00, 0x21, 10, 13, 0x22, 2, 3});
    data(chip, run(1, 10)); // 4 columns x 2 pages = 8, then 2 more from the start again
    // Bytes 9 and 10 wrapped to the window's start, overwriting 1 and 2.
    EXPECT_EQ(chip.ram(2, 10), 9);
    EXPECT_EQ(chip.ram(2, 11), 10);
    EXPECT_EQ(chip.ram(2, 12), 3);
    EXPECT_EQ(chip.ram(2, 13), 4);
    EXPECT_EQ(chip.ram(3, 10), 5);
    EXPECT_EQ(chip.ram(3, 13), 8);
    // This check holds only if a default-constructed chip fills its RAM the same way as one built
    // with 1.
    EXPECT_EQ(chip.ram(2, 14), Ssd1306Controller(1).ram(2, 14)) << "outside the window";
}

TEST(Ssd1306Controller, VerticalModeFillsTheWindowColumnByColumn) {
    Ssd1306Controller chip;
    // Two columns by three pages: the first three bytes fill pages 5 to 7 of column 100, the next
    // three those of column 101.
    commands(chip, {0x20, 0x01, 0x21, 100, 101, 0x22, 5, 7});
    data(chip, run(1, 6));
    EXPECT_EQ(chip.ram(5, 100), 1);
    EXPECT_EQ(chip.ram(6, 100), 2);
    EXPECT_EQ(chip.ram(7, 100), 3);
    EXPECT_EQ(chip.ram(5, 101), 4);
    EXPECT_EQ(chip.ram(7, 101), 6);
}

TEST(Ssd1306Controller, WindowCommandsMoveThePointerOnlyInTheWindowedModes) {
    Ssd1306Controller chip;
    // In horizontal mode the window commands move the pointer to the window's first column and
    // page.
    commands(chip, {0x20, 0x00, 0x21, 20, 127, 0x22, 4, 7});
    EXPECT_EQ(chip.registers().column, 20);
    EXPECT_EQ(chip.registers().page, 4);
    // Page mode's commands change nothing in horizontal mode, and the reverse.
    commands(chip, {0xB1, 0x05, 0x12});
    EXPECT_EQ(chip.registers().column, 20);
    EXPECT_EQ(chip.registers().page, 4);
    // Switching to page mode and sending window commands leaves the pointer where horizontal mode
    // put it.
    commands(chip, {0x20, 0x02, 0x21, 0, 127, 0x22, 0, 7});
    EXPECT_EQ(chip.registers().column, 20);
    EXPECT_EQ(chip.registers().page, 4);
    // In page mode 0xB6 selects page 6, and 0x01 with 0x10 gives column 0x01.
    commands(chip, {0xB6, 0x01, 0x10});
    EXPECT_EQ(chip.registers().column, 1);
    EXPECT_EQ(chip.registers().page, 6);
}

TEST(Ssd1306Controller, DisplaySettingsTakeTheirArguments) {
    Ssd1306Controller chip;
    // The nine argument-taking commands here (D5, A8, D3, 8D, 20, DA, 81, D9, DB) are each
    // followed by exactly one argument byte.
    commands(chip, {0xAE, 0xD5, 0x80, 0xA8, 0x1F, 0xD3, 0x00, 0x40, 0x8D, 0x14, 0x20, 0x00, 0xA1,
                    0xC8, 0xDA, 0x02, 0x81, 0x8F, 0xD9, 0xF1, 0xDB, 0x40, 0xA4, 0xA6, 0x2E, 0xAF});
    const Ssd1306Controller::Registers& r = chip.registers();
    EXPECT_TRUE(r.displayOn);
    EXPECT_TRUE(r.chargePump);
    // The 0x1F argument is 31; multiplex holds the row count, 32.
    EXPECT_EQ(r.multiplex, 32);
    EXPECT_EQ(r.addressing, Mode::Horizontal);
    EXPECT_TRUE(r.segmentRemap);
    EXPECT_TRUE(r.comScanReversed);
    EXPECT_FALSE(r.alternativeComPins);
    EXPECT_EQ(r.contrast, 0x8F);
    // 26 bytes minus the nine one-byte arguments leaves 17 commands.
    EXPECT_EQ(chip.commands(), 17u);
}

} // namespace
