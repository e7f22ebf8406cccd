#pragma once

#include <cstdint>

// A chip on the emulated board's I2C bus, as the bus sees it: a transaction opens with the
// address byte (7-bit address and the read bit, as the master puts it on the wire), carries
// bytes and ends with a stop. Each call returns the chip's acknowledge.
class I2cTarget {
public:
    virtual bool start(uint8_t addressByte) = 0;
    virtual bool write(uint8_t byte) = 0;
    virtual void stop() = 0;

protected:
    ~I2cTarget() = default;
};
