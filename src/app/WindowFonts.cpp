#include "WindowFonts.h"

#include <QStringList>

namespace {

QFont tahoma(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

void installWindowFontSubstitutions() {
    const QStringList standIns = {QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("WenQuanYi Zen Hei"),
                                  QStringLiteral("AR PL UMing CN")};
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), standIns);
}

QFont windowFont() {
    return tahoma(11);
}

QFont labelButtonFont() {
    return tahoma(21, true);
}

QFont listFont() {
    return tahoma(16);
}
