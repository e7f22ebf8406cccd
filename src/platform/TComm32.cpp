#include "TComm32.h"

#include "ByteRing.h"
#include "CommPortName.h"
#include "EComm32Error.h"
#include "LogCategories.h"
#include "TermiosLine.h"
#include "TermiosSpeed.h"
#include "WakeSignal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kThreadEndTimeout{500};

constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;

// EV_TXEMPTY notices the reader thread delivers one after the other before it polls again.
constexpr int kTxEmptyRounds = 16;

std::size_t queueSize(unsigned long wanted) {
    return std::max<unsigned long>(wanted, CommLineSettings::kMinQueueSize);
}

// The error box names the port and the component's reason; the log line adds what only a
// maintainer can act on: the device path and the system's own words.
[[noreturn]] void failOpen(int code, const std::string& portName, const std::string& path,
                           const std::string& reason) {
    qCWarning(lcSerial, "cannot open %s (%s): %s", portName.c_str(),
              path.empty() ? "no device" : path.c_str(), reason.c_str());
    throw EComm32Error(code, portName);
}

std::string systemError() {
    return std::strerror(errno);
}

} // namespace

// Everything the threads use. Shared by the engine and its threads, so that a thread that did
// not end in time can still finish safely after the engine has given the port up.
struct TComm32::Port {
    std::string name;
    std::string path; // the device behind name; empty for a descriptor the caller opened
    TObject* sender = nullptr;
    std::shared_ptr<NotifySlot> notify;

    int fd = -1;
    WakeSignal readerWake;
    WakeSignal writerWake;
    termios saved{};
    bool restoreSaved = false;
    bool exclusive = false;

    std::mutex inMutex;
    ByteRing in;
    bool inStalled = false; // the reader stopped taking bytes from the driver: no room
    unsigned long long received = 0;
    std::mutex outMutex;
    ByteRing out;
    // Who hands the buffered bytes to the driver, chosen when the buffer stops being empty: the
    // reader thread for bytes its own handlers wrote (it then sends the next frame from its
    // transmit-empty notice without a hand-over between threads), the writer thread otherwise.
    // Changed under outMutex; read without it, so that a look does not wait for a write.
    enum class Drainer { None, Reader, Writer };
    std::atomic<Drainer> drainer{Drainer::None};

    std::atomic<std::thread::id> readerId{};
    std::atomic<bool> stopping{false};
    std::atomic<bool> lost{false};
    std::atomic<bool> txEmpty{false}; // for the reader to report

    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool readerDone = false;
    bool writerDone = false;

    std::thread reader;
    std::thread writer;

    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    ~Port() {
        if (fd >= 0) {
            if (exclusive)
                ::ioctl(fd, TIOCNXCL);
            if (restoreSaved)
                ::tcsetattr(fd, TCSANOW, &saved);
            ::close(fd); // also releases the flock
        }
    }

    void wakeReader() { readerWake.wake(); }
    void wakeWriter() { writerWake.wake(); }

    void markDone(bool Port::*flag) {
        {
            std::lock_guard lock(doneMutex);
            this->*flag = true;
        }
        doneChanged.notify_all();
    }

    void waitDone(bool Port::*flag) {
        std::unique_lock lock(doneMutex);
        doneChanged.wait(lock, [&] { return this->*flag; });
    }

    bool waitDone(bool Port::*flag, std::chrono::milliseconds timeout) {
        std::unique_lock lock(doneMutex);
        return doneChanged.wait_for(lock, timeout, [&] { return this->*flag; });
    }

