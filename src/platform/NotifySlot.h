#pragma once

#include "TObject.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The engine's single notification handler slot. Threads call the handler through it while
// another thread may replace it; set() returns only when no call of an earlier handler runs on
// another thread, so the owner of the old handler may go away right after.
class NotifySlot {
public:
    TCommNotifyEvent get() const;
    // A call from inside a handler on the same thread does not wait for itself.
    void set(TCommNotifyEvent handler);
    // Calls the handler, if any. Exceptions thrown by the handler are dropped.
    void call(TObject* sender, int notifyType) noexcept;

private:
    struct Caller {
        std::thread::id thread;
        std::uint64_t generation;
    };

    mutable std::mutex mutex_;
    std::condition_variable callEnded_;
    std::shared_ptr<const TCommNotifyEvent> handler_;
    std::uint64_t generation_ = 0;
    std::vector<Caller> callers_;
};
