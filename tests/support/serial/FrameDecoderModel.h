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
        : _head(head), _tail(tail), _ctrl(ctrl), _capacity(capacity) {}

    void setHead(unsigned char v) { _head = v; }
    void setTail(unsigned char v) { _tail = v; }
    void setCtrl(unsigned char v) { _ctrl = v; }

    // Handles one byte; returns true when it completed a package (then in delivered().back()).
    bool step(unsigned char b) {
        for (const Row& row : kTable) {
            if (row.inFrame != _inFrame || row.escape != _escape || !matches(row.match, b))
                continue;
            bool completed = false;
            switch (row.action) {
            case Action::None:
                break;
            case Action::Empty:
                _package.clear();
                break;
            case Action::Store:
                if (_package.size() < _capacity)
                    _package.push_back(b);
                break;
            case Action::QueueThenEmpty:
                _delivered.push_back(_package);
                _package.clear();
                completed = true;
                break;
            }
            _inFrame = row.nextInFrame;
            _escape = row.nextEscape;
            return completed;
        }
        return false; // unreachable: every state ends in an "any" row
    }

    void feed(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            step(bytes[i]);
    }

    const std::vector<Bytes>& delivered() const { return _delivered; }
    const Bytes& package() const { return _package; }
    bool inFrame() const { return _inFrame; }
    bool escape() const { return _escape; }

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
            return b == _head;
        case Match::Ctrl:
            return b == _ctrl;
        case Match::Tail:
            return b == _tail;
        case Match::Any:
            return true;
        }
        return false;
    }

    unsigned char _head;
    unsigned char _tail;
    unsigned char _ctrl;
    std::size_t _capacity;
    bool _inFrame = false;
    bool _escape = false;
    Bytes _package;
    std::vector<Bytes> _delivered;
};
