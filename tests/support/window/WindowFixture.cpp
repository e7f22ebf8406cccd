/*
 * Helpers that drive and read the form that createWindow() made, which must exist before any of
 * them is called.
 */
#include "WindowFixture.h"

#include "LabelButton.h"

#include <QTimer>
#include <QTreeWidget>

void WindowFixture::click(QWidget* control, Qt::MouseButton button) {
    // Default modifiers, so the click is a plain one with no key held.
    QTest::mouseClick(control, button, {}, control->rect().center());
}

QStringList WindowFixture::row(int index) const {
    QStringList cells;
    const QTreeWidgetItem* item = form->ListView1->topLevelItem(index);
    // Stops at once when the row does not exist, giving an empty list; otherwise it reads exactly
    // six columns.
    for (int column = 0; item && column < 6; ++column)
        cells << item->text(column);
    return cells;
}

int WindowFixture::rowCount() const {
    return form->ListView1->topLevelItemCount();
}

QColor WindowFixture::label5Colour() const {
    return form->Label5->palette().color(QPalette::Window);
}

bool WindowFixture::sequenceOver() const {
    return !form->Timer2->isActive();
}

bool WindowFixture::waitForSequenceEnd(int timeoutMs) {
    return QTest::qWaitFor([this] { return sequenceOver(); }, timeoutMs);
}
