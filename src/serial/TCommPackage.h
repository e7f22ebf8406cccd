#pragma once

#include "AutoResetEvent.h"
#include "CommEngine.h"
#include "FrameDecoder.h"
#include "FrameFormat.h"
#include "FrameMarks.h"
#include "PackageBuffer.h"
#include "TCommPackageHead.h"
#include "TCommPackageQueue.h"
#include "TCommPackageType.h"
#include "TObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

// The package channel: turns the byte stream of a serial engine into whole packages. Callers
// write and read one package at a time; the channel queues packages both ways, frames outgoing
// ones for the line and decodes incoming ones, and tells its owner when packages wait and when
// its send queue ran empty.
//
// Threads: the caller's thread writes, reads, purges and changes settings; the engine's reader
// thread decodes and runs the send step from its notices; the channel's own worker collects
// time-delimited packages. Switching on or off and the size and type setters take the channel
// to themselves (no decoding, collecting, sending, reading or writing meanwhile); the send step
// is serialised; the read queue is a lock-free ring between its producer and the reader.
// Handlers are called with no lock held, so they may call back into the channel.
class TCommPackage : public TObject {
public:
    // Installs the channel as comm's notification handler, keeping the previous handler to call
    // after its own handling. The channel starts off, with cptFrameTimeout, QueueSize 16,
    // PackageInterval 50 ms and the marks and PackageSize of kDefaultFrameFormat. comm is not
    // owned and must outlive the channel.
    explicit TCommPackage(CommEngine* comm);
    // Puts the previous handler back, stops and joins the worker, then frees everything.
    ~TCommPackage() override;

    // Returns 0 while off. cptCompatiblePkg: takes the oldest package as a whole slot image
    // (4 + PackageSize bytes, at least 32) into buf and returns 1, or 0 when none waits; size is
    // not used. Other types: with size 0 or a null buf returns the oldest package's length and
    // leaves it queued; otherwise removes the oldest package, copies min(size, its length) bytes
    // to buf and returns that count (the rest is lost), or 0 when none waits.
    virtual int ReadPackage(void* buf, unsigned long size);
    // Returns 0 while off. cptCompatiblePkg: queues buf as a whole slot image (len not used),
    // runs the send step and returns 1; 0 for a null buf or a full queue. Other types: 0 for a
    // null buf, len 0 or a full queue; otherwise queues the first min(len, PackageSize) bytes,
    // runs the send step and returns that count. The bytes are copied at the call.
    virtual int WritePackage(const void* buf, unsigned long len);
    // While on: drops the engine's unread bytes, the frame under assembly and the queued
    // received packages.
    virtual void PurgeRead();
    // While on: drops the packages waiting to be sent, the engine's unsent bytes and the rest
    // of the frame in flight.
    virtual void PurgeWrite();
    // Calls the owner's handler, if set, with this channel as Sender.
    virtual void CallNotify(int NotifyType);

    // The handler the channel installs in the engine. While on: EV_RXCHAR decodes what the
    // engine holds (head/tail types) and EV_TXEMPTY runs the send step; the owner then gets the
    // other bits unchanged plus EV_RXCHAR when a received package waits and EV_TXEMPTY when
    // nothing waits to be sent (no call when that mask is 0). The previous handler is always
    // called afterwards with the engine's own arguments.
    void fNewCommNotify(TObject* Sender, int NotifyType);

    // The owner's handler for package notifications (the _PackageNotify slot). Safe to change
    // while notices arrive; a call already under way may still reach the previous handler.
    void setPackageNotify(TCommNotifyEvent handler);

    // Switching on or off (also to the same state) discards both queues, the package under
    // assembly and the frame in flight, and wakes the worker. Bytes the engine holds stay.
    void fSetActive(bool v);
    // The size and type setters switch the channel off, change it and switch it back on if it
    // was on, all in one step, so queued packages are discarded.
    // Slots per queue; below 2 the queues use 2 slots, QueueSize keeps n.
    void fSetQSize(std::uint32_t n);
    // Most payload bytes per package; rebuilds queues and buffers. A size above kMaxPackageSize,
    // or one whose storage cannot be had, is refused and the old size stays.
    void fSetPkgSz(std::uint32_t n);
    void fSetPkgType(TCommPackageType t);
    // The worker's tick for cptFrameTimeout; the worker takes it up at once. Stays on.
    void fSetPkgInterval(std::uint32_t ms);
    // Applies from the next frame encoded. Stays on.
    void fSetDblFrameMark(bool b);
    // Mark bytes: they apply to the next frame encoded and to the next byte decoded, also in
    // the middle of a frame. Nothing is reset.
    void fSetFrameHead(unsigned char v) { _FrameMarks.setHead(v); }
    void fSetFrameTail(unsigned char v) { _FrameMarks.setTail(v); }
    void fSetFrameCtrl(unsigned char v) { _FrameMarks.setCtrl(v); }

