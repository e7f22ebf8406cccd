/*
 * Non-copyable because the connected lambda captures this, so a copy would share a counter it
 * cannot reach.
 */
#pragma once

#include <QMetaObject>

class QTimer;

// Counts a timer's ticks while it lives.
class TickCounter {
public:
    explicit TickCounter(QTimer* timer);
    ~TickCounter();
    TickCounter(const TickCounter&) = delete;
    TickCounter& operator=(const TickCounter&) = delete;
    int count() const { return count_; }

private:
    QMetaObject::Connection connection_;
    int count_ = 0;
};
