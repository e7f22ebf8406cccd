#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A plain reference decoder for head/tail frames, written from the state table row by row
// rather than as the production if-chain, so tests and fuzzers can compare the two.
class FrameDecoderModel {
public:
    using Bytes = std::vector<unsigned char>;

    FrameDecoderModel(unsigned char head, unsigned char tail, unsigned char ctrl,
                      std::size_t capacity)
        : head_(head), tail_(tail), ctrl_(ctrl), capacity_(capacity) {}

    void setHead(unsigned char v) { head_ = v; }
    void setTail(unsigned char v) { tail_ = v; }
    void setCtrl(unsigned char v) { ctrl_ = v; }

    // Handles one byte; returns true when it completed a package (then in delivered().back()).
    bool step(unsigned char b) {
        for (const Row& row : kTable) {
            if (row.inFrame != inFrame_ || row.escape != escape_ || !matches(row.match, b))
                continue;
            bool completed = false;
            switch (row.action) {
            case Action::None:
                break;
            case Action::Empty:
                package_.clear();
                break;
            case Action::Store:
                if (package_.size() < capacity_)
                    package_.push_back(b);
                break;
            case Action::QueueThenEmpty:
                delivered_.push_back(package_);
                package_.clear();
                completed = true;
                break;
            }
            inFrame_ = row.nextInFrame;
            escape_ = row.nextEscape;
            return completed;
        }
        return false; // unreachable: every state ends in an "any" row
    }

    void feed(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            step(bytes[i]);
    }

    const std::vector<Bytes>& delivered() const { return delivered_; }
    const Bytes& package() const { return package_; }
    bool inFrame() const { return inFrame_; }
    bool escape() const { return escape_; }

private:
    enum class Match { Head, Ctrl, Tail, Any };
    enum class Action { None, Empty, Store, QueueThenEmpty };
    struct Row {
        bool inFrame;
        bool escape;
        Match match;
        Action action;
        bool nextInFrame;
        bool nextEscape;
    };
    // State, byte, action, next state; the first row that fits the state and the byte applies.
    static constexpr Row kTable[] = {
        {false, false, Match::Head, Action::Empty, true, false},
        {false, false, Match::Ctrl, Action::None, false, true},
        {false, false, Match::Any, Action::None, false, false},
        {false, true, Match::Any, Action::None, false, false},
        {true, false, Match::Head, Action::Empty, true, false},
        {true, false, Match::Ctrl, Action::None, true, true},
        {true, false, Match::Tail, Action::QueueThenEmpty, false, false},
        {true, false, Match::Any, Action::Store, true, false},
        {true, true, Match::Any, Action::Store, true, false},
    };

    bool matches(Match m, unsigned char b) const {
        switch (m) {
        case Match::Head:
            return b == head_;
        case Match::Ctrl:
            return b == ctrl_;
        case Match::Tail:
            return b == tail_;
        case Match::Any:
            return true;
        }
        return false;
    }

    unsigned char head_;
    unsigned char tail_;
    unsigned char ctrl_;
    std::size_t capacity_;
    bool inFrame_ = false;
    bool escape_ = false;
    Bytes package_;
    std::vector<Bytes> delivered_;
};
