/*
 * Puts the core, the OLED module, its I2C bus and the UART bridge together as one board and moves
 * it through emulated cycles. runUntil either idles the core while the reset pin is held or lets
 * it run. The core's reset handler, afterReset, counts each reset and clears the transfer state of
 * the UART and the bus. The UART's two callbacks feed record, which logs or reports every line
 * byte, and transmitted, which watches outgoing bytes for boot packages.
 */
#include "EmulatedBoard.h"

#include <algorithm>

EmulatedBoard::EmulatedBoard(Options options)
    : options_(std::move(options)), core_(options_.firmware), module_(options_.panelRows),
      bus_(core_, module_.controller()),
      uart_(
          core_, [this](const LineByte& byte) { record(byte); },
          [this](uint8_t value, uint64_t cycle) { transmitted(value, cycle); }) {
    module_.controller().powerOn(options_.panelNoiseSeed);
    core_.setResetHandler([this] { afterReset(); });
}

Atmega328Core::State EmulatedBoard::runUntil(uint64_t target) {
    while (core_.cycle() < target) {
        if (inReset_) {
            // Idles no further than the pin's release, so the chip restarts exactly at releaseAt_
            // and the rest of the target is run by the core.
            const uint64_t until = std::min(target, releaseAt_);
            uart_.loseArrivalsUntil(until);
            core_.idleUntil(until);
            if (core_.cycle() >= releaseAt_) {
                inReset_ = false;
                pinReleased_ = true;
                // The reset handler runs here and counts this reset as the pin's.
                core_.resetFromPin();
            }
            continue;
        }
        if (core_.runUntil(target) != Atmega328Core::State::Running)
            break;
    }
    return core_.state();
}

void EmulatedBoard::receive(std::span<const uint8_t> bytes, uint64_t lineByteCycles) {
    uart_.receive(bytes, core_.cycle(), lineByteCycles);
    // While the pin is held, what just arrived is marked lost up to now.
    if (inReset_)
        uart_.loseArrivalsUntil(core_.cycle());
}

std::vector<uint8_t> EmulatedBoard::takeTransmitted(bool programListening) {
    std::vector<uint8_t> values;
    for (LineByte byte : uart_.takeTransmitted(core_.cycle())) {
        // With no program listening, every byte is logged as lost and none is returned.
        byte.lost = !programListening;
        record(byte);
        if (programListening)
            values.push_back(byte.value);
    }
    return values;
}

void EmulatedBoard::holdReset(uint64_t holdCycles) {
    uart_.cutTransmission();
    inReset_ = true;
    // The max keeps a shorter hold from cutting short a longer one already under way; holdCycles 0
    // releases at the next runUntil step.
    releaseAt_ = std::max(releaseAt_, core_.cycle() + holdCycles);
}

bool EmulatedBoard::jumpTo(const std::string& function) {
    const std::optional<uint32_t> address = core_.functionAddress(function);
    if (address)
        core_.jumpTo(*address);
    return address.has_value();
}

void EmulatedBoard::record(const LineByte& byte) {
    if (options_.keepLineLog)
        lineLog_.push_back(byte);
    if (options_.lineWatch)
        options_.lineWatch(byte);
}

void EmulatedBoard::transmitted(uint8_t value, uint64_t cycle) {
    // Boots are counted by the firmware's own word: its boot package.
    const std::optional<FrameScanner::Package> package =
        transmitScanner_.take(value, transmitted_++);
    // Only a five-byte payload opened by kMark counts: B0 01 02 03 01 records version 1.2.3 after
    // a power-on reset.
    if (!package || package->payload.size() != 5 || package->payload[0] != BootRecord::kMark)
        return;
    const std::vector<uint8_t>& p = package->payload;
    boots_.push_back({cycle, p[1], p[2], p[3], p[4]});
}

void EmulatedBoard::afterReset() {
    ++resets_;
    // pinReleased_ is set only where runUntil releases the pin, so any other reset stays out of
    // pinResets_.
    if (pinReleased_)
        ++pinResets_;
    pinReleased_ = false;
    uart_.afterReset();
    bus_.afterReset();
}
