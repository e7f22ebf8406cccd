#pragma once

#include "ChildProcess.h"
#include "DisplayBuffers.h"
#include "MainForm.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>
#include <chrono>

class XvfbSession;

// The real build/tickerlum on a private X server, driven only from outside: xdotool moves the
// pointer to a control's designed place in the window and clicks or types there, and
// screenshots show what the window painted. Places are taken from where the window is now, so a
// window manager may frame, move and maximise it.
class ProgramUnderTest {
public:
    // The controls' places in client coordinates, from the window's form; ClickPointsTest
    // holds the points that are not a control's whole place to the controls of the real window.
    static constexpr QRect kAddLabel = MainForm::kLabel1Geometry;
    static constexpr QRect kComLabel = MainForm::kLabel5Geometry;
    static constexpr QRect kAutoLabel = MainForm::kLabel7Geometry;
    static constexpr QRect kCodeEdit = MainForm::kLE1Geometry;
    // Inside "COM", clear of its caption, at rest and pressed alike.
    static constexpr QPoint kComLabelPixel = kComLabel.topLeft() + QPoint(4, 4);
    // The two items of the exchange group lie in one column under its caption; these points
    // are on their captions.
    static constexpr QPoint kShanghaiItem = MainForm::kRG1Geometry.topLeft() + QPoint(30, 26);
    static constexpr QPoint kShenzhenItem = MainForm::kRG1Geometry.topLeft() + QPoint(30, 41);
    // On the first row of the stock list, below its column headers.
    static constexpr QPoint kFirstRow = MainForm::kListView1Geometry.topLeft() + QPoint(32, 36);
    // The technical panel, in view only while the window is maximised.
    // The name's picture at the top left of its image, once Show has drawn it.
    static constexpr QRect kNameImage{MainForm::kImage2Geometry.topLeft(),
                                      QSize(kNameBitmapWidth, kNameBitmapHeight)};
    static constexpr QRect kNameBox = MainForm::kEdit1Geometry;
    static constexpr QRect kUnusedEdit = MainForm::kEdit2Geometry;
    static constexpr QRect kLog = MainForm::kMemo1Geometry;
    static constexpr QRect kOpenButton = MainForm::kButton1Geometry;
    static constexpr QRect kSendButton = MainForm::kButton2Geometry;

    ProgramUnderTest(const XvfbSession& x, QString folder) : x_(x), folder_(std::move(folder)) {}

    // An environment variable for the program, on top of the test's own; call before start().
    // An empty value leaves the variable unset.
    void setEnvironmentVariable(const QString& name, const QString& value) {
        extraEnvironment_[name] = value;
    }

    // Starts the program with the quote service and the device behind port "COM3" (an empty
    // one leaves its variable unset) and waits up to fifteen seconds for its main window.
    bool start(const QUrl& quoteBase, const QString& com3Path, QString* error);
    // Starts it and returns at once, for a start that shows no main window.
    bool launch(QString* error);
    void stop() { process_.stop(); }
    bool isRunning() const { return process_.isRunning(); }
    // The program's own settings folder (XDG_CONFIG_HOME), inside the test's folder: the user's
    // own settings file never takes part.
    QString configHome() const { return folder_ + QStringLiteral("/config"); }
    // Writes the program's settings file there, tickerlum/tickerlum.conf; false on failure.
    bool writeSettingsFile(const QByteArray& contents) const;
    // Sends the program a signal; waits for it to end by itself and returns its exit code (-1:
    // still running after the timeout, or ended by a signal).
    void signal(int signalNumber) const { process_.signal(signalNumber); }
    int waitForExit(std::chrono::milliseconds timeout) {
        return process_.waitForExit(int(timeout.count()));
    }

    // The main window's X window, and its client area on the screen now (an empty rectangle
    // when it cannot be found out).
    qulonglong window() const { return window_; }
    QRect clientGeometry() const;

    // A left click at a point of the main window's client area.
    void click(QPoint clientPoint) const;
    void click(const QRect& control) const { click(control.center()); }
    void doubleClick(QPoint clientPoint) const;
    // Clicks into the code box, selects what is there and types the code over it.
    void typeCode(const QString& code) const;
    // Types a code, picks the exchange (0 沪市, 1 深市) and presses "Add".
    void addStock(const QString& code, int exchange) const;

    // The main window as it is on screen now; a null image when the screenshot fails.
    QImage screenshot() const;
    // The colour of one client pixel, from a fresh screenshot.
    QColor pixel(QPoint clientPoint) const;

    // Windows of the program other than the main window (message boxes, dialogs) that are
    // on screen now.
    QList<qulonglong> otherWindows() const;
    QString windowTitle(qulonglong window) const;
    // Gives the window the keyboard focus and presses the key there (Return, Escape, ...).
    void pressKey(qulonglong window, const QString& key) const;

    // What the program wrote to its standard output and error, for failure reports.
    QByteArray output() const;

private:
    QString outputPath() const;
    QList<qulonglong> visibleWindows() const;

    const XvfbSession& x_;
    QString folder_;
    ChildProcess process_{QStringLiteral("tickerlum")};
    QMap<QString, QString> extraEnvironment_;
    qulonglong window_ = 0;
};
