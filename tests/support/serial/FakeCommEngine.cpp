#include "FakeCommEngine.h"

#include <algorithm>

void FakeCommEngine::receive(const Bytes& bytes) {
    std::lock_guard lock(_mutex);
    _received.insert(_received.end(), bytes.begin(), bytes.end());
}

std::size_t FakeCommEngine::receivedWaiting() const {
    std::lock_guard lock(_mutex);
    return _received.size();
}

void FakeCommEngine::setWriteRoom(std::size_t perCall) {
    std::lock_guard lock(_mutex);
    _writeRoom = perCall;
}

void FakeCommEngine::setLoopback(bool on) {
    std::lock_guard lock(_mutex);
    _loopback = on;
}

FakeCommEngine::Bytes FakeCommEngine::written() const {
    std::lock_guard lock(_mutex);
    return _written;
}

std::vector<long> FakeCommEngine::writeTakes() const {
    std::lock_guard lock(_mutex);
    return _writeTakes;
}

void FakeCommEngine::clearWritten() {
    std::lock_guard lock(_mutex);
    _written.clear();
    _writeTakes.clear();
}

int FakeCommEngine::purgeReadCalls() const {
    std::lock_guard lock(_mutex);
    return _purgeReadCalls;
}

int FakeCommEngine::purgeWriteCalls() const {
    std::lock_guard lock(_mutex);
    return _purgeWriteCalls;
}

bool FakeCommEngine::lastPurgeAbort() const {
    std::lock_guard lock(_mutex);
    return _lastPurgeAbort;
}

void FakeCommEngine::notify(int mask) {
    TCommNotifyEvent handler;
    {
        std::lock_guard lock(_mutex);
        handler = _handler;
        _callsRunning.push_back(std::this_thread::get_id());
    }
    try {
        if (handler)
            handler(this, mask);
    } catch (...) {
    }
    {
        std::lock_guard lock(_mutex);
        _callsRunning.erase(
            std::find(_callsRunning.begin(), _callsRunning.end(), std::this_thread::get_id()));
    }
    _callDone.notify_all();
}

long FakeCommEngine::Read(void* buf, long size) {
    std::lock_guard lock(_mutex);
    const auto n = static_cast<long>(std::min<std::size_t>(_received.size(), std::max(size, 0L)));
    std::copy_n(_received.begin(), n, static_cast<unsigned char*>(buf));
    _received.erase(_received.begin(), _received.begin() + n);
    return n;
}

long FakeCommEngine::Write(const void* buf, long len) {
    std::lock_guard lock(_mutex);
    const auto n = static_cast<long>(std::min<std::size_t>(_writeRoom, std::max(len, 0L)));
    const auto* bytes = static_cast<const unsigned char*>(buf);
    _written.insert(_written.end(), bytes, bytes + n);
    _writeTakes.push_back(n);
    if (_loopback)
        _received.insert(_received.end(), bytes, bytes + n);
    return n;
}

void FakeCommEngine::PurgeRead(bool Abort) {
    std::lock_guard lock(_mutex);
    _received.clear();
    ++_purgeReadCalls;
    _lastPurgeAbort = Abort;
}

void FakeCommEngine::PurgeWrite(bool Abort) {
    std::lock_guard lock(_mutex);
    ++_purgeWriteCalls;
    _lastPurgeAbort = Abort;
}

TCommNotifyEvent FakeCommEngine::notifyHandler() const {
    std::lock_guard lock(_mutex);
    return _handler;
}

void FakeCommEngine::setNotifyHandler(TCommNotifyEvent handler) {
    std::unique_lock lock(_mutex);
    _handler = std::move(handler);
    const auto self = std::this_thread::get_id();
    _callDone.wait(lock, [&] {
        return std::all_of(_callsRunning.begin(), _callsRunning.end(),
                           [&](std::thread::id id) { return id == self; });
    });
}
