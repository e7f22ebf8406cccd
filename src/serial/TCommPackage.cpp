#include "TCommPackage.h"

#include "FrameEncoder.h"
#include "FrameFormat.h"
#include "TimeoutCollector.h"

#include <algorithm>
#include <exception>
#include <new>

TCommPackage::TCommPackage(CommEngine* comm) : _Comm(comm) {
    const std::uint32_t size = fGetPkgSz();
    if (!_AllocBuffer(size))
        throw std::bad_alloc();
    _Decoder.attach(_RxPackage.get(), size);
    _ReadQueue = std::make_unique<TCommPackageQueue>(fGetQSize(), size + kPackageHeadSize);
    _WriteQueue = std::make_unique<TCommPackageQueue>(fGetQSize(), size + kPackageHeadSize);
    _hTimerThread = std::thread(&TCommPackage::_fnTimerThread, static_cast<void*>(this));
    if (_Comm) {
        _OldCommNotify = _Comm->notifyHandler();
        _Comm->setNotifyHandler(
            [this](TObject* Sender, int NotifyType) { fNewCommNotify(Sender, NotifyType); });
    }
}

TCommPackage::~TCommPackage() {
    // The engine waits until no call of ours is still running, so nothing enters from its
    // reader thread after this.
    if (_Comm)
        _Comm->setNotifyHandler(_OldCommNotify);
    _ThreadRun.store(false);
    _hTimerEvent.signal();
    if (_hTimerThread.joinable())
        _hTimerThread.join();
    _WriteQueue.reset();
    _ReadQueue.reset();
    _RemoveBuffer();
}

