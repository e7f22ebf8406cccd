#pragma once

#include "UnattendedIntervals.h"

#include <QObject>
#include <QTimer>
#include <functional>

class TZvCommDevice;

// Keeps the display's port open with nobody at the keyboard (open=true in [startup]).
//
// start() is "COM" without its box and settings dialog: it opens the port, and while the port
// cannot be opened it tries again every retry interval. When a device goes away later, its
// path is looked for every look interval and the port opened again as soon as it is there;
// the rotation's next tick puts the current stock on it. A device that is there but cannot be
// opened (busy, no permission) is tried again every retry interval, so a night of it writes a
// log line every 30 s, not every 5 s; a missing device writes none. No timer runs while the
// port is open. A port opened meanwhile by "COM", "打开" or the settings dialog counts as open.
class PortKeeper : public QObject {
    Q_OBJECT
public:
    // greet: what "COM" does after it tried the port (the name on the device, the label's
    // colour); run when start()'s port opens, now or at a later attempt.
    PortKeeper(TZvCommDevice& device, std::function<void()> greet, UnattendedIntervals intervals,
               QObject* parent = nullptr);

    void start();

    // A timer runs: the port is closed and will be tried again.
    bool keeping() const { return timer_.isActive(); }

private:
    void onPortLost();
    void onTimer();
    // The device behind the port's name is there to be opened.
    bool deviceThere() const;
    // Opens the port; false, with the engine's reason in the log, when it cannot be opened.
    bool openPort();
    void keepTrying(std::chrono::milliseconds interval);

    TZvCommDevice& device_;
    std::function<void()> greet_;
    UnattendedIntervals intervals_;
    QTimer timer_;
    bool greetWhenOpen_ = false; // the start's "COM" has not reached the device yet
    std::chrono::milliseconds missingInterval_{}; // between looks while the device is missing
};
