/*
 * Paints the name bitmap with a painter that lives only for this call and finishes its drawing
 * when it goes out of scope on return.
 */
#include "NameRenderer.h"

#include "DisplayBuffers.h"

#include <QPainter>

void renderName(QImage& picture, const QString& text, const QFont& font) {
    if (picture.isNull()) {
        picture = QImage(kNameBitmapWidth, kNameBitmapHeight, QImage::Format_RGB32);
    }
    // The copy forces NoAntialias whatever the caller's font asks for, and leaves the caller's
    // font unchanged.
    QFont crisp(font);
    crisp.setStyleStrategy(QFont::NoAntialias);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.fillRect(picture.rect(), Qt::white);
    painter.setFont(crisp);
    painter.setPen(Qt::black);
    // drawText places the baseline; the text cell's top sits one ascent above it.
    painter.drawText(QPoint(2, 2 + painter.fontMetrics().ascent()), text);
}
