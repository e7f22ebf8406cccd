#include "NameFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace {

const QString kSongTi = QStringLiteral("宋体");
const QString kSimSun = QStringLiteral("SimSun");
constexpr int kNamePixelSize = 16;

} // namespace

QStringList nameFontFaces() {
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
            QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei Sharp")};
}

NameFontResolution installNameFont() {
    // Only installed faces go in, in order: Qt takes the first substitute it finds, and an
    // uninstalled one left in the list would let the platform pick something else first.
    const QStringList installed = QFontDatabase::families();
    QStringList faces;
    for (const QString& face : nameFontFaces()) {
        if (installed.contains(face, Qt::CaseInsensitive)) {
            faces << face;
        }
    }
    QFont::removeSubstitutions(kSongTi);
    QFont::removeSubstitutions(kSimSun);
    QFont::insertSubstitutions(kSongTi, faces);
    QFont::insertSubstitutions(kSimSun, faces);

    NameFontResolution resolution;
    resolution.family = QFontInfo(nameBoxFont()).family();
    resolution.songFace = nameFontFaces().contains(resolution.family, Qt::CaseInsensitive);
    return resolution;
}

QFont nameBoxFont() {
    QFont font(kSongTi);
    font.setPixelSize(kNamePixelSize);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
