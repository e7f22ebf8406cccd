#pragma once

#include <QFont>
#include <QImage>
#include <QString>

// Draws the name into the device picture: the whole picture filled white, then the text in
// black with its cell's top-left corner at (2, 2), without any antialiasing, so every glyph
// pixel is pure black and every other pixel pure white. A null picture is first created
// kNameBitmapWidth x kNameBitmapHeight (RGB32); an existing one keeps its size and is redrawn
// in full. Text beyond the right edge is cut off.
void renderName(QImage& picture, const QString& text, const QFont& font);
