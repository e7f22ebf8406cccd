#include "NotifySlot.h"

#include <algorithm>
#include <iterator>
#include <utility>

TCommNotifyEvent NotifySlot::get() const {
    std::lock_guard lock(mutex_);
    return handler_ ? *handler_ : TCommNotifyEvent{};
}

void NotifySlot::set(TCommNotifyEvent handler) {
    std::unique_lock lock(mutex_);
    handler_ = handler ? std::make_shared<const TCommNotifyEvent>(std::move(handler)) : nullptr;
    const std::uint64_t replaced = ++generation_;
    const std::thread::id self = std::this_thread::get_id();
    // Calls that started with the new handler are not waited for, so a busy reader thread
    // cannot hold this up for ever.
    callEnded_.wait(lock, [&] {
        return std::none_of(callers_.begin(), callers_.end(), [&](const Caller& c) {
            return c.generation < replaced && c.thread != self;
        });
    });
}

void NotifySlot::call(TObject* sender, int notifyType) noexcept {
    std::shared_ptr<const TCommNotifyEvent> handler;
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard lock(mutex_);
        if (!handler_)
            return;
        handler = handler_;
        callers_.push_back({self, generation_});
    }
    try {
        (*handler)(sender, notifyType);
    } catch (...) {
        // The engine goes on whatever a handler does.
    }
    {
        std::lock_guard lock(mutex_);
        // The innermost call of this thread is the one that ends.
        const auto it = std::find_if(callers_.rbegin(), callers_.rend(),
                                     [&](const Caller& c) { return c.thread == self; });
        if (it != callers_.rend())
            callers_.erase(std::next(it).base());
    }
    callEnded_.notify_all();
}
