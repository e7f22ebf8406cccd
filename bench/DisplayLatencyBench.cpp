// How quickly the device shows a stock: from a rotation tick to the last byte of the lower band
// message at the device, with the real main window (offscreen), the real quote simulator on
// loopback and the device simulator's core on a pseudo-terminal that answers every package at
// once. The figure is set against the schedule the window's timers allow:
//
//   text message   at the first stepper tick after the rotation tick (stepper started by Show),
//   upper band     at the first stepper tick after the first receive poll after the text,
//   lower band     at the first stepper tick after the first receive poll after the upper band,
//
// on ideal grids: the 80 ms stepper from the rotation tick on, the 100 ms receive poll at its
// own phase (taken from its observed ticks). Timer1's phase against the rotation tick decides
// how long the wait is, so the rotation is started from "Auto" at spread-out moments; the last
// two rounds are ticks of the 5 s rotation timer itself.
//
// Prints one JSON object with per-round figures and their medians (milliseconds).

#include "DeviceCore.h"
#include "LabeledEdit.h"
#include "RadioGroup.h"
#include "main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <random>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point origin, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - origin).count();
}

QProcess* quoteServiceToStop = nullptr; // ended by fail(), which skips the destructors

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "tickerlum-bench-display-latency: %s\n", qPrintable(what));
    if (quoteServiceToStop != nullptr) {
        quoteServiceToStop->kill();
        quoteServiceToStop->waitForFinished(5000);
    }
    std::exit(1);
}

// The display device on the master side of a pseudo-terminal: answers every package at once
// and notes when each lower band message was complete.
class Device {
public:
    Device() {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0)
            fail(QStringLiteral("openpty failed"));
        // The slave stays open here too, so the line never hangs up between the program's opens.
        slavePath_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        if (::pipe2(stopPipe_, O_CLOEXEC) != 0)
            fail(QStringLiteral("pipe failed"));
        thread_ = std::thread([this] { run(); });
    }
    ~Device() {
        const char stop = 0;
        [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &stop, 1);
        thread_.join();
        for (const int fd : {master_, slave_, stopPipe_[0], stopPipe_[1]})
            ::close(fd);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& slavePath() const { return slavePath_; }

    // Times at which a lower band message was complete, oldest first.
    std::vector<Clock::time_point> lowerBands() const {
        std::lock_guard lock(mutex_);
        return lowerBands_;
    }

private:
    void run() {
        std::vector<uint8_t> buffer(4096);
        for (;;) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents != 0)
                return;
            const ssize_t n = ::read(master_, buffer.data(), buffer.size());
            const Clock::time_point now = Clock::now();
            if (n <= 0)
                continue;
            for (const ReceivedPackage& package :
                 core_.feed(std::span(buffer.data(), static_cast<std::size_t>(n)))) {
                if (package.answer) {
                    const auto& frame = core_.answerFrame();
                    [[maybe_unused]] const ssize_t w = ::write(master_, frame.data(), frame.size());
                }
                if (package.kind == PackageKind::Bottom) {
                    std::lock_guard lock(mutex_);
                    lowerBands_.push_back(now);
                }
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::string slavePath_;
    DeviceCore core_;
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> lowerBands_;
    std::thread thread_;
};

// Notes the start of every tick of the window's three timers, before the window handles it.
class TickRecorder : public QObject {
public:
    explicit TickRecorder(TForm2& form) : form_(form) {
        for (QTimer* timer : {form.Timer1, form.Timer2, form.Timer3})
            timer->installEventFilter(this);
    }
    std::vector<Clock::time_point> poll;     // Timer1
    std::vector<Clock::time_point> stepper;  // Timer2
    std::vector<Clock::time_point> rotation; // Timer3

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            const Clock::time_point now = Clock::now();
            if (watched == form_.Timer1)
                poll.push_back(now);
            else if (watched == form_.Timer2)
                stepper.push_back(now);
            else if (watched == form_.Timer3)
                rotation.push_back(now);
        }
        return false;
    }

private:
    TForm2& form_;
};

// Runs the event loop until the condition holds; fails after the time limit.
void runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
              const char* what) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limit.count())
            fail(QStringLiteral("timed out waiting for ") + QLatin1String(what));
        QEventLoop loop;
        QTimer::singleShot(2, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void runFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The first point of the grid origin + k * period (any whole k) that lies after t.
double nextOnGrid(double origin, double period, double t) {
    const double k = std::floor((t - origin) / period) + 1;
    return origin + k * period;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

QString startQuoteService(QProcess& service) {
    service.setProgram(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/tickerlum-quotesim"));
    service.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                          QStringLiteral("1")});
    service.start();
    if (!service.waitForStarted(10000))
        fail(QStringLiteral("tickerlum-quotesim did not start: ") + service.errorString());
    QByteArray output;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 10000) {
        service.waitForReadyRead(100);
        output += service.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("base ") && output.contains('\n'))
                return QString::fromUtf8(line.mid(5).trimmed());
        }
    }
    fail(QStringLiteral("tickerlum-quotesim printed no base address"));
}

} // namespace