    // Moves what the driver holds into the input buffer. Returns the bytes taken; sets hangUp
    // when the device has gone.
    std::size_t fillInput(bool& hangUp) {
        std::lock_guard lock(inMutex);
        std::size_t total = 0;
        while (in.room() > 0) {
            const std::span<std::uint8_t> room = in.back();
            const ssize_t n = ::read(fd, room.data(), room.size());
            if (n > 0) {
                in.commit(static_cast<std::size_t>(n));
                total += static_cast<std::size_t>(n);
                received += static_cast<unsigned long long>(n);
                // A short read took all the driver had; asking again would only find nothing,
                // and on a terminal even that costs a wait for the driver's input work.
                if (static_cast<std::size_t>(n) < room.size())
                    break;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // 0 is end of file on a terminal set to wait for one byte: the line hung up.
                hangUp = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                break;
            }
        }
        return total;
    }

    // Hands buffered bytes to the driver until it is full. Returns whether the buffer ran
    // empty through this call; sets hangUp when the device has gone.
    bool drainOutput(bool& hangUp) {
        std::lock_guard lock(outMutex);
        bool wrote = false;
        while (!out.empty()) {
            const std::span<const std::uint8_t> bytes = out.front();
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n > 0) {
                out.consume(static_cast<std::size_t>(n));
                wrote = true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                hangUp = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
                break;
            }
        }
        if (out.empty())
            drainer = Drainer::None;
        return wrote && out.empty();
    }
};

TComm32::TComm32() = default;

TComm32::~TComm32() {
    try {
        Close();
    } catch (const EComm32Error&) {
        // A thread that did not end in time finishes on its own; nothing else can be done.
    }
}

std::shared_ptr<TComm32::Port> TComm32::currentPort() const {
    std::lock_guard lock(portMutex_);
    return port_;
}

bool TComm32::isOpen() const {
    const std::shared_ptr<Port> port = currentPort();
    return port && !port->lost;
}

bool TComm32::isLost() const {
    const std::shared_ptr<Port> port = currentPort();
    return port && port->lost;
}

std::string TComm32::portName() const {
    const std::shared_ptr<Port> port = currentPort();
    return port ? port->name : std::string();
}

std::string TComm32::devicePath() const {
    const std::shared_ptr<Port> port = currentPort();
    return port ? port->path : std::string();
}

void TComm32::Open(const std::string& portName, const CommLineSettings& settings) {
    Close();
    const std::optional<std::string> path = commPortDevicePath(portName);
    if (!path)
        failOpen(EComm32Error::OpenPort, portName, {},
                 "the name leads to no device (a COMn setting that is not an absolute path?)");
    const int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        failOpen(EComm32Error::OpenPort, portName, *path, systemError());
    start(fd, portName, *path, settings, true);
}

void TComm32::OpenDescriptor(int fd, const std::string& portName,
                             const CommLineSettings& settings) {
    Close();
    if (fd < 0)
        throw EComm32Error(EComm32Error::OpenPort, portName);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Who else may use the terminal is the caller's business; a lock would not even do: all
    // pseudo-terminal masters share the inode of /dev/ptmx.
    start(fd, portName, {}, settings, false);
}

