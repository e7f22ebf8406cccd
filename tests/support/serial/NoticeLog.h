/*
 * Collects notices from any thread into one mutex-guarded list; handler() gives a callback that
 * feeds add, and each query works on a copy taken under the lock.
 */
#pragma once

#include "TObject.h"

#include <mutex>
#include <thread>
#include <vector>

// Records the notices an engine, channel or component raises, from whichever thread.
class NoticeLog {
public:
    struct Notice {
        TObject* sender;
        int mask;
        std::thread::id thread;
    };

    TCommNotifyEvent handler() {
        // The callback keeps a pointer to this log, so the log must outlive whatever engine or
        // component holds it.
        return [this](TObject* sender, int mask) { add(sender, mask); };
    }

    void add(TObject* sender, int mask) {
        std::lock_guard lock(mutex_);
        // Keeping the raising thread lets a test check on which thread each notice arrived.
        notices_.push_back({sender, mask, std::this_thread::get_id()});
    }

    std::vector<Notice> all() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }

    // Notices that carry any of the bits.
    std::vector<Notice> with(int bits) const {
        std::vector<Notice> result;
        // Filters a copy, so the lock is not held while it loops. With bits 0x3, a notice of mask
        // 0x2 is kept and one of mask 0x4 is not.
        for (const Notice& n : all()) {
            if ((n.mask & bits) != 0)
                result.push_back(n);
        }
        return result;
    }

    int count(int bits) const { return static_cast<int>(with(bits).size()); }

    // Each notice's mask, and each notice's sender, in order.
    std::vector<int> masks() const {
        std::vector<int> result;
        for (const Notice& n : all())
            result.push_back(n.mask);
        return result;
    }
    std::vector<TObject*> senders() const {
        std::vector<TObject*> result;
        for (const Notice& n : all())
            result.push_back(n.sender);
        return result;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        notices_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Notice> notices_;
};
