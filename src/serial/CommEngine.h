#pragma once

#include "TObject.h"

// Event mask bits of engine and channel notices.
inline constexpr int EV_RXCHAR = 0x0001;   // bytes arrived / a package waits
inline constexpr int EV_TXEMPTY = 0x0004;  // transmit side ran empty / write queue empty
inline constexpr int EV_CTS = 0x0008;
inline constexpr int EV_DSR = 0x0010;
inline constexpr int EV_RLSD = 0x0020;
inline constexpr int EV_MODEMCHANGE = EV_CTS | EV_DSR | EV_RLSD;  // 0x38, at open and close

// What the package channel needs of a serial engine. The real one is TComm32 over termios;
// tests may put a double with the same contract in its place.
class CommEngine : public TObject {
public:
    // Copies up to size received bytes, oldest first, and removes them. 0 when nothing waits.
    // Never blocks.
    virtual long Read(void* buf, long size) = 0;
    // Takes as many of len bytes as the transmit buffer has room for and returns that count
    // (0 while the port is closed). Never blocks; sends what it took in order, in the background.
    virtual long Write(const void* buf, long len) = 0;
    // While the port is open, drops received bytes nobody has read yet.
    virtual void PurgeRead(bool Abort) = 0;
    // While the port is open, drops bytes not yet sent.
    virtual void PurgeWrite(bool Abort) = 0;

    // The single notification handler slot. Called from the engine's reader thread after bytes
    // are in its buffer (EV_RXCHAR) or its transmit side ran empty (EV_TXEMPTY), and with
    // EV_MODEMCHANGE from the thread that opens or closes the port. Exceptions thrown by the
    // handler are caught and dropped. Setting the slot returns only once no call of the previous
    // handler is still running on another thread.
    virtual TCommNotifyEvent notifyHandler() const = 0;
    virtual void setNotifyHandler(TCommNotifyEvent handler) = 0;
};