void TComm32::start(int fd, const std::string& portName, const std::string& path,
                    const CommLineSettings& settings, bool exclusive) {
    auto port = std::make_shared<Port>();
    port->fd = fd;
    port->exclusive = exclusive;
    port->name = portName;
    port->path = path;
    port->sender = this;
    port->notify = notify_;
    const auto fail = [&](int code, const std::string& reason) {
        failOpen(code, portName, path.empty() ? "descriptor" : path, reason);
    };

    if (exclusive) {
        // Another holder of the device is refused like a missing device. The lock covers
        // programs that take it too; TIOCEXCL refuses later opens of the terminal by everyone
        // but root.
        if (::flock(port->fd, LOCK_EX | LOCK_NB) != 0)
            fail(EComm32Error::OpenPort,
                 errno == EWOULDBLOCK ? "another program holds the device (flock)" : systemError());
        ::ioctl(port->fd, TIOCEXCL);
    }

    termios current{};
    if (::tcgetattr(port->fd, &current) != 0)
        fail(EComm32Error::ReadParameters, "tcgetattr: " + systemError());
    port->saved = current;
    port->restoreSaved = true;
    if (settings.dataBits < 5 || settings.dataBits > 8 || settings.baud == 0)
        fail(EComm32Error::SetParameters, "no such line settings");
    const termios wanted = rawLineTermios(current, settings);
    if (::tcsetattr(port->fd, TCSANOW, &wanted) != 0)
        fail(EComm32Error::SetParameters, "tcsetattr: " + systemError());
    if (standardSpeedConstant(settings.baud) == B0 && !setCustomSpeed(port->fd, settings.baud))
        fail(EComm32Error::SetParameters,
             "speed " + std::to_string(settings.baud) + ": " + systemError());
    termios applied{};
    if (::tcgetattr(port->fd, &applied) != 0)
        fail(EComm32Error::ReadParameters, "tcgetattr: " + systemError());
    if (!sameLineFlags(wanted, applied, isPseudoTerminal(port->fd)))
        fail(EComm32Error::SetParameters,
             "the driver does not take these data bits, parity, stop bits or flow control");
    // Pseudo-terminals have no modem lines; that is no reason to refuse them.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(port->fd, TIOCMBIS, &lines);

    try {
        port->in.resize(queueSize(settings.inQueueSize));
    } catch (const std::exception& error) {
        fail(EComm32Error::ReadBufferInit, error.what());
    }
    try {
        port->out.resize(queueSize(settings.outQueueSize));
    } catch (const std::exception& error) {
        fail(EComm32Error::WriteBufferInit, error.what());
    }
    if (!port->readerWake.create())
        fail(EComm32Error::CreateReadEvent, systemError());
    if (!port->writerWake.create())
        fail(EComm32Error::CreateWriteEvent, systemError());

    try {
        port->reader = std::thread(readerLoop, port);
    } catch (const std::system_error& error) {
        fail(EComm32Error::CreateReadThread, error.what());
    }
    try {
        port->writer = std::thread(writerLoop, port);
    } catch (const std::system_error& error) {
        port->stopping = true;
        port->wakeReader();
        port->reader.join();
        fail(EComm32Error::CreateWriteThread, error.what());
    }
    {
        std::lock_guard lock(portMutex_);
        port_ = std::move(port);
    }
    notify_->call(this, EV_MODEMCHANGE);
}

void TComm32::Close() {
    std::shared_ptr<Port> port;
    {
        std::lock_guard lock(portMutex_);
        port = std::move(port_);
    }
    if (!port)
        return;
    port->stopping = true;
    port->wakeReader();
    port->wakeWriter();

    int code = 0;
    // A handler on the reader thread may close the port; that thread ends when it returns.
    if (port->reader.get_id() == std::this_thread::get_id()) {
        port->reader.detach();
    } else if (port->waitDone(&Port::readerDone, kThreadEndTimeout)) {
        port->reader.join();
    } else {
        port->reader.detach();
        code = EComm32Error::CloseReadThread;
    }
    if (port->waitDone(&Port::writerDone, kThreadEndTimeout)) {
        port->writer.join();
    } else {
        port->writer.detach();
        if (code == 0)
            code = EComm32Error::CloseWriteThread;
    }
    const std::string name = port->name;
    port.reset();
    notify_->call(this, EV_MODEMCHANGE);
    if (code != 0)
        throw EComm32Error(code, name);
}

void TComm32::setQueueSizes(unsigned long inQueueSize, unsigned long outQueueSize) {
    const std::shared_ptr<Port> port = currentPort();
    if (!port)
        return;
    try {
        {
            std::lock_guard lock(port->inMutex);
            port->in.resize(queueSize(inQueueSize));
            if (port->inStalled && port->in.room() > 0)
                port->wakeReader();
        }
        std::lock_guard lock(port->outMutex);
        port->out.resize(queueSize(outQueueSize));
    } catch (const std::exception&) {
        throw EComm32Error(EComm32Error::OutOfMemory, port->name);
    }
}

long TComm32::inQueueCount() const {
    const std::shared_ptr<Port> port = currentPort();
    if (!port)
        return 0;
    std::lock_guard lock(port->inMutex);
    return static_cast<long>(port->in.size());
}

