#pragma once

// Line settings of a serial port and the sizes of the engine's buffers.

// Speeds offered by the settings dialog; any other positive speed may be asked for too.
enum TBaudRate : unsigned long {
    br110 = 110,
    br300 = 300,
    br600 = 600,
    br1200 = 1200,
    br2400 = 2400,
    br4800 = 4800,
    br9600 = 9600,
    br14400 = 14400,
    br19200 = 19200,
    br38400 = 38400,
    br56000 = 56000,
    br57600 = 57600,
    br115200 = 115200,
    br128000 = 128000,
    br256000 = 256000,
};

enum class Parity { None, Odd, Even, Mark, Space };

// Linux has no 1.5 stop bits: OnePointFive is sent as two stop bits, except that UARTs of the
// 16550 family themselves give 1.5 stop bits when told "two" with five data bits.
enum class StopBits { One, OnePointFive, Two };

enum class FlowControl { None, RtsCts, XonXoff, Both };

struct CommLineSettings {
    // Neither buffer is ever smaller than this.
    static constexpr unsigned long kMinQueueSize = 4096;

    unsigned long baud = br9600;
    int dataBits = 8; // 5..8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    FlowControl flowControl = FlowControl::None;
    unsigned long inQueueSize = 8192;
    unsigned long outQueueSize = 8192;

    friend bool operator==(const CommLineSettings&, const CommLineSettings&) = default;
};
