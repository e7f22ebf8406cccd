/*
 * Pins palette roles on single widgets: fields get Base and Text, labels Window and WindowText,
 * each pair set together so a fixed background never meets the scheme's text colour.
 * setLabelBackground changes only Window and keeps the text colour fixed earlier.
 */
#include "WindowColours.h"

#include <QPalette>
#include <QWidget>

namespace {

// A role set on a widget stays when the scheme changes; the roles left alone follow it.
void setRoles(QWidget* widget, QPalette::ColorRole backgroundRole, const QColor& background,
              QPalette::ColorRole textRole, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(backgroundRole, background);
    palette.setColor(textRole, text);
    widget->setPalette(palette);
}

} // namespace

void fixFieldColours(QWidget* field, const QColor& background, const QColor& text) {
    setRoles(field, QPalette::Base, background, QPalette::Text, text);
}

void fixLabelColours(QWidget* label, const QColor& background, const QColor& text) {
    setRoles(label, QPalette::Window, background, QPalette::WindowText, text);
}

void setLabelBackground(QWidget* label, const QColor& background) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
}
