#include "WindowFonts.h"

#include <QStringList>

namespace {

// The faces themselves, rather than "Tahoma" with them as its substitutes: the same glyphs on
// screen, but the font system no longer looks for Tahoma first and then for its stand-ins, which
// took some 5 % of the instructions the program ran before its first picture.
QFont tahoma(int pixelSize, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFont windowFont() {
    return tahoma(11);
}

QFont labelButtonFont() {
    return tahoma(21, true);
}

QFont listFont() {
    return tahoma(16);
}
