#include "FrameEncoder.h"

#include <algorithm>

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
    for (std::uint32_t i = 0; i < n; ++i) {
        const unsigned char b = payload[i];
        // Write the escape unconditionally and keep it only for a mark: no branch to mispredict
        // on payloads where marks are scattered at random.
        out[o] = ctrl;
        o += (b == head) | (b == tail) | (b == ctrl);
        out[o++] = b;
    }
    if (format.DoubleFrameMark)
        out[o++] = tail;
    out[o++] = tail;
    return o;
}
