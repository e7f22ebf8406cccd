/*
 * Builds the expected band messages for a name: installs the name font, renders the name into an
 * image and packs that image into top and bottom buffers.
 */
#include "ExpectedDisplay.h"

#include "BandPacker.h"
#include "NameFont.h"
#include "NameRenderer.h"

#include <QImage>

NameBands expectedBands(const QString& name) {
    installNameFont();
    QImage picture;
    renderName(picture, name, nameBoxFont());
    BandBuffer top{}, bottom{};
    int32_t topLength = 0, bottomLength = 0;
    packBands(picture, {top, topLength}, {bottom, bottomLength});
    // Only the filled length of each buffer is copied out.
    return {QByteArray(reinterpret_cast<const char*>(top.data()), topLength),
            QByteArray(reinterpret_cast<const char*>(bottom.data()), bottomLength)};
}
