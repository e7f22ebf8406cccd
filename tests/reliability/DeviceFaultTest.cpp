// Faults of the display device against the real window and serial component, with the device
// at the far end of a pseudo-terminal: a device that never answers, answers with garbage, empty
// or over-long frames, or speaks unasked; and one that goes away in the middle of a sequence
// and comes back under the same port name.

#include "CommSettingsDialog.h"
#include "HexBytes.h"
#include "LabelButton.h"
#include "SettingsDialogWatch.h"
#include "StockWindowFixture.h"
#include "TickCounter.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <random>
#include <sys/resource.h>

namespace {

// Bytes between frames that a decoder must ignore: no head, stray tails, an escaped ordinary
// byte, line ends.
const Bytes kNoise = {0x00, 0xFF, 0xDE, 0x41, 0xDC, 0x42, 0xDE, 0x0D, 0x0A};

struct DeviceBehaviour {
    const char* name;
    // What goes back for each package, given the device's own answer.
    std::function<Bytes(const Bytes& own, size_t index)> answer;
    bool answers = true;   // every package is answered: each tick's sequence goes through
    bool exactLog = true;  // the log holds exactly one line per answer
    int logLineLength = 2; // each answer's line in the log ("06")
    int unsolicitedMs = 0; // the device also sends a package of its own this often
};

void PrintTo(const DeviceBehaviour& behaviour, std::ostream* out) {
    *out << behaviour.name;
}

const DeviceBehaviour kBehaviours[] = {
    {.name = "NeverAnswers",
     .answer = [](const Bytes&, size_t) { return Bytes(); },
     .answers = false},
    // An empty frame is no answer.
    {.name = "EmptyFramesOnly",
     .answer =
         [](const Bytes&, size_t) {
             return Bytes{0xDB, 0xDE};
         },
     .answers = false},
    // Noise, and a frame that never ends, around each answer: only the answers count.
    {.name = "GarbageAroundAnswers",
     .answer =
         [](const Bytes& own, size_t) {
             return concat({kNoise, {0xDB, 0x01, 0x02, 0x03}, own, kNoise});
         }},
    // Nothing but random bytes: whatever frames they happen to form count as answers.
    {.name = "GarbageOnly",
     .answer =
         [](const Bytes&, size_t index) {
             std::mt19937 random(static_cast<unsigned>(index));
             Bytes bytes(48);
             for (uint8_t& byte : bytes)
                 byte = static_cast<uint8_t>(random());
             return bytes;
         },
     .answers = false,
     .exactLog = false},
    {.name = "OverlongAnswers",
     .answer = [](const Bytes&, size_t) { return encodeDeviceFrame(Bytes(5000, 0x11)); },
     .logLineLength = 4096 * 3 - 1},
    {.name = "UnsolicitedPackages",
     .answer = [](const Bytes& own, size_t) { return own; },
     .exactLog = false,
     .unsolicitedMs = 130},
};

std::string behaviourName(const ::testing::TestParamInfo<DeviceBehaviour>& info) {
    return info.param.name;
}

// CPU time of this process, all its threads, in seconds.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class DeviceFaultFixture : public StockWindowFixture {
protected:
    static constexpr int kPeriod = 1000; // shorter rotation ticks than the designed 5 s

    // Three stocks in the list, and the rotation's timer set to the short period.
    void startRotationWindow() {
        startWindow();
        for (const PinnedStock& stock : kStocks)
            addStock(stock);
        ASSERT_EQ(rowCount(), 3);
        form->Timer3->setInterval(kPeriod);
    }
    QStringList logLines() const {
        const QString text = form->Memo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    // The device's packages cut into the rotation's ticks, each starting at its text message.
    std::vector<std::vector<PackageKind>> packagesPerTick() const {
        std::vector<std::vector<PackageKind>> ticks;
        for (const ReceivedPackage& package : device->packages()) {
            if (package.kind == PackageKind::Text || ticks.empty())
                ticks.emplace_back();
            ticks.back().push_back(package.kind);
        }
        return ticks;
    }
};

class DeviceBehaviourTest : public DeviceFaultFixture,
                            public ::testing::WithParamInterface<DeviceBehaviour> {};

// Four ticks of the rotation against the device: the window sends each tick's messages in
// order, one per answer, never more than the three, and goes on whatever comes back.
TEST_P(DeviceBehaviourTest, TheSequenceKeepsItsOrderAndTheRotationGoesOn) {
    const DeviceBehaviour& behaviour = GetParam();
    startRotationWindow();
    ScriptedDevice& line = plugInDevice();
    line.setAnswer([&](const ReceivedPackage&, size_t index) {
        return behaviour.answer(line.ownAnswer(), index);
    });
    form->Button1Click(form->Button1);
    ASSERT_TRUE(form->ZvCommDevice1.fGetActive());
    QTimer unsolicited;
    QObject::connect(&unsolicited, &QTimer::timeout, [&] {
        line.sendPackage(std::vector<uint8_t>{0x55, 0xAA});
    });
    if (behaviour.unsolicitedMs > 0)
        unsolicited.start(behaviour.unsolicitedMs);

    click(form->Label7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() >= 4; }, 20000));
    form->Timer3->stop();
    unsolicited.stop();
    if (behaviour.answers) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sequenceOver() && line.packages().size() >= 12; }, 5000));
    } else {
        // The stepper waits for an answer that does not come; a few more of its ticks send
        // nothing.
        const TickCounter steps(form->Timer2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps.count() >= 5 || sequenceOver(); }, 5000));
    }

    const std::vector<QByteArray> texts = deviceTexts();
    ASSERT_EQ(texts.size(), 4u);
    // Each row in turn, refreshed by the tick before (but the first).
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], i == 0 ? kStocks[0].addedText() : kStocks[i % 3].refreshedText()) << i;
    const std::vector<PackageKind> whole = {PackageKind::Text, PackageKind::Top,
                                            PackageKind::Bottom};
    for (const std::vector<PackageKind>& tick : packagesPerTick()) {
        if (behaviour.answers) {
            EXPECT_EQ(tick, whole);
        } else if (behaviour.exactLog) {
            EXPECT_EQ(tick, std::vector<PackageKind>{PackageKind::Text});
        } else { // a beginning of the sequence
            const size_t n = std::min(tick.size(), whole.size());
            EXPECT_EQ(tick, std::vector(whole.begin(), whole.begin() + ptrdiff_t(n)));
        }
    }

    if (behaviour.exactLog) {
        const size_t answered = behaviour.answers ? line.packages().size() : 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return size_t(logLines().size()) >= answered; }, 5000));
        const QStringList lines = logLines();
        ASSERT_EQ(size_t(lines.size()), answered);
        for (const QString& line : lines)
            EXPECT_EQ(line.size(), behaviour.logLineLength);
    }
    if (behaviour.unsolicitedMs > 0) {
        EXPECT_GT(size_t(logLines().size()), line.packages().size());
    }
    EXPECT_TRUE(form->ZvCommDevice1.fGetActive());
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceBehaviourTest, ::testing::ValuesIn(kBehaviours),
                         behaviourName);

