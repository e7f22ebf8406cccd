#pragma once

// The main window's controls as they were designed: their places, captions and settings, what a
// designer file holds. The window inherits them, so its operations and its tests name each
// control by its form name (Edit1, Label3, Timer3, ...).

class LabelButton;
class LabeledEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class RadioGroup;

class MainForm {
public:
    // The receive log keeps this many lines, the newest; a day of rotation writes some 50,000.
    static constexpr int kLogLines = 5000;

    // Controls, in creation order, which is also their stacking order.
    QLabel* Label8 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    LabelButton* Label1 = nullptr;
    LabelButton* Label3 = nullptr;
    LabelButton* Label5 = nullptr;
    LabelButton* Label7 = nullptr;
    QLabel* Image2 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    RadioGroup* RG1 = nullptr;
    LabeledEdit* LE1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* Edit1 = nullptr;

    // Gives a new stock row its columns' alignments.
    static void alignStockRow(QTreeWidgetItem* row);

protected:
    // Creates every control on window, in order, with its designed place and settings, and
    // sets the designed tab order.
    void setupUi(QWidget* window);

private:
    // Labels never take the focus.
    void setupTabOrder();
};
