/*
 * Counts each timeout through a lambda connection that the destructor disconnects.
 */
#include "TickCounter.h"

#include <QTimer>

TickCounter::TickCounter(QTimer* timer)
    : connection_(QObject::connect(timer, &QTimer::timeout, [this] { ++count_; })) {}

TickCounter::~TickCounter() {
    QObject::disconnect(connection_);
}
