#pragma once

#include "CommEngine.h"
#include "CommLineSettings.h"
#include "NotifySlot.h"

#include <memory>
#include <mutex>
#include <string>

// The device went away (unplugged, or the far end of a pseudo-terminal closed). Raised once,
// from the reader thread, after both threads of the engine have stopped. From then on Write
// returns 0 and isOpen() is false; Close() (or the next Open()) releases the device.
inline constexpr int EV_PORTLOST = 0x8000;

// The serial engine over a POSIX terminal device. While open, a reader thread moves received
// bytes from the device into the input buffer and delivers every notice, and a writer thread
// moves bytes from the output buffer to the device; both sleep in poll() while there is nothing
// to do. Write hands bytes straight to the driver when nothing is buffered ahead; what the
// driver cannot take yet is finished by the writer thread, or by the reader thread itself when
// the Write came from one of its handlers (so a handler that sends from its transmit-empty
// notices keeps the line busy without a hand-over between threads).
//
// Notices, all through the single handler slot:
// - EV_RXCHAR from the reader thread after received bytes were added to the input buffer;
// - EV_TXEMPTY from the reader thread once everything Write took has been handed to the driver
//   (the driver may still be sending): after a Write that handed all it took straight to the
//   driver, and whenever the output buffer ran empty because the writer handed its last byte
//   on or PurgeWrite dropped it. So every Write that took bytes is followed by an EV_TXEMPTY;
//   several may come as one, and both bits may come in one call;
// - EV_MODEMCHANGE from the opening thread right after Open() succeeded, and from the closing
//   thread at the end of Close();
// - EV_PORTLOST (see above).
class TComm32 : public CommEngine {
public:
    TComm32();
    // Closes the port; errors of closing are dropped.
    ~TComm32() override;

    // Opens the device behind portName (see commPortDevicePath) exclusively, sets it to a raw
    // line with the settings, raises DTR and RTS where the device has them, and starts the
    // threads. Closes first if open. Throws EComm32Error; then nothing stays open.
    void Open(const std::string& portName, const CommLineSettings& settings);
    // The same over a terminal the caller opened (the master of a pseudo-terminal, for
    // instance), which the engine owns from then on, also when this throws; it takes no lock
    // on it. portName only names it in errors.
    void OpenDescriptor(int fd, const std::string& portName, const CommLineSettings& settings);
    // Stops the threads, puts back the device's previous attributes and releases it. A thread
    // that has not ended within 500 ms is left to end on its own (it keeps what it uses until
    // then) and EComm32Error 13 (reader) or 14 (writer) is thrown after the port was closed.
    void Close();
    // Open and not lost.
    bool isOpen() const;
    // Open, but the device went away: only Close() (or Open()) is left to do.
    bool isLost() const;
    // The name the open (or lost) port was opened under, and the device behind it (empty for
    // a descriptor); both empty while closed. They stay while the port is lost, so whoever
    // closes it can still say what went away.
    std::string portName() const;
    std::string devicePath() const;

    // Sizes of the input and output buffers, at least CommLineSettings::kMinQueueSize. While
    // open the buffers are rebuilt with what they hold; throws EComm32Error 1 when memory is
    // short, and keeps the old buffer.
    void setQueueSizes(unsigned long inQueueSize, unsigned long outQueueSize);
    // Bytes waiting in the input and output buffers; 0 while closed.
    long inQueueCount() const;
    long outQueueCount() const;
    // Bytes taken from the device since the port opened; 0 while closed.
    unsigned long long receivedBytes() const;

    long Read(void* buf, long size) override;
    // Hands what the driver takes at once straight to it when nothing waits in the output
    // buffer, and puts as much of the rest as fits into the buffer for the writer thread.
    // Returns the bytes taken, in order, and sent in the background.
    long Write(const void* buf, long len) override;
    void PurgeRead(bool Abort) override;
    void PurgeWrite(bool Abort) override;

    TCommNotifyEvent notifyHandler() const override;
    void setNotifyHandler(TCommNotifyEvent handler) override;

private:
    struct Port;

    std::shared_ptr<Port> currentPort() const;
    void start(int fd, const std::string& portName, const std::string& path,
               const CommLineSettings& settings, bool exclusive);
    static void readerLoop(const std::shared_ptr<Port>& port);
    static void writerLoop(const std::shared_ptr<Port>& port);

    std::shared_ptr<NotifySlot> notify_ = std::make_shared<NotifySlot>();
    mutable std::mutex portMutex_; // guards port_ itself; the port guards its contents
    std::shared_ptr<Port> port_;
};
