/*
 * Sorts a package into a kind by its first bytes and length, and names each kind for the record
 * and the log.
 */
#include "PackageKind.h"

#include <string_view>

PackageKind classifyPackage(std::span<const uint8_t> package) {
    if (package.empty()) {
        return PackageKind::Empty;
    }
    const std::string_view text(reinterpret_cast<const char*>(package.data()), package.size());
    // The text prefix is checked first, so a package starting with it is text whatever its length.
    if (text.starts_with(kTextMessagePrefix)) {
        return PackageKind::Text;
    }
    // Band packages must have exactly kBandMessageLength bytes; any other size is Other.
    if (package.size() == kBandMessageLength && package[0] == 0x00) {
        if (package[1] == kTopBandNumber) {
            return PackageKind::Top;
        }
        if (package[1] == kBottomBandNumber) {
            return PackageKind::Bottom;
        }
    }
    return PackageKind::Other;
}

std::string_view packageKindName(PackageKind kind) {
    switch (kind) {
    case PackageKind::Text:
        return "text";
    case PackageKind::Top:
        return "top";
    case PackageKind::Bottom:
        return "bottom";
    case PackageKind::Other:
        return "other";
    case PackageKind::Empty:
        return "empty";
    }
    return "other";
}