bool TCommPackage::_AllocBuffer(std::uint32_t packageSize) {
    try {
        PackageBuffer rx(packageSize);
        PackageBuffer frame(maxFrameSize(packageSize));
        PackageBuffer tx(packageSize);
        _RxPackage = std::move(rx);
        _TxFrame = std::move(frame);
        _TxPackage = std::move(tx);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void TCommPackage::_RemoveBuffer() {
    _Decoder.attach(nullptr, 0);
    _RxPackage = PackageBuffer();
    _TxFrame = PackageBuffer();
    _TxPackage = PackageBuffer();
}

long TCommPackage::_EngineRead(void* buf, long size) {
    if (!_Comm)
        return 0;
    return std::min(_Comm->Read(buf, size), size);
}

long TCommPackage::_EngineWrite(const void* buf, long len) {
    if (!_Comm)
        return 0;
    return std::clamp(_Comm->Write(buf, len), 0L, len);
}

void TCommPackage::_Reset() {
    _Decoder.reset();
    _WriteOffset = 0;
    _RxPackage->Length = 0;
    _TxFrame->Length = 0;
    _ReadQueue->clear();
    _WriteQueue->clear();
}

void TCommPackage::fSetActive(bool v) {
    {
        std::unique_lock lock(_ResetLock);
        Active.store(v, std::memory_order_release);
        _Reset();
    }
    _hTimerEvent.signal();
}

template <class Change> void TCommPackage::_Rebuild(Change change) {
    {
        std::unique_lock lock(_ResetLock);
        const bool wasActive = Active.load(std::memory_order_relaxed);
        if (wasActive) {
            Active.store(false, std::memory_order_release);
            _Reset();
        }
        change();
        if (wasActive) {
            _Reset();
            Active.store(true, std::memory_order_release);
        }
    }
    _hTimerEvent.signal();
}

void TCommPackage::fSetQSize(std::uint32_t n) {
    _Rebuild([&] {
        const std::uint32_t slot = fGetPkgSz() + kPackageHeadSize;
        auto readQueue = std::make_unique<TCommPackageQueue>(n, slot);
        auto writeQueue = std::make_unique<TCommPackageQueue>(n, slot);
        if (!readQueue->hasStorage() || !writeQueue->hasStorage())
            return;
        _ReadQueue = std::move(readQueue);
        _WriteQueue = std::move(writeQueue);
        QueueSize.store(n, std::memory_order_relaxed);
    });
}

void TCommPackage::fSetPkgSz(std::uint32_t n) {
    if (n > kMaxPackageSize)
        return;
    _Rebuild([&] {
        auto readQueue = std::make_unique<TCommPackageQueue>(fGetQSize(), n + kPackageHeadSize);
        auto writeQueue = std::make_unique<TCommPackageQueue>(fGetQSize(), n + kPackageHeadSize);
        if (!readQueue->hasStorage() || !writeQueue->hasStorage() || !_AllocBuffer(n))
            return;
        _ReadQueue = std::move(readQueue);
        _WriteQueue = std::move(writeQueue);
        _Decoder.attach(_RxPackage.get(), n);
        PackageSize.store(n, std::memory_order_relaxed);
    });
}

void TCommPackage::fSetPkgType(TCommPackageType t) {
    _Rebuild([&] { PackageType.store(t, std::memory_order_relaxed); });
}

void TCommPackage::fSetPkgInterval(std::uint32_t ms) {
    PackageInterval.store(ms, std::memory_order_relaxed);
    _hTimerEvent.signal();
}

void TCommPackage::fSetDblFrameMark(bool b) {
    DoubleFrameMark.store(b, std::memory_order_relaxed);
}

void TCommPackage::setPackageNotify(TCommNotifyEvent handler) {
    std::lock_guard lock(_NotifyLock);
    _PackageNotify = std::move(handler);
}

void TCommPackage::CallNotify(int NotifyType) {
    TCommNotifyEvent handler;
    {
        std::lock_guard lock(_NotifyLock);
        handler = _PackageNotify;
    }
    if (handler)
        handler(this, NotifyType);
}

int TCommPackage::WritePackage(const void* buf, unsigned long len) {
    std::shared_lock lock(_ResetLock);
    if (!fGetActive() || !buf)
        return 0;
    if (fGetPkgType() == cptCompatiblePkg) {
        if (!_WriteQueue->In(buf))
            return 0;
        _WritePackage();
        return 1;
    }
    if (len == 0)
        return 0;
    const auto n = static_cast<std::uint32_t>(std::min<unsigned long>(len, fGetPkgSz()));
    if (!_WriteQueue->inPackage(buf, n))
        return 0;
    _WritePackage();
    return static_cast<int>(n);
}

int TCommPackage::ReadPackage(void* buf, unsigned long size) {
    std::shared_lock lock(_ResetLock);
    if (!fGetActive())
        return 0;
    if (fGetPkgType() == cptCompatiblePkg)
        return buf ? _ReadQueue->Out(buf) : 0;
    if (size == 0 || !buf)
        return static_cast<int>(_ReadQueue->frontLength());
    std::uint32_t copied = 0;
    if (!_ReadQueue->outPackage(buf, size, &copied))
        return 0;
    return static_cast<int>(copied);
}

void TCommPackage::PurgeRead() {
    std::shared_lock lock(_ResetLock);
    if (!fGetActive())
        return;
    // The engine drops the bytes not yet decoded, so a frame under assembly has lost its
    // middle: it goes too, or its start would be joined to whatever comes later.
    {
        std::lock_guard rx(_RxLock);
        if (_Comm)
            _Comm->PurgeRead(false);
        _Decoder.reset();
        _RxPackage->Length = 0;
    }
    _ReadQueue->clear();
}

void TCommPackage::PurgeWrite() {
    std::shared_lock lock(_ResetLock);
    if (!fGetActive())
        return;
    std::lock_guard send(_SendLock);
    _WriteQueue->clear();
    if (_Comm)
        _Comm->PurgeWrite(false);
    // The engine dropped bytes of the frame in flight; sending its rest now would join the
    // frame's start to its end at the far side. Without its tail the far side drops the frame
    // at the next head.
    _WriteOffset = _TxFrame->Length;
}

std::uint32_t TCommPackage::_EncodePackage(TCommPackageHead* frame, TCommPackageHead* package) {
    const FrameFormat format{_FrameMarks.head(), _FrameMarks.tail(), _FrameMarks.ctrl(),
                             fGetDblFrameMark(), fGetPkgSz()};
    frame->Length = encodeFrame(format, package->Data(), package->Length, frame->Data());
    return frame->Length;
}

void TCommPackage::_WritePackage() {
    // The thread that finds no step pending runs steps until none is left; each step asked
    // for meanwhile is run by it, in turn.
    if (_SendSteps.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    try {
        do {
            _SendStep();
        } while (_SendSteps.fetch_sub(1, std::memory_order_acq_rel) != 1);
    } catch (...) {
        // The steps still asked for are dropped; the next call starts afresh instead of
        // finding a runner that has gone.
        _SendSteps.store(0, std::memory_order_release);
        throw;
    }
}

void TCommPackage::_SendStep() {
    std::lock_guard send(_SendLock);
    TCommPackageHead* frame = _TxFrame.get();
    if (_WriteOffset < frame->Length) {
        // No new package while a frame is unfinished: frames leave whole and in order.
        _WriteOffset += static_cast<std::uint32_t>(
            _EngineWrite(frame->Data() + _WriteOffset, frame->Length - _WriteOffset));
        return;
    }
    if (fGetPkgType() == cptFrameTimeout) {
        if (!_WriteQueue->outPackage(frame->Data(), fGetPkgSz(), &frame->Length))
            return;
    } else {
        TCommPackageHead* package = _TxPackage.get();
        if (!_WriteQueue->outPackage(package->Data(), fGetPkgSz(), &package->Length))
            return;
        _EncodePackage(frame, package);
    }
    _WriteOffset = static_cast<std::uint32_t>(_EngineWrite(frame->Data(), frame->Length));
}

void TCommPackage::_ReadHeadTailPackage() {
    unsigned char chunk[kReadChunk];
    for (;;) {
        const long k = _EngineRead(chunk, kReadChunk);
        if (k <= 0)
            return;
        // A full read queue drops the package; decoding goes on.
        _Decoder.feed(
            chunk, static_cast<std::size_t>(k), _FrameMarks,
            [this](const TCommPackageHead& p) { _ReadQueue->inPackage(p.Data(), p.Length); });
    }
}

bool TCommPackage::_ReadTimeoutPackage() {
    unsigned char chunk[kReadChunk];
    bool received = false;
    for (;;) {
        const long k = _EngineRead(chunk, kReadChunk);
        if (k <= 0)
            return received;
        collectTimeoutChunk(*_RxPackage.get(), fGetPkgSz(), chunk, static_cast<std::size_t>(k));
        received = true; // dropped bytes count too: they keep the package open
    }
}

void TCommPackage::fNewCommNotify(TObject* Sender, int NotifyType) {
    int mask = 0;
    {
        std::shared_lock lock(_ResetLock);
        if (fGetActive()) {
            mask = NotifyType & ~(EV_RXCHAR | EV_TXEMPTY);
            // With cptFrameTimeout the worker collects; arrival notices read nothing.
            if ((NotifyType & EV_RXCHAR) && fGetPkgType() != cptFrameTimeout) {
                {
                    std::lock_guard rx(_RxLock);
                    _ReadHeadTailPackage();
                }
                // Told whether or not these bytes completed a package: something waits.
                if (!_ReadQueue->isEmpty())
                    mask |= EV_RXCHAR;
            }
            if (NotifyType & EV_TXEMPTY) {
                _WritePackage();
                if (_WriteQueue->isEmpty())
                    mask |= EV_TXEMPTY;
            }
        }
    }
    // The previous handler hears of every notice, even when the owner's handler throws.
    std::exception_ptr error;
    if (mask != 0) {
        try {
            CallNotify(mask);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (_OldCommNotify)
        _OldCommNotify(Sender, NotifyType);
    if (error)
        std::rethrow_exception(error);
}

void TCommPackage::_fnTimerThread(void* channel) {
    if (channel)
        static_cast<TCommPackage*>(channel)->_TimerThread();
}

void TCommPackage::_TimerThread() {
    _ThreadRunning.store(true);
    while (_ThreadRun.load()) {
        // Ticks only while time-delimited packages are expected; otherwise sleeps until woken.
        if (fGetActive() && fGetPkgType() == cptFrameTimeout)
            _hTimerEvent.waitFor(std::chrono::milliseconds(fGetPkgInterval()));
        else
            _hTimerEvent.wait();

        bool closed = false;
        {
            std::shared_lock lock(_ResetLock);
            if (fGetActive() && _ThreadRun.load() && fGetPkgType() == cptFrameTimeout) {
                std::lock_guard rx(_RxLock);
                TCommPackageHead* package = _RxPackage.get();
                if (!_ReadTimeoutPackage() && package->Length > 0) {
                    // A full read queue drops the package.
                    _ReadQueue->inPackage(package->Data(), package->Length);
                    package->Length = 0;
                    closed = true;
                }
            }
        }
        if (closed) {
            try {
                CallNotify(EV_RXCHAR);
            } catch (...) {
                // Nobody above this thread could handle it; the notice is simply lost.
            }
        }
    }
    _ThreadRunning.store(false);
}
