#pragma once

// The main window's form as it was designed, what a designer file holds: the window's own
// settings and sizes, its controls with their places, captions, colours and settings, its
// non-visual components and timers. The window inherits it, so its operations and its tests name
// each control by its form name (Edit1, Label3, Timer3, ZvCommDevice1, ...), and moving a control
// is an edit here alone.

#include "HttpClient.h"
#include "StockRow.h"
#include "TZvCommDevice.h"
#include "WindowSizer.h"

#include <QRect>
#include <QTimer>
#include <chrono>

class LabelButton;
class LabeledEdit;
class QLabel;
class QLineEdit;
class QPalette;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class RadioGroup;

class MainForm {
public:
    // The client area as designed, before start-up narrows it to kNarrowOuterWidth, frame
    // included.
    static constexpr int kDesignedClientWidth = 544;
    static constexpr int kDesignedClientHeight = 425;
    static constexpr int kNarrowOuterWidth = 290;
    // The user panel ends at x = 274 and the technical panel starts at x = 306: at the narrowed
    // width the one is in view and the other is not, whatever the frame.
    static constexpr int kUserPanelRight = 274;
    static constexpr int kTechnicalPanelLeft = 306;
    static constexpr WindowSizer::Design kNarrowedWindow{kNarrowOuterWidth, kDesignedClientHeight,
                                                         kUserPanelRight, kTechnicalPanelLeft - 1};

    // Each control's designed place in the client area; the label buttons lie on their shadows,
    // which show through at the right and bottom. The end-to-end tests click the controls at
    // these places, and a test holds the scripts' click points
    // (scripts/tickerlum_drive/click_points.json) to the controls placed here.
    static constexpr QSize kLabelButtonSize{81, 36};
    static constexpr QRect kLabel8Geometry{QPoint(193, 83), kLabelButtonSize};
    static constexpr QRect kLabel6Geometry{QPoint(191, 26), kLabelButtonSize};
    static constexpr QRect kLabel4Geometry{QPoint(106, 83), kLabelButtonSize};
    static constexpr QRect kLabel2Geometry{QPoint(104, 26), kLabelButtonSize};
    static constexpr QRect kLabel1Geometry{QPoint(102, 24), kLabelButtonSize}; // "Add"
    static constexpr QRect kLabel3Geometry{QPoint(104, 81), kLabelButtonSize}; // "Show"
    static constexpr QRect kLabel5Geometry{QPoint(189, 24), kLabelButtonSize}; // "COM"
    static constexpr QRect kLabel7Geometry{QPoint(191, 81), kLabelButtonSize}; // "Auto"
    static constexpr QRect kLE1Geometry{9, 36, 80, 21};                        // the code box
    static constexpr QRect kRG1Geometry{9, 67, 80, 54};                        // the exchange
    static constexpr QRect kListView1Geometry{8, 143, 263, 257};
    // The technical panel.
    static constexpr QRect kEdit1Geometry{kTechnicalPanelLeft, 111, 121, 24}; // the name box
    static constexpr QRect kImage2Geometry{kTechnicalPanelLeft, 141, 225, 20};
    static constexpr QRect kEdit2Geometry{kTechnicalPanelLeft, 167, 225, 21};
    static constexpr QRect kMemo1Geometry{kTechnicalPanelLeft, 206, 226, 155};
    static constexpr QRect kButton1Geometry{kTechnicalPanelLeft, 375, 75, 25}; // "打开"
    static constexpr QRect kButton2Geometry{461, 375, 75, 25};                 // "发送"

    // The timers' periods: the receive poll, the display sequence's steps, the rotation.
    static constexpr std::chrono::milliseconds kReceivePollPeriod{100};
    static constexpr std::chrono::milliseconds kSequenceStepPeriod{80};
    static constexpr std::chrono::milliseconds kRotationPeriod{5000};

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

    // Non-visual components. The HTTP client waits for each answer in a local event loop, so
    // the window stays alive meanwhile.
    HttpClient IdHTTP1;
    TZvCommDevice ZvCommDevice1;
    QTimer* Timer1 = nullptr; // enabled from creation
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

    // Gives a new stock row its columns' alignments.
    static void alignStockRow(QTreeWidgetItem* row);
    // The text of one column of a stock row.
    static QString rowCell(const QTreeWidgetItem* row, StockColumn column);
    static void setRowCell(QTreeWidgetItem* row, StockColumn column, const QString& text);

protected:
    // Gives window its designed settings and size, creates every control in order with its
    // designed place and settings, sets the designed tab order, and creates the components.
    void setupUi(QWidget* window);
    // The colours the form takes from the scheme: at creation and whenever the scheme changes.
    void followSchemeColours(const QPalette& scheme);
    // The client area has a new size: the status bar keeps to its bottom edge, and the name box
    // gets its face once the technical panel comes into view.
    void clientResized(QSize size);
    // Gives the name box its Song face, once; see there.
    void applyNameFont();

private:
    // Labels never take the focus.
    void setupTabOrder();
    void setupSerialComponent();
    void createTimers(QWidget* window);

    bool nameFontApplied_ = false;
};
