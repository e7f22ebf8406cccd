#pragma once

#include <QColor>

class QWidget;

// The colours the window fixes. A field whose colour the window fixes gets its text colour fixed
// with it, so that the window looks as designed whatever the desktop's colour scheme: a dark
// scheme's light text would be unreadable on the cream and sky-blue fields. Every other colour
// comes from the scheme.
inline const QColor kCream(255, 251, 240);
inline const QColor kSkyBlue(166, 202, 240);
inline const QColor kRed(255, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kBlack(0, 0, 0);

// An edit, list or memo: its field (the Base role) and the text on it.
void fixFieldColours(QWidget* field, const QColor& background, const QColor& text = kBlack);
// A label painted opaque: its background (the Window role) and its caption.
void fixLabelColours(QWidget* label, const QColor& background, const QColor& text = kBlack);
// Changes only the background of a label whose colours are fixed.
void setLabelBackground(QWidget* label, const QColor& background);
