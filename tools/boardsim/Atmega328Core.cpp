#include "Atmega328Core.h"

extern "C" {
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_cycle_timers.h>
#include <sim_elf.h>
#include <sim_io.h>
}

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

// A peripheral of our own on the chip, only for its reset callback: simavr calls every
// peripheral's reset after any reset, the watchdog's included.
struct Atmega328Core::ResetHook {
    avr_io_t io{};
    Atmega328Core* core = nullptr;
};

namespace {

void logErrorsOnly(avr_t*, const int level, const char* format, va_list arguments) {
    if (level > LOG_ERROR)
        return;
    std::fputs("simavr: ", stderr);
    std::vfprintf(stderr, format, arguments);
}

// The caller decides how emulated time relates to the wall clock; simavr's own sleep would
// usleep for the time the firmware sleeps.
void noSleep(avr_t*, avr_cycle_count_t) {}

// Flash symbols: the ELF's data addresses carry an offset of 0x800000.
constexpr uint32_t kDataSpace = 0x800000;

void freeFirmware(elf_firmware_t& firmware) {
    std::free(firmware.flash);
    std::free(firmware.eeprom);
#if ELF_SYMBOLS
    for (uint32_t i = 0; i < firmware.symbolcount; ++i)
        std::free(firmware.symbol[i]);
    std::free(firmware.symbol);
#endif
}

} // namespace

Atmega328Core::Atmega328Core(const std::string& elfPath) {
    avr_global_logger_set(logErrorsOnly);
    auto firmware = std::make_unique<elf_firmware_t>();
    std::memset(firmware.get(), 0, sizeof *firmware);
    if (elf_read_firmware(elfPath.c_str(), firmware.get()) != 0)
        throw std::runtime_error("cannot read the firmware " + elfPath);
    avr_ = avr_make_mcu_by_name("atmega328p");
    if (avr_ == nullptr) {
        freeFirmware(*firmware);
        throw std::runtime_error("simavr has no atmega328p");
    }
    avr_init(avr_);
    avr_->frequency = kFrequency;
    avr_load_firmware(avr_, firmware.get());
#if ELF_SYMBOLS
    for (uint32_t i = 0; i < firmware->symbolcount; ++i) {
        if (firmware->symbol[i]->addr < kDataSpace)
            functions_.emplace(firmware->symbol[i]->symbol, firmware->symbol[i]->addr);
    }
#endif
    freeFirmware(*firmware);
    avr_->frequency = kFrequency; // whatever the ELF's .mmcu section says: the board's crystal
    avr_->log = LOG_ERROR;
    avr_->sleep = noSleep;

    uint32_t flags = 0; // no usleep on status reads, no console lines from the UART
    avr_ioctl(avr_, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);

    resetHook_ = new ResetHook;
    resetHook_->core = this;
    resetHook_->io.kind = "tickerlum-reset-hook";
    resetHook_->io.reset = [](avr_io_t* io) {
        Atmega328Core* core = reinterpret_cast<ResetHook*>(io)->core;
        if (core->resetHandler_)
            core->resetHandler_();
    };
    avr_register_io(avr_, &resetHook_->io);
}

Atmega328Core::~Atmega328Core() {
    if (avr_ != nullptr) {
        avr_terminate(avr_);
        std::free(avr_);
    }
    delete resetHook_; // avr_terminate only frees what simavr allocated itself
}

uint64_t Atmega328Core::cycle() const {
    return avr_->cycle;
}

Atmega328Core::State Atmega328Core::state() const {
    switch (avr_->state) {
    case cpu_Done:
        return State::Halted;
    case cpu_Crashed:
        return State::Crashed;
    default:
        return State::Running;
    }
}

uint32_t Atmega328Core::programCounter() const {
    return avr_->pc;
}

Atmega328Core::State Atmega328Core::runUntil(uint64_t target) {
    // A sleeping chip jumps to its next cycle timer (Timer0 may be 16 ms away): one at the
    // target keeps the clock from running ahead of it.
    if (avr_->cycle < target)
        avr_cycle_timer_register(
            avr_, target - avr_->cycle,
            [](avr_t*, avr_cycle_count_t, void*) -> avr_cycle_count_t { return 0; }, this);
    while (avr_->cycle < target) {
        const int state = avr_run(avr_);
        if (state == cpu_Done || state == cpu_Crashed)
            break;
    }
    return state();
}

void Atmega328Core::idleUntil(uint64_t target) {
    if (avr_->cycle < target)
        avr_->cycle = target;
}

std::optional<uint32_t> Atmega328Core::functionAddress(const std::string& name) const {
    const auto found = functions_.find(name);
    if (found == functions_.end())
        return std::nullopt;
    return found->second;
}

void Atmega328Core::jumpTo(uint32_t address) {
    avr_->pc = address;
}

void Atmega328Core::resetFromPin() {
    avr_reset(avr_);
    avr_regbit_set(avr_, avr_->reset_flags.extrf);
}
