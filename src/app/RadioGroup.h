#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

// A captioned box of radio buttons in one column, with the index of the selected item
// (-1 when none is selected).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& caption, const QStringList& items,
                        QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    QAbstractButton* item(int index) const;

private:
    QButtonGroup group_;
};
