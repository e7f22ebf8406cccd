#pragma once

#include "FrameMarks.h"
#include "TCommPackageHead.h"
#include "WordScan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The head/tail decoder: a byte-at-a-time state machine whose state persists between calls,
// so a frame may arrive split over any number of reads. Each byte is tested in this order, the
// first match wins:
//   1. no escape pending and the byte is the head: empty the package, now in a frame;
//   2. in a frame: an escaped byte is stored; else the escape byte sets the escape; else the
//      tail hands the package to the sink and leaves the frame; else the byte is stored;
//   3. outside a frame: only the escape state is kept (so an escaped head opens nothing).
// Storing into a full package drops the byte and keeps the frame open.
class FrameDecoder {
public:
    FrameDecoder() = default;

    // Assembles packages in rxPackage, which has room for capacity data bytes and stays the
    // caller's. Clears the state.
    void attach(TCommPackageHead* rxPackage, std::uint32_t capacity) noexcept {
        _RxPackage = rxPackage;
        capacity_ = capacity;
        reset();
    }

    // Leaves any frame: no escape pending, the package under assembly emptied.
    void reset() noexcept {
        _InFrame = false;
        _CtrlPending = false;
        if (_RxPackage)
            _RxPackage->Length = 0;
    }

    // Runs count bytes through the state machine. The marks are read afresh for every byte
    // tested and every run of ordinary bytes copied, so a change made meanwhile from another
    // thread applies from the next byte handled. sink is
    // called as sink(const TCommPackageHead&) for each completed package, in order; the package
    // is only valid during the call. Needs an attached package; allocates nothing.
    template <class Sink>
    void feed(const unsigned char* bytes, std::size_t count, const FrameMarks& marks, Sink&& sink) {
        std::uint32_t length = _RxPackage->Length;
        unsigned char* data = _RxPackage->Data();
        const auto store = [&](unsigned char b) {
            if (length < capacity_)
                data[length++] = b;
        };
        for (std::size_t i = 0; i < count;) {
            std::size_t end = i + 1;
            // Inside a frame, ordinary bytes up to the first mark of the next eight are stored
            // at once (there is room for all eight); the marks are read afresh each time.
            if (_InFrame && !_CtrlPending && count - i >= 8 && capacity_ - length >= 8) {
                const std::uint64_t w = wordscan::load(bytes + i);
                const unsigned run =
                    wordscan::firstMark(w, marks.head(), marks.tail(), marks.ctrl());
                std::memcpy(data + length, &w, sizeof w);
                length += run;
                i += run;
                if (run == 8)
                    continue;
                end = i + (8 - run); // where marks are they tend to be dense: byte by byte
            }
            for (; i < end; ++i) {
                const unsigned char b = bytes[i];
                if (!_CtrlPending && b == marks.head()) {
                    length = 0;
                    _InFrame = true;
                } else if (_InFrame) {
                    if (_CtrlPending) {
                        store(b);
                        _CtrlPending = false;
                    } else if (b == marks.ctrl()) {
                        _CtrlPending = true;
                    } else if (b == marks.tail()) {
                        _RxPackage->Length = length;
                        _InFrame = false;
                        sink(static_cast<const TCommPackageHead&>(*_RxPackage));
                        length = 0;
                    } else {
                        store(b);
                    }
                } else {
                    _CtrlPending = !_CtrlPending && b == marks.ctrl();
                }
            }
        }
        _RxPackage->Length = length;
    }

    bool inFrame() const noexcept { return _InFrame; }
    bool ctrlPending() const noexcept { return _CtrlPending; }
    const TCommPackageHead* rxPackage() const noexcept { return _RxPackage; }

private:
    bool _InFrame = false;
    bool _CtrlPending = false;
    TCommPackageHead* _RxPackage = nullptr;
    std::uint32_t capacity_ = 0;
};