    bool fGetActive() const { return Active.load(std::memory_order_acquire); }
    std::uint32_t fGetQSize() const { return QueueSize.load(std::memory_order_relaxed); }
    std::uint32_t fGetPkgSz() const { return PackageSize.load(std::memory_order_relaxed); }
    TCommPackageType fGetPkgType() const { return PackageType.load(std::memory_order_relaxed); }
    std::uint32_t fGetPkgInterval() const {
        return PackageInterval.load(std::memory_order_relaxed);
    }
    bool fGetDblFrameMark() const { return DoubleFrameMark.load(std::memory_order_relaxed); }
    unsigned char fGetFrameHead() const { return _FrameMarks.head(); }
    unsigned char fGetFrameTail() const { return _FrameMarks.tail(); }
    unsigned char fGetFrameCtrl() const { return _FrameMarks.ctrl(); }

private:
    // Bytes asked of the engine per read, into a buffer on the stack.
    static constexpr long kReadChunk = 2048;

    // Makes the three buffers for packageSize. On failure keeps the old ones, returns false.
    bool _AllocBuffer(std::uint32_t packageSize);
    void _RemoveBuffer();
    // Clears queues, decoder state, the package under assembly and the frame in flight.
    // Needs _ResetLock held exclusively.
    void _Reset();
    // Runs change with the channel to itself, switched off around it if it was on.
    template <class Change> void _Rebuild(Change change);
    // Asks for one send step and runs the steps asked for, unless another thread is running
    // them already: that thread then runs this one too, and the caller goes on at once
    // instead of waiting for a frame to be encoded and handed over. Needs _ResetLock held
    // (shared is enough).
    void _WritePackage();
    // The send step itself, serialised by _SendLock.
    void _SendStep();
    std::uint32_t _EncodePackage(TCommPackageHead* frame, TCommPackageHead* package);
    // Decoding and collecting need _ResetLock held and _RxLock.
    void _ReadHeadTailPackage();
    bool _ReadTimeoutPackage();
    void _TimerThread();
    static void _fnTimerThread(void* channel);

    long _EngineRead(void* buf, long size);
    long _EngineWrite(const void* buf, long len);

    std::atomic<bool> Active{false};
    std::atomic<bool> DoubleFrameMark{kDefaultFrameFormat.DoubleFrameMark};
    FrameDecoder _Decoder; // _InFrame, _CtrlPending, assembling into _RxPackage
    std::uint32_t _WriteOffset = 0;
    CommEngine* _Comm = nullptr;
    TCommNotifyEvent _OldCommNotify;
    TCommNotifyEvent _PackageNotify;
    std::unique_ptr<TCommPackageQueue> _ReadQueue;
    std::unique_ptr<TCommPackageQueue> _WriteQueue;
    PackageBuffer _RxPackage;
    PackageBuffer _TxFrame;
    PackageBuffer _TxPackage;
    std::atomic<std::uint32_t> QueueSize{16};
    std::atomic<std::uint32_t> PackageSize{kDefaultFrameFormat.PackageSize};
    std::atomic<TCommPackageType> PackageType{cptFrameTimeout};
    FrameMarks _FrameMarks; // FrameHead, FrameTail, FrameCtrl
    std::atomic<std::uint32_t> PackageInterval{50};
    std::thread _hTimerThread;
    std::atomic<bool> _ThreadRun{true};
    std::atomic<bool> _ThreadRunning{false};
    AutoResetEvent _hTimerEvent;

    // Exclusive for switching and rebuilding; shared by everything that uses queues, buffers
    // or decoder state. Taken before _SendLock and _RxLock.
    std::shared_mutex _ResetLock;
    std::atomic<std::uint32_t> _SendSteps{0}; // send steps asked for and not yet run
    std::mutex _SendLock;   // the send step: _WriteQueue's consumer, _TxPackage, _TxFrame
    std::mutex _RxLock;     // the read queue's producer: decoder, collector, _RxPackage
    std::mutex _NotifyLock; // _PackageNotify
};
