#pragma once

#include "FrameDecoder.h"
#include "PackageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Cuts a byte stream on the line into packages with the reading rules of docs/protocol.md,
// by the program's own decoder, and says which bytes of the stream opened and closed each
// one, so that a package can be put next to the times its bytes were recorded.
class FrameScanner {
public:
    struct Package {
        std::vector<uint8_t> payload;
        size_t head = 0; // index of the byte that opened the frame
        size_t tail = 0; // index of its tail byte
    };

    FrameScanner();

    // Takes the stream's next byte, whose index in the stream is index; returns the package
    // that byte completed, if it did.
    std::optional<Package> take(uint8_t byte, size_t index);

    // All packages of a whole stream.
    static std::vector<Package> scan(const std::vector<uint8_t>& stream);

private:
    PackageBuffer package_;
    FrameDecoder decoder_;
    size_t head_ = 0;
};
