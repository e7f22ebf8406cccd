/*
 * Builds a captioned column of radio buttons. Each button's id in the button group is its position
 * in the items list, so the selected item's index is simply the group's checked id, which is -1
 * when nothing is checked.
 */
#include "RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 4, 2);
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_.addButton(button, i);
        column->addWidget(button);
    }
}

int RadioGroup::itemIndex() const {
    return group_.checkedId();
}

// An index with no button behind it, such as -1 or 5 for three items, clears the selection instead
// of being ignored.
void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = group_.button(index)) {
        button->setChecked(true);
        return;
    }
    // No selection at all: an exclusive group would not let the last checked button go.
    group_.setExclusive(false);
    for (QAbstractButton* button : group_.buttons())
        button->setChecked(false);
    group_.setExclusive(true);
}

QAbstractButton* RadioGroup::item(int index) const {
    return group_.button(index);
}
