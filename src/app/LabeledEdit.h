#pragma once

#include <QLabel>
#include <QLineEdit>

// A one-line edit with its caption label above it. The label is a sibling of the edit, so it
// sits in the parent's coordinates and follows the edit when the edit moves.
class LabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kLabelSpacing = 3;

    explicit LabeledEdit(const QString& labelText, QWidget* parent);

    QLabel* EditLabel() const { return label_; }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void placeLabel();

    QLabel* label_;
};