long TComm32::outQueueCount() const {
    const std::shared_ptr<Port> port = currentPort();
    if (!port)
        return 0;
    std::lock_guard lock(port->outMutex);
    return static_cast<long>(port->out.size());
}

unsigned long long TComm32::receivedBytes() const {
    const std::shared_ptr<Port> port = currentPort();
    if (!port)
        return 0;
    std::lock_guard lock(port->inMutex);
    return port->received;
}

long TComm32::Read(void* buf, long size) {
    const std::shared_ptr<Port> port = currentPort();
    if (!port || buf == nullptr || size <= 0)
        return 0;
    std::lock_guard lock(port->inMutex);
    const std::size_t n =
        port->in.pop(static_cast<std::uint8_t*>(buf), static_cast<std::size_t>(size));
    if (n > 0 && port->inStalled) {
        port->inStalled = false;
        port->wakeReader();
    }
    return static_cast<long>(n);
}

long TComm32::Write(const void* buf, long len) {
    const std::shared_ptr<Port> port = currentPort();
    if (!port || port->lost || buf == nullptr || len <= 0)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buf);
    const auto length = static_cast<std::size_t>(len);
    const bool onReader = std::this_thread::get_id() == port->readerId;
    std::size_t direct = 0;
    std::size_t queued = 0;
    bool wasEmpty = false;
    {
        std::lock_guard lock(port->outMutex);
        // With nothing queued ahead, the driver gets the bytes at once: no hand-over to the
        // writer thread for what it can take. Order holds because the writer also writes only
        // under this lock.
        wasEmpty = port->out.empty();
        if (wasEmpty) {
            const ssize_t n = ::write(port->fd, bytes, length);
            direct = n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        queued = port->out.push(bytes + direct, length - direct);
        if (wasEmpty && queued > 0)
            port->drainer = onReader ? Port::Drainer::Reader : Port::Drainer::Writer;
    }
    if (queued > 0) {
        // Bytes added behind others find their thread waiting for the driver already, or
        // about to: it looks at the buffer under the same lock before it sleeps. The reader
        // thread is in a handler now and looks when it returns.
        if (wasEmpty && !onReader)
            port->wakeWriter();
    } else if (direct > 0) {
        // Everything went straight to the driver: the buffer is as good as drained. A handler
        // on the reader thread gets the notice after it returned, without a wake-up.
        port->txEmpty = true;
        if (!onReader)
            port->wakeReader();
    }
    return static_cast<long>(direct + queued);
}

void TComm32::PurgeRead(bool /*Abort*/) {
    const std::shared_ptr<Port> port = currentPort();
    if (!port)
        return;
    std::lock_guard lock(port->inMutex);
    port->in.clear();
    ::tcflush(port->fd, TCIFLUSH);
    if (port->inStalled) {
        port->inStalled = false;
        port->wakeReader();
    }
}

void TComm32::PurgeWrite(bool /*Abort*/) {
    const std::shared_ptr<Port> port = currentPort();
    if (!port)
        return;
    bool dropped = false;
    {
        std::lock_guard lock(port->outMutex);
        dropped = !port->out.empty();
        port->out.clear();
        port->drainer = Port::Drainer::None;
        ::tcflush(port->fd, TCOFLUSH);
    }
    if (dropped) {
        port->txEmpty = true;
        port->wakeReader();
    }
}

TCommNotifyEvent TComm32::notifyHandler() const {
    return notify_->get();
}

void TComm32::setNotifyHandler(TCommNotifyEvent handler) {
    notify_->set(std::move(handler));
}

