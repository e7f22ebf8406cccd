#pragma once

#include "QuoteOutcome.h"

#include <QByteArray>
#include <QString>
#include <functional>

class TZvCommDevice;

// What the unattended start asks of the window: the steps of "Add", "COM" and "Auto", which it
// runs as the commands would, and the little else it needs to run them with nobody at the
// keyboard. The window implements it.
class UnattendedCommands {
public:
    // Runs work as one of the window's events: an error that escapes it goes to the window's
    // error box, as every event's does.
    virtual void runGuarded(const std::function<void()>& work) = 0;
    // "Add" for a given stock key: fetches its quote and appends its row, with "Add"'s status
    // texts. Errors escape.
    virtual QuoteOutcome addStockRow(const QByteArray& key) = 0;
    // "COM" once the port has been tried: the label red and the current name on the device, or
    // the label sky blue.
    virtual void greetDevice() = 0;
    // "Auto" after its warning: the rotation over the rows there are now, with a tick at once.
    virtual void startRotation() = 0;
    // The status bar's one text.
    virtual void setStatusText(const QString& text) = 0;
    // The window is on screen. Closing it ends the program, and every wait with it: a request
    // then returns at once, unanswered.
    virtual bool windowShown() const = 0;
    // The serial component of the display's port.
    virtual TZvCommDevice& displayPort() = 0;
    // From now on the port is opened again by itself: a device that goes away is reported in
    // the status bar, not in a box that nobody may be there to answer.
    virtual void reportPortLossUnattended() = 0;

protected:
    ~UnattendedCommands() = default;
};
