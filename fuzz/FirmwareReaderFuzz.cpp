// Runs arbitrary bytes through the display firmware's core, its frame reader and dispatch, onto
// a panel model, beside the program's decoder's reference model, and aborts when they part:
// a package completed by one and not the other, a different package within the firmware's
// buffer, a longer one not dropped, a state that differs, an answer missing or extra, a band
// not on the panel as it came, a figure line that does not read back as its figure, or a panel
// run that breaks the panel's contract.
//
// Input: the first byte picks the panel (bit 0: 128 x 32), the rest is the line.
#include "Device.h"
#include "FigureText.h"
#include "FrameDecoderModel.h"
#include "PanelModel.h"
#include "Protocol.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "firmware and model differ: %s\n", what);
    std::abort();
}

using Bytes = FrameDecoderModel::Bytes;

bool isBand(const Bytes& p) {
    return p.size() == fw::kBandMessageLength && p[0] == 0x00 &&
           (p[1] == fw::kUpperBand || p[1] == fw::kLowerBand);
}

bool isText(const Bytes& p) {
    return p.size() >= 3 && p[0] == '1' && p[1] == '3' && p[2] == '#';
}

void checkBand(const PanelModel& panel, const fw::ScreenLayout& layout, const Bytes& p) {
    for (int x = 0; x < fw::kBandColumns; ++x) {
        if (panel.columnByte(layout.name.page + p[1], layout.name.column + x) != p[2 + x])
            fail("band on the panel");
    }
}

void checkFigures(const PanelModel& panel, const fw::ScreenLayout& layout, const Bytes& p) {
    for (std::uint8_t i = 0; i < fw::kFigureCount; ++i) {
        const fw::LinePlace at = layout.figures[i];
        const int cells = fw::cellsFrom(at.column);
        const fw::TextRun shown =
            fw::shownText(fw::figureText(p.data(), static_cast<std::uint8_t>(p.size()), i),
                          static_cast<std::uint8_t>(cells));
        std::string expected;
        for (std::uint8_t k = 0; k < shown.length; ++k) {
            const std::uint8_t ch = shown.data[k];
            expected += ch >= fw::kFirstGlyph && ch <= fw::kLastGlyph ? static_cast<char>(ch)
                                                                      : PanelModel::kBoxCell;
        }
        expected.resize(cells, ' ');
        if (panel.textAt(at.page, at.column, cells) != expected)
            fail("figure line");
        if (!panel.pageIsBlank(at.page, at.column + cells * fw::kCellWidth))
            fail("the rest of a figure line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const fw::ScreenLayout& layout = data[0] & 1 ? fw::kLayout128x32 : fw::kLayout128x64;
    PanelModel panel(layout.pages);
    LineCapture line;
    fw::Device device(panel, line, layout);
    device.showStartPicture();
    FrameDecoderModel model(fw::kFrameHead, fw::kFrameTail, fw::kFrameEscape, 1 << 20);

    for (std::size_t at = 1; at < size; ++at) {
        const std::size_t answered = line.bytes.size();
        const fw::Received received = device.receive(data[at]);
        const bool completed = model.step(data[at]);
        if (completed != (received != fw::Received::Nothing))
            fail("a package completed by one only");
        const fw::FrameReader& reader = device.reader();
        if (reader.inFrame() != model.inFrame() || reader.escapePending() != model.escape())
            fail("state");
        if (!panel.faults().empty())
            fail(panel.faults().front().c_str());
        if (!completed)
            continue;

        const Bytes& p = model.delivered().back();
        const Bytes answer =
            p.empty() ? Bytes{} : Bytes{fw::kFrameHead, fw::kAnswer, fw::kFrameTail};
        if (Bytes(line.bytes.begin() + answered, line.bytes.end()) != answer)
            fail("answer");
        if (p.size() > fw::kPayloadCapacity) {
            if (received != fw::Received::Oversized)
                fail("a longer payload not dropped");
            continue;
        }
        if (Bytes(reader.data(), reader.data() + reader.length()) != p)
            fail("package");
        if (p.empty()) {
            if (received != fw::Received::Empty)
                fail("an empty package");
        } else if (isBand(p)) {
            if (received != fw::Received::Band)
                fail("a band not taken as one");
            checkBand(panel, layout, p);
        } else if (isText(p)) {
            if (received != fw::Received::Figures)
                fail("a text message not taken as one");
            checkFigures(panel, layout, p);
        } else if (received != fw::Received::Unknown) {
            fail("an unknown package taken for a message");
        }
    }
    return 0;
}