void TComm32::readerLoop(const std::shared_ptr<Port>& port) {
    port->readerId = std::this_thread::get_id();
    bool hangUp = false;
    // Input tends to come in bursts: after a round that brought some, the next read goes first
    // and poll() only follows when it finds nothing. A burst then costs one system call per
    // read instead of two. The flags a wake-up stands for are looked at in every round anyway.
    bool readFirst = false;
    while (!port->stopping && !port->lost && !hangUp) {
        bool wantInput = false;
        {
            std::lock_guard lock(port->inMutex);
            wantInput = port->in.room() > 0;
            port->inStalled = !wantInput;
        }
        const bool drain = port->drainer == Port::Drainer::Reader;
        int mask = 0;
        bool woken = false;
        if (readFirst && !drain && wantInput && port->fillInput(hangUp) > 0) {
            mask |= EV_RXCHAR;
        } else {
            if (hangUp)
                break;
            // With a full buffer the device stays in the set, for its hang-up alone.
            const int events = (wantInput ? POLLIN : 0) | (drain ? POLLOUT : 0);
            std::array<pollfd, 2> fds{
                {{port->fd, static_cast<short>(events), 0}, {port->readerWake.fd(), POLLIN, 0}}};
            // A Write from this thread's own handler, or one whose wake-up was spared while an
            // earlier one was still untaken, leaves its notice pending: do not sleep on it.
            const int timeout = port->txEmpty.load() ? 0 : -1;
            if (::poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR)
                    continue;
                hangUp = true;
                break;
            }
            woken = fds[1].revents != 0;
            if (port->stopping)
                break;
            if (fds[0].revents != 0) {
                if ((fds[0].revents & POLLOUT) != 0 && port->drainOutput(hangUp))
                    port->txEmpty = true;
                // Anything but room to write may come with input, a hang-up too.
                if (wantInput && (fds[0].revents & ~POLLOUT) != 0 && port->fillInput(hangUp) > 0)
                    mask |= EV_RXCHAR;
                hangUp = hangUp || (fds[0].revents & kHangUpEvents) != 0;
            }
        }
        readFirst = (mask & EV_RXCHAR) != 0;
        if (port->txEmpty.exchange(false))
            mask |= EV_TXEMPTY;
        if (mask != 0 && !port->stopping)
            port->notify->call(port->sender, mask);
        // A handler that wrote straight to the driver left its own EV_TXEMPTY behind: deliver
        // it now instead of asking poll() first. Bounded, so input is looked at now and then.
        for (int round = 0; round < kTxEmptyRounds && !port->stopping; ++round) {
            if (!port->txEmpty.exchange(false))
                break;
            port->notify->call(port->sender, EV_TXEMPTY);
        }
        // Taken only now: wake-ups asked for while the notices above were delivered cost the
        // waker no system call. What they stand for is found in the next round.
        if (woken)
            port->readerWake.take();
    }
    if ((hangUp || port->lost) && !port->stopping) {
        qCWarning(lcSerial, "%s (%s) went away: the device hung up", port->name.c_str(),
                  port->path.empty() ? "descriptor" : port->path.c_str());
        port->lost = true;
        port->wakeWriter();
        port->waitDone(&Port::writerDone);
        port->notify->call(port->sender, EV_PORTLOST);
    }
    port->markDone(&Port::readerDone);
}

void TComm32::writerLoop(const std::shared_ptr<Port>& port) {
    bool hangUp = false;
    while (!port->stopping && !port->lost && !hangUp) {
        const bool pending = port->drainer == Port::Drainer::Writer;
        // Without bytes to send, the device is left out: only a wake-up can bring work.
        std::array<pollfd, 2> fds{
            {{pending ? port->fd : -1, POLLOUT, 0}, {port->writerWake.fd(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            hangUp = true;
            break;
        }
        if (fds[1].revents != 0)
            port->writerWake.take();
        if (port->stopping || port->lost)
            break;
        if ((fds[0].revents & POLLOUT) != 0 && port->drainOutput(hangUp)) {
            port->txEmpty = true;
            port->wakeReader();
        }
        hangUp = hangUp || (fds[0].revents & kHangUpEvents) != 0;
    }
    if (hangUp && !port->stopping) {
        port->lost = true;
        port->wakeReader();
    }
    port->markDone(&Port::writerDone);
}
