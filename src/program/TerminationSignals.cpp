#include "TerminationSignals.h"

#include <QSocketNotifier>

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (!pipe_.valid())
        return; // no pipe: the signals keep their default action and end the program at once
    notifier_ = new QSocketNotifier(pipe_.fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (const int signalNumber = pipe_.take(); signalNumber != 0)
            emit received(signalNumber);
    });
}
