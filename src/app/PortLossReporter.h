#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TZvCommDevice;

// Tells the user when the display's device goes away while its port is open, once, when it
// happens: in the error box (one box at a time, as every error), or, while the port keeper
// opens the port again by itself, in the status bar only, since nobody may be at the keyboard
// and a box would wait there all night. The texts are the serial component's own, in the
// language of the user's locale, and name the port and the device behind it.
//
// Until the port is open again the status bar keeps naming the loss where a quote request
// would report its success (standingNotice), so the window does not look fine while the display
// is dark; errors still show as they come. The port's first opening after a loss, by the keeper,
// "COM", "打开" or the settings dialog, goes to the status bar and the log. "COM" keeps its
// colour: it shows the outcome of its own last press only.
class PortLossReporter : public QObject {
    Q_OBJECT
public:
    using TextSink = std::function<void(const QString& text)>;

    // reportError: the window's error box, one at a time; showStatus: the status bar's text.
    PortLossReporter(TZvCommDevice& device, TextSink reportError, TextSink showStatus,
                     QObject* parent = nullptr);

    // The port is opened again by itself (open=true of the unattended start): no box.
    void setUnattended(bool unattended) { unattended_ = unattended; }

    // What the status bar shows instead of a success while the port is away; empty otherwise.
    const QString& standingNotice() const { return standingNotice_; }

private:
    void onPortLost(const QString& portName, const QString& devicePath);
    void onPortOpened();
    void openDueBox();

    TZvCommDevice& device_;
    TextSink reportError_;
    TextSink showStatus_;
    bool unattended_ = false;
    QString standingNotice_;
    QString dueBoxText_;
};
