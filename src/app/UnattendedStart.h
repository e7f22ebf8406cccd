#pragma once

#include "AppSettings.h"
#include "UnattendedIntervals.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class PortKeeper;
class UnattendedCommands;

// The start that [startup] of the settings file asks for, with nobody at the keyboard: the
// listed stocks go in through "Add"'s own path (same requests, rows and status texts), then
// "COM" and "Auto" run as configured, in the order a user would press them.
//
// No box comes of it. A stock that cannot be added yet (no connection, an error status, a
// request that timed out, an answer without a current date or without figures) goes to the
// status bar and the log (tickerlum.quotes) and is tried again every retry interval; those
// tried in one round go in in their configured order. A code the service does not know (an
// answer too short to be a quote) is reported once and left out. Once a retry has brought a
// stock in, the rotation (with auto=true) takes it in as pressing "Auto" again would: it
// starts again over all rows at the first one, with a tick at once, without the warning about
// a closed port. "COM" is PortKeeper's start: no box and no settings dialog either. The retry
// timer stops once every stock is in or left out.
class UnattendedStart : public QObject {
    Q_OBJECT
public:
    // Begins from a queued call, once the window's event loop runs. The start keeps window, so
    // its parent is the window itself, or an object that goes no later.
    UnattendedStart(UnattendedCommands& window, const StartupSection& settings,
                    UnattendedIntervals intervals, QObject* parent);

    // Stocks that wait for their next attempt, in configured order.
    QStringList waitingStocks() const;
    bool retrying() const { return retry_.isActive(); }
    const PortKeeper* portKeeper() const { return keeper_; }

private:
    struct Waiting {
        QString key;
        int failures = 0;
    };
    enum class Attempt { Added, Unknown, Failed };

    void begin();
    void retryRound();
    // Tries every waiting stock once, in order; true when one of them went in.
    bool addRound();
    Attempt tryToAdd(Waiting& stock);
    void startRotation();

    UnattendedCommands& window_;
    StartupSection settings_;
    UnattendedIntervals intervals_;
    std::vector<Waiting> waiting_;
    QTimer retry_;
    PortKeeper* keeper_ = nullptr; // a child; only with open=true
};

// Starts what [startup] asks for on the shown window, as a child of parent; nothing at all
// without it.
void startUnattended(UnattendedCommands& window, const StartupSection& settings, QObject* parent);
