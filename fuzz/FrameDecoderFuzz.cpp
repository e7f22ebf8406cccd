// Runs arbitrary bytes, in arbitrary chunks and with mark changes between chunks, through the
// head/tail decoder and through a plain model written from the state table, and aborts when
// they differ in a delivered package or in the state left behind.
//
// Input: head, tail, escape byte, package size (mod 40), then a list of steps. A step byte of
// 0xF0 or more changes a mark (low two bits: 0 head, 1 tail, 2 escape, 3 reset the decoder)
// to the byte after it; any other step byte s is followed by a chunk of up to s % 64 bytes.
#include "FrameDecoder.h"
#include "FrameDecoderModel.h"
#include "PackageBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "decoder and model differ: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::uint32_t capacity = data[3] % 40;
    FrameMarks marks(data[0], data[1], data[2]);
    FrameDecoderModel model(data[0], data[1], data[2], capacity);
    PackageBuffer buffer(capacity);
    FrameDecoder decoder;
    decoder.attach(buffer.get(), capacity);
    std::vector<FrameDecoderModel::Bytes> delivered;

    std::size_t at = 4;
    while (at < size) {
        const std::uint8_t step = data[at++];
        if (step >= 0xF0) {
            if (at == size)
                break;
            const std::uint8_t value = data[at++];
            switch (step & 3) {
            case 0:
                marks.setHead(value);
                model.setHead(value);
                break;
            case 1:
                marks.setTail(value);
                model.setTail(value);
                break;
            case 2:
                marks.setCtrl(value);
                model.setCtrl(value);
                break;
            case 3:
                decoder.reset();
                model = FrameDecoderModel(marks.head(), marks.tail(), marks.ctrl(), capacity);
                delivered.clear();
                break;
            }
            continue;
        }
        const std::size_t n = std::min<std::size_t>(step % 64, size - at);
        decoder.feed(data + at, n, marks, [&](const TCommPackageHead& p) {
            delivered.emplace_back(p.Data(), p.Data() + p.Length);
        });
        model.feed(data + at, n);
        at += n;

        if (delivered != model.delivered())
            fail("delivered packages");
        if (decoder.inFrame() != model.inFrame() || decoder.ctrlPending() != model.escape())
            fail("state");
        const TCommPackageHead* rx = decoder.rxPackage();
        if (FrameDecoderModel::Bytes(rx->Data(), rx->Data() + rx->Length) != model.package())
            fail("package under assembly");
    }
    return 0;
}
