// Encodes an arbitrary payload with arbitrary distinct marks, single or doubled, into a buffer
// of exactly the documented frame length, then decodes it in arbitrary chunks; aborts unless
// exactly the payload (cut to the package size) comes back.
//
// Input: head, tail, escape byte (made distinct), flags (bit 0: doubled marks), package size
// (0 means 4096), chunking seed, then the payload.
#include "FrameDecoder.h"
#include "FrameEncoder.h"
#include "PackageBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "round trip failed: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    FrameFormat f;
    f.FrameHead = data[0];
    f.FrameTail = data[1] != f.FrameHead ? data[1] : static_cast<unsigned char>(f.FrameHead + 1);
    f.FrameCtrl = data[2];
    while (f.FrameCtrl == f.FrameHead || f.FrameCtrl == f.FrameTail)
        ++f.FrameCtrl;
    f.DoubleFrameMark = data[3] & 1;
    f.PackageSize = data[4] == 0 ? 4096 : data[4];
    std::uint32_t seed = data[5];
    const std::uint8_t* payload = data + 6;
    const auto length = static_cast<std::uint32_t>(size - 6);

    const std::uint32_t kept = std::min(length, f.PackageSize);
    std::size_t expected = (f.DoubleFrameMark ? 4 : 2) + kept;
    for (std::uint32_t i = 0; i < kept; ++i)
        expected +=
            payload[i] == f.FrameHead || payload[i] == f.FrameTail || payload[i] == f.FrameCtrl;
    // Exactly as long as the frame must be, so a write past it is caught.
    std::vector<unsigned char> frame(expected);
    if (encodeFrame(f, payload, length, frame.data()) != expected)
        fail("frame length");

    const FrameMarks marks(f.FrameHead, f.FrameTail, f.FrameCtrl);
    PackageBuffer buffer(f.PackageSize);
    FrameDecoder decoder;
    decoder.attach(buffer.get(), f.PackageSize);
    std::vector<std::vector<unsigned char>> delivered;
    for (std::size_t at = 0; at < frame.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(1 + (seed >> 16) % 23, frame.size() - at);
        decoder.feed(frame.data() + at, n, marks, [&](const TCommPackageHead& p) {
            delivered.emplace_back(p.Data(), p.Data() + p.Length);
        });
        at += n;
    }
    if (delivered.size() != 1 ||
        delivered[0] != std::vector<unsigned char>(payload, payload + kept))
        fail("payload");
    if (decoder.inFrame() || decoder.ctrlPending())
        fail("state after the frame");
    return 0;
}
