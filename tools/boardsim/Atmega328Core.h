#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

struct avr_t;

// One ATmega328P at 16 MHz running a firmware ELF in simavr, with simavr's own ways with time
// taken out: its sleep does not call usleep (the caller paces the emulated clock against the
// wall clock, or lets it run free), its UART neither sleeps on status reads nor prints, and its
// messages go to standard error only when they are errors. Everything that talks to the chip
// hangs on avr(); all of it runs on one thread.
class Atmega328Core {
public:
    static constexpr uint32_t kFrequency = 16'000'000;

    enum class State { Running, Halted, Crashed };

    // Loads the ELF; throws std::runtime_error when it cannot.
    explicit Atmega328Core(const std::string& elfPath);
    ~Atmega328Core();
    Atmega328Core(const Atmega328Core&) = delete;
    Atmega328Core& operator=(const Atmega328Core&) = delete;

    avr_t* avr() const { return avr_; }
    uint64_t cycle() const;
    // Executes until the clock reaches target (a sleep may take it a little beyond) or the
    // firmware stops: Halted when it slept with interrupts off, which simavr cannot wake from,
    // Crashed when it ran off its code.
    State runUntil(uint64_t target);
    // Lets the clock reach target without executing: the reset pin is held low.
    void idleUntil(uint64_t target);
    // Releases the reset pin: the chip resets with the external reset flag (EXTRF) in MCUSR.
    void resetFromPin();
    State state() const;
    uint32_t programCounter() const;
    // The flash address of a function of the firmware (its ELF symbol), or nothing.
    std::optional<uint32_t> functionAddress(const std::string& name) const;
    // Moves the program counter there, as a wild jump would.
    void jumpTo(uint32_t address);

    // Called after every reset of the chip, whatever caused it (the pin, the watchdog), once
    // simavr has reset its peripherals and cleared every cycle timer.
    void setResetHandler(std::function<void()> handler) { resetHandler_ = std::move(handler); }

private:
    avr_t* avr_ = nullptr;
    std::function<void()> resetHandler_;
    std::unordered_map<std::string, uint32_t> functions_;
    struct ResetHook;
    ResetHook* resetHook_ = nullptr;
};
