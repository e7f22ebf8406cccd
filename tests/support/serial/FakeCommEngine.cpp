/*
 * A CommEngine whose line is a receive queue and a record of writes under one mutex: receive and
 * loopback fill the queue that Read drains, and Write records what it takes, limited per call by
 * the write room. notify stands in for the reader thread, calling the current handler without the
 * lock held. setNotifyHandler uses the list of threads inside such calls to wait until no other
 * thread still runs one.
 */
#include "FakeCommEngine.h"

#include <algorithm>

void FakeCommEngine::receive(const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    received_.insert(received_.end(), bytes.begin(), bytes.end());
}

std::size_t FakeCommEngine::receivedWaiting() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

void FakeCommEngine::setWriteRoom(std::size_t perCall) {
    std::lock_guard lock(mutex_);
    writeRoom_ = perCall;
}

void FakeCommEngine::setLoopback(bool on) {
    std::lock_guard lock(mutex_);
    loopback_ = on;
}

FakeCommEngine::Bytes FakeCommEngine::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::vector<long> FakeCommEngine::writeTakes() const {
    std::lock_guard lock(mutex_);
    return writeTakes_;
}

void FakeCommEngine::clearWritten() {
    std::lock_guard lock(mutex_);
    written_.clear();
    writeTakes_.clear();
}

int FakeCommEngine::purgeReadCalls() const {
    std::lock_guard lock(mutex_);
    return purgeReadCalls_;
}

int FakeCommEngine::purgeWriteCalls() const {
    std::lock_guard lock(mutex_);
    return purgeWriteCalls_;
}

bool FakeCommEngine::lastPurgeAbort() const {
    std::lock_guard lock(mutex_);
    return lastPurgeAbort_;
}

void FakeCommEngine::notify(int mask) {
    TCommNotifyEvent handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied under the lock and called after it is released, so a handler may
        // call Read, Write or any other member without deadlocking.
        handler = handler_;
        // Registering the thread lets setNotifyHandler see that a call of the old handler is still
        // running.
        callsRunning_.push_back(std::this_thread::get_id());
    }
    try {
        if (handler)
            handler(this, mask);
    } catch (...) {
    }
    {
        std::lock_guard lock(mutex_);
        callsRunning_.erase(
            std::find(callsRunning_.begin(), callsRunning_.end(), std::this_thread::get_id()));
    }
    // Woken even when no handler ran, so a waiting setNotifyHandler rechecks the list.
    callDone_.notify_all();
}

long FakeCommEngine::Read(void* buf, long size) {
    std::lock_guard lock(mutex_);
    // A negative size counts as 0. With 5 bytes waiting and size 3, the oldest 3 are copied and
    // removed and 2 stay.
    const auto n = static_cast<long>(std::min<std::size_t>(received_.size(), std::max(size, 0L)));
    std::copy_n(received_.begin(), n, static_cast<unsigned char*>(buf));
    received_.erase(received_.begin(), received_.begin() + n);
    return n;
}

long FakeCommEngine::Write(const void* buf, long len) {
    std::lock_guard lock(mutex_);
    // With a write room of 2 and len 5, only 2 bytes are taken and 2 is recorded; with room 0 each
    // call takes nothing and records 0.
    const auto n = static_cast<long>(std::min<std::size_t>(writeRoom_, std::max(len, 0L)));
    const auto* bytes = static_cast<const unsigned char*>(buf);
    written_.insert(written_.end(), bytes, bytes + n);
    writeTakes_.push_back(n);
    // Only the bytes actually taken loop back.
    if (loopback_)
        received_.insert(received_.end(), bytes, bytes + n);
    return n;
}

void FakeCommEngine::PurgeRead(bool Abort) {
    std::lock_guard lock(mutex_);
    received_.clear();
    ++purgeReadCalls_;
    lastPurgeAbort_ = Abort;
}

void FakeCommEngine::PurgeWrite(bool Abort) {
    std::lock_guard lock(mutex_);
    // Nothing is queued for sending, so a write purge is only counted.
    ++purgeWriteCalls_;
    lastPurgeAbort_ = Abort;
}

TCommNotifyEvent FakeCommEngine::notifyHandler() const {
    std::lock_guard lock(mutex_);
    return handler_;
}

void FakeCommEngine::setNotifyHandler(TCommNotifyEvent handler) {
    std::unique_lock lock(mutex_);
    handler_ = std::move(handler);
    const auto self = std::this_thread::get_id();
    // Calls on this same thread are not waited for, so a handler can replace itself from inside
    // its own call. The new handler is already in place while this waits, so later notices use it.
    callDone_.wait(lock, [&] {
        return std::all_of(callsRunning_.begin(), callsRunning_.end(),
                           [&](std::thread::id id) { return id == self; });
    });
}