int main(int argc, char** argv) {
    int autoRounds = 30;
    int timerRounds = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--auto-rounds") == 0)
            autoRounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--timer-rounds") == 0)
            timerRounds = std::atoi(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QProcess quoteService;
    quoteServiceToStop = &quoteService;
    qputenv("TICKERLUM_QUOTE_BASE", startQuoteService(quoteService).toUtf8());
    Device device;
    qputenv("TICKERLUM_COM3", QByteArray::fromStdString(device.slavePath()));

    TForm2 form;
    Form2 = &form;
    TickRecorder ticks(form);
    form.show();

    // Five stocks, the port opened with "COM", and its first sequence done.
    const std::pair<const char*, int> stocks[] = {
        {"600010", 0}, {"000001", 1}, {"600519", 0}, {"000002", 1}, {"600036", 0}};
    for (const auto& [code, exchange] : stocks) {
        form.LE1->setText(QString::fromLatin1(code));
        form.RG1->setItemIndex(exchange);
        form.Label1Click(&form);
    }
    if (form.ListView1->topLevelItemCount() != int(std::size(stocks)))
        fail(QStringLiteral("the stocks were not added: ") + form.statusText());
    form.Label5Click(&form);
    if (!form.ZvCommDevice1.fGetActive())
        fail(QStringLiteral("the port did not open"));
    // "COM" sends both bands at once; its sequence has no text message yet, so it may wait for
    // an answer that never comes. The first rotation tick starts a new one.
    runUntil([&] { return !device.lowerBands().empty(); }, std::chrono::seconds(5),
             "the bands of COM");
    runFor(std::chrono::milliseconds(300));
    const auto sequenceDone = [&] { return sendStep == 0 && !form.Timer2->isActive(); };

    struct Round {
        Clock::time_point tick;
        Clock::time_point lowerBand;
        bool timer = false;
    };
    std::vector<Round> rounds;
    const auto awaitLowerBand = [&](Clock::time_point tick, bool timer) {
        runUntil(
            [&] {
                const auto bands = device.lowerBands();
                return sequenceDone() && !bands.empty() && bands.back() > tick;
            },
            std::chrono::seconds(5), "the lower band");
        const auto bands = device.lowerBands();
        const auto first = std::upper_bound(bands.begin(), bands.end(), tick);
        rounds.push_back({tick, *first, timer});
    };

    // "Auto" at spread-out moments: each call runs a rotation tick at once.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> offset(0, 99);
    for (int i = 0; i < autoRounds; ++i) {
        form.Timer3->stop();
        runFor(std::chrono::milliseconds(150 + offset(random)));
        const Clock::time_point tick = Clock::now();
        form.Label7Click(&form);
        awaitLowerBand(tick, false);
    }
    // Ticks of the rotation timer itself.
    for (int i = 0; i < timerRounds; ++i) {
        const std::size_t before = ticks.rotation.size();
        runUntil([&] { return ticks.rotation.size() > before; }, std::chrono::seconds(7),
                 "a rotation tick");
        awaitLowerBand(ticks.rotation.back(), true);
    }

    // Timer1's phase: the median of its ticks' offsets from the first one, folded into a period.
    const Clock::time_point origin = ticks.poll.front();
    constexpr double kPoll = 100, kStepper = 80;
    std::vector<double> residues;
    for (const Clock::time_point t : ticks.poll) {
        double r = std::fmod(millisecondsSince(origin, t), kPoll);
        residues.push_back(r > kPoll / 2 ? r - kPoll : r);
    }
    const double pollPhase = median(residues);

    QJsonArray perRound;
    std::vector<double> measured, expected, difference, delivery;
    for (const Round& round : rounds) {
        const double t0 = millisecondsSince(origin, round.tick);
        const double text = t0 + kStepper;
        const double ack1 = nextOnGrid(pollPhase, kPoll, text);
        const double upper = nextOnGrid(t0, kStepper, ack1);
        const double ack2 = nextOnGrid(pollPhase, kPoll, upper);
        const double lower = nextOnGrid(t0, kStepper, ack2);
        const double got = millisecondsSince(round.tick, round.lowerBand);
        // The stepper tick that wrote the lower band: the last one before it arrived.
        const auto writer =
            std::upper_bound(ticks.stepper.begin(), ticks.stepper.end(), round.lowerBand);
        const double sent = millisecondsSince(*std::prev(writer), round.lowerBand);
        measured.push_back(got);
        expected.push_back(lower - t0);
        difference.push_back(got - (lower - t0));
        delivery.push_back(sent);
        perRound.append(QJsonObject{
            {QStringLiteral("measured"), got},
            {QStringLiteral("expected"), lower - t0},
            {QStringLiteral("poll_phase"), std::fmod(t0 - pollPhase + 10 * kPoll, kPoll)},
            {QStringLiteral("delivery"), sent},
            {QStringLiteral("timer"), round.timer}});
    }
    form.ZvCommDevice1.fSetActive(false);
    quoteService.kill();
    quoteService.waitForFinished(5000);

    const QJsonObject result{
        {QStringLiteral("rounds"), perRound},
        {QStringLiteral("median_measured_ms"), median(measured)},
        {QStringLiteral("median_expected_ms"), median(expected)},
        {QStringLiteral("median_difference_ms"), median(difference)},
        {QStringLiteral("p90_difference_ms"), percentile(difference, 0.9)},
        {QStringLiteral("median_delivery_ms"), median(delivery)},
    };
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    Form2 = nullptr;
    return 0;
}
