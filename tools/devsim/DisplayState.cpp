/*
 * Keeps what the device shows and updates it from classified packages. apply() copies the column
 * bytes of a band package into top_ or bottom_, or the three parsed figures of a text package into
 * their strings. It reports a change only when something differed, so callers redraw only then;
 * pixel() reads those column bytes one bit per row.
 */
#include "DisplayState.h"

#include <algorithm>
#include <string_view>

namespace {

std::string withoutLabel(std::string_view field, std::string_view label) {
    // A label is removed only at the field's start; a field without it is kept whole.
    if (field.starts_with(label)) {
        field.remove_prefix(label.size());
    }
    return std::string(field);
}

} // namespace

TextFigures parseTextMessage(std::span<const uint8_t> message) {
    std::string_view rest(reinterpret_cast<const char*>(message.data()), message.size());
    if (rest.starts_with(kTextMessagePrefix)) {
        rest.remove_prefix(std::string_view(kTextMessagePrefix).size());
    }
    std::array<std::string_view, 3> fields;
    for (auto& field : fields) {
        // With the prefix removed, "2.180#2.170#-0.45%#" gives the three figures, and "2.180"
        // alone gives "2.180" and two empty fields.
        const size_t end = rest.find('#');
        if (end == std::string_view::npos) {
            // A last figure without its '#' still counts; nothing comes after it.
            field = rest;
            rest = {};
            continue;
        }
        field = rest.substr(0, end);
        rest.remove_prefix(end + 1);
    }
    return {withoutLabel(fields[0], kPreviousCloseLabel),
            withoutLabel(fields[1], kCurrentPriceLabel),
            withoutLabel(fields[2], kPercentChangeLabel)};
}

bool DisplayState::apply(PackageKind kind, std::span<const uint8_t> package) {
    switch (kind) {
    case PackageKind::Top:
    case PackageKind::Bottom: {
        auto& band = kind == PackageKind::Top ? top_ : bottom_;
        // Bytes 0 and 1 are the 0x00 and band number that classifyPackage matched; the columns
        // follow them.
        const auto columns = package.subspan(2, kDisplayColumns);
        // Comparing before copying lets a resent identical band report no change.
        if (std::equal(columns.begin(), columns.end(), band.begin())) {
            return false;
        }
        std::copy(columns.begin(), columns.end(), band.begin());
        return true;
    }
    case PackageKind::Text: {
        TextFigures figures = parseTextMessage(package);
        if (figures.previousClose == previousClose_ && figures.price == price_ &&
            figures.percentChange == percentChange_) {
            return false;
        }
        previousClose_ = std::move(figures.previousClose);
        price_ = std::move(figures.price);
        percentChange_ = std::move(figures.percentChange);
        return true;
    }
    case PackageKind::Other:
    case PackageKind::Empty:
        break;
    }
    return false;
}

bool DisplayState::pixel(int x, int y) const {
    if (x < 0 || x >= kDisplayColumns || y < 0 || y >= kRows) {
        return false;
    }
    const uint8_t column = y < 8 ? top_[x] : bottom_[x];
    // E.g. (5, 10) reads bit 2 of bottom_[5].
    return (column >> (y % 8)) & 1;
}
