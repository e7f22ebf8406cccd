#include "FrameEncoder.h"

#include "WordScan.h"

#include <algorithm>
#include <cstring>

std::uint32_t encodeFrame(const FrameFormat& format, const unsigned char* payload,
                          std::uint32_t length, unsigned char* out) noexcept {
    const std::uint32_t n = std::min({length, format.PackageSize, kMaxPackageSize});
    const unsigned char head = format.FrameHead;
    const unsigned char tail = format.FrameTail;
    const unsigned char ctrl = format.FrameCtrl;

    std::uint32_t o = 0;
    if (format.DoubleFrameMark)
        out[o++] = head;
    out[o++] = head;
    std::uint32_t i = 0;
    const auto escapeNext = [&] {
        // Branch-free: the escape is written always and kept only in front of a mark.
        const unsigned char b = payload[i++];
        out[o] = ctrl;
        o += (b == head) | (b == tail) | (b == ctrl);
        out[o++] = b;
    };
    while (n - i >= 8) {
        // Ordinary bytes up to the first mark of the next eight go out unchanged. Storing all
        // eight stays inside the frame: each of them adds at least one byte to it.
        const std::uint64_t w = wordscan::load(payload + i);
        const unsigned run = wordscan::firstMark(w, head, tail, ctrl);
        std::memcpy(out + o, &w, sizeof w);
        o += run;
        i += run;
        // Where marks are, they tend to be dense: the rest of the eight byte by byte.
        for (unsigned k = run; k < 8; ++k)
            escapeNext();
    }
    while (i < n)
        escapeNext();
    if (format.DoubleFrameMark)
        out[o++] = tail;
    out[o++] = tail;
    return o;
}
