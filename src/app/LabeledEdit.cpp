/*
 * Keeps a caption label just above the edit and moves it along with every move of the edit.
 */
#include "LabeledEdit.h"

LabeledEdit::LabeledEdit(const QString& labelText, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(labelText, parent)) {
    label_->setBuddy(this);
    placeLabel();
}

void LabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    placeLabel();
}

void LabeledEdit::placeLabel() {
    label_->adjustSize();
    // A 15-pixel label over an edit at y 36 goes to y 36 - 15 - 3 = 18.
    label_->move(x(), y() - label_->height() - kLabelSpacing);
}
