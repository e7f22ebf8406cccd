#pragma once

#include "SignalPipe.h"

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a Qt signal, delivered by the event loop of the thread that made
// the object (also from inside a nested loop, such as a modal box's). The program connects what
// ending means for it; without a connection the signal is taken and nothing happens. One per
// process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);

signals:
    void received(int signalNumber);

private:
    SignalPipe pipe_;
    QSocketNotifier* notifier_ = nullptr;
};
