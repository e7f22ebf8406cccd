#pragma once

#include "FrameFormat.h"

#include <atomic>

// The three mark bytes as the decoder reads them: at every byte, so that a change made from
// another thread applies from the next byte handled, even inside a frame. Relaxed atomics
// because no other data hangs on a mark's value; they only keep reads from tearing.
class FrameMarks {
public:
    FrameMarks() = default;
    FrameMarks(unsigned char head, unsigned char tail, unsigned char ctrl)
        : head_(head), tail_(tail), ctrl_(ctrl) {}
    explicit FrameMarks(const FrameFormat& format)
        : FrameMarks(format.FrameHead, format.FrameTail, format.FrameCtrl) {}

    unsigned char head() const noexcept { return head_.load(std::memory_order_relaxed); }
    unsigned char tail() const noexcept { return tail_.load(std::memory_order_relaxed); }
    unsigned char ctrl() const noexcept { return ctrl_.load(std::memory_order_relaxed); }
    void setHead(unsigned char v) noexcept { head_.store(v, std::memory_order_relaxed); }
    void setTail(unsigned char v) noexcept { tail_.store(v, std::memory_order_relaxed); }
    void setCtrl(unsigned char v) noexcept { ctrl_.store(v, std::memory_order_relaxed); }

private:
    std::atomic<unsigned char> head_{kDefaultFrameFormat.FrameHead};
    std::atomic<unsigned char> tail_{kDefaultFrameFormat.FrameTail};
    std::atomic<unsigned char> ctrl_{kDefaultFrameFormat.FrameCtrl};
};
