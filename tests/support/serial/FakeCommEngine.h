#pragma once

#include "CommEngine.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

// A serial engine without a port, for cases a real line cannot produce on demand: a transmit
// buffer with almost no room, an engine that refuses writes, notices at exact moments. It keeps
// the engine's contract: Read and Write never block, the handler slot is swapped only once no
// call of the old handler runs on another thread. Thread-safe.
class FakeCommEngine : public CommEngine {
public:
    using Bytes = std::vector<unsigned char>;
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    // Bytes that arrived from the line; Read hands them out, oldest first.
    void receive(const Bytes& bytes);
    std::size_t receivedWaiting() const;

    // How many bytes each Write takes at most: kUnlimited, 0 (refuses) or any count.
    void setWriteRoom(std::size_t perCall);
    // Written bytes go straight back to the receive side, as on a looped-back line.
    void setLoopback(bool on);
    // Everything Write took, in order, and what each call took.
    Bytes written() const;
    std::vector<long> writeTakes() const;
    void clearWritten();

    int purgeReadCalls() const;
    int purgeWriteCalls() const;
    bool lastPurgeAbort() const;

    // Raises a notice on the calling thread, as the reader thread would. Exceptions from the
    // handler are caught and dropped, as the engine does.
    void notify(int mask);

    long Read(void* buf, long size) override;
    long Write(const void* buf, long len) override;
    void PurgeRead(bool Abort) override;
    void PurgeWrite(bool Abort) override;
    TCommNotifyEvent notifyHandler() const override;
    void setNotifyHandler(TCommNotifyEvent handler) override;

private:
    mutable std::mutex mutex_;
    std::condition_variable callDone_;
    std::deque<unsigned char> received_;
    std::size_t writeRoom_ = kUnlimited;
    bool loopback_ = false;
    Bytes written_;
    std::vector<long> writeTakes_;
    int purgeReadCalls_ = 0;
    int purgeWriteCalls_ = 0;
    bool lastPurgeAbort_ = false;
    TCommNotifyEvent handler_;
    std::vector<std::thread::id> callsRunning_;
};