using DeviceGoneTest = DeviceFaultFixture;

// The device goes away while a sequence waits for its answer: the component closes the port,
// nothing spins, the rotation goes on without a device, and "COM" and "打开" open the port again
// once a device is back under the same name.
TEST_F(DeviceGoneTest, ThePortClosesAndOpensAgainWhenTheDeviceIsBack) {
    startRotationWindow();
    {
        ScriptedDevice& first = plugInDevice();
        // Answers the text message only: the sequence stops after the upper band.
        first.setAnswer([&first](const ReceivedPackage& package, size_t) {
            return package.kind == PackageKind::Text ? first.ownAnswer() : Bytes();
        });
    }
    form->Button1Click(form->Button1);
    ASSERT_TRUE(form->ZvCommDevice1.fGetActive());
    click(form->Label7);
    ASSERT_TRUE(device->waitForPackages(2));
    ASSERT_EQ(sendStep, 1); // the lower band waits for an answer

    QSignalSpy lost(&form->ZvCommDevice1, &TZvCommDevice::portLost);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    pullOutDevice();
    // The component notices the hang-up and closes the port itself; the window says so in the
    // error box (answered at once here; PortLossReportTest leaves it open).
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 1; }, 5000));
    EXPECT_FALSE(form->ZvCommDevice1.fGetActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000));
    EXPECT_EQ(boxes[0].text, "Serial port: \"COM3\" - The device " + portLink + " went away.");

    // Three more ticks without a device. A thread that kept polling a hung-up line would burn
    // a core meanwhile.
    {
        const TickCounter ticks(form->Timer3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 4 * kPeriod + 5000));
    }
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = double(clock.elapsed()) / 1000;
    EXPECT_LT(cpu, 0.5 * wall) << cpu << " s of CPU in " << wall << " s";
    RecordProperty("cpu_ms_after_loss", int(cpu * 1000));
    RecordProperty("wall_ms_after_loss", int(wall * 1000));
    EXPECT_TRUE(form->Timer3->isActive());
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(boxes.size(), 1u);

    // "COM" while the device is away: the component's error, then the dialog (given up).
    boxes.clear();
    whenSettingsDialogOpens([](CommSettingsDialog* dialog) { dialog->reject(); });
    click(form->Label5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ZvCommDevice1: Serial port: \"COM3\" - Cannot open COM port");
    EXPECT_EQ(label5Colour(), QColor(166, 202, 240));
    EXPECT_FALSE(form->ZvCommDevice1.fGetActive());

    // Back under the same name: "COM" opens the port and puts the current name on it at once.
    plugInDevice();
    boxes.clear();
    click(form->Label5);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(form->ZvCommDevice1.fGetActive());
    EXPECT_EQ(label5Colour(), QColor(255, 0, 0));
    ASSERT_TRUE(device->waitForPackages(2));
    EXPECT_EQ(device->packages()[0].kind, PackageKind::Top);
    EXPECT_EQ(device->packages()[1].kind, PackageKind::Bottom);
    // and the rotation reaches it again (the first text message is the one "COM" showed).
    ASSERT_TRUE(QTest::qWaitFor([&] { return deviceTexts().size() >= 2; }, 3 * kPeriod + 5000));

    // Away once more, and back: "打开" opens it too.
    pullOutDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.count() == 2; }, 5000));
    EXPECT_FALSE(form->ZvCommDevice1.fGetActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 1; }, 5000));
    boxes.clear();
    plugInDevice();
    form->Button1Click(form->Button1);
    EXPECT_EQ(form->Button1->text(), "关闭串口");
    EXPECT_TRUE(form->ZvCommDevice1.fGetActive());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return device->packages().size() >= 3; }, 3 * kPeriod + 5000));
    EXPECT_EQ(device->packages()[0].kind, PackageKind::Text);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
