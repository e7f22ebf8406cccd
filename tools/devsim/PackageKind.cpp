#include "PackageKind.h"

PackageKind classifyPackage(std::span<const uint8_t> package) {
    if (package.empty()) {
        return PackageKind::Empty;
    }
    if (package.size() >= 3 && package[0] == '1' && package[1] == '3' && package[2] == '#') {
        return PackageKind::Text;
    }
    if (package.size() == kBandPackageLength && package[0] == 0x00) {
        if (package[1] == 0x00) {
            return PackageKind::Top;
        }
        if (package[1] == 0x01) {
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
