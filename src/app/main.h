#pragma once

// The main window's unit: the window class, its one instance and the state its operations share.

#include "DisplayBuffers.h"
#include "ErrorReporter.h"
#include "MainForm.h"
#include "QuoteOutcome.h"
#include "UnattendedCommands.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>

class PortLossReporter;
class QTreeWidgetItem;
class WindowSizer;

class TForm2 : public QWidget, public MainForm, public UnattendedCommands {
    Q_OBJECT
public:
    explicit TForm2(QObject* Owner = nullptr);
    ~TForm2() override;

    // Event handlers. Each takes the control that raised the event and ignores it.
    void FormCreate(QObject* Sender);
    void Label1Click(QObject* Sender);
    void Label3Click(QObject* Sender);
    void Label5Click(QObject* Sender);
    void Label7Click(QObject* Sender);
    void ListView1DblClick(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void Timer2Timer(QObject* Sender);
    void Timer3Timer(QObject* Sender);

    void Label1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Label1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    void Label3MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Label3MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    void Label5MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Label5MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    void Label7MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Label7MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);

    // The guard of every event of the window: an error that escapes work goes to the error box,
    // one box at a time (ErrorReporter). Start-up has its own guard (runStartUp).
    void runGuarded(const std::function<void()>& work) override;
    const ErrorReporter& errorReporter() const { return *errors_; }

    // The status bar's one text.
    QString statusText() const;
    void setStatusText(const QString& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void wireEvents();
    // A quote request's success; while the display's device is away, the status bar keeps
    // saying that instead.
    void setSuccessText(const QString& text);

    // The commands' own steps, which the unattended start runs as the commands would.
    QuoteOutcome addStockRow(const QByteArray& key) override;
    void greetDevice() override;
    void startRotation() override;
    bool windowShown() const override { return isVisible(); }
    TZvCommDevice& displayPort() override { return ZvCommDevice1; }
    void reportPortLossUnattended() override;

    QUrl quoteBase_;
    WindowSizer* sizer_ = nullptr; // a child of the window
    QImage nameBitmap_;            // the bitmap of Image2, created at the first Show
    ErrorReporter* errors_ = nullptr;
    PortLossReporter* portLoss_ = nullptr;
    QSet<const QTreeWidgetItem*> refreshesWaiting_; // rows whose rotation refresh waits
};

// The one main window, created at start-up.
extern TForm2* Form2;

// State the window's operations share. Zero or empty at start; only the GUI thread touches it.
extern int16_t nextRowId;
extern int32_t rotationCount;
extern int32_t rotationIndex;
extern QByteArray textMessage; // 8-bit GBK text
extern BandBuffer topBand;
extern int32_t topBandLength;
extern BandBuffer bottomBand;
extern int32_t bottomBandLength;
extern TextBuffer textBuffer;
extern int32_t textLength;
extern int32_t sendStep;
extern bool ackReceived;
