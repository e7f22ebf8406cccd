/*
 * Runs the tickerlum-devsim program as a child process through DevSimProcess and talks to it over
 * its device path as the program would. Line opens that path raw, sends encoded frames and reads
 * answers within a deadline. recordLines parses the JSON record file the simulator appends to. The
 * tests check answers, records, printed lines and the PNG picture, the answer options, a delayed
 * answer, and unsolicited answers mixed with noise, decoded by FrameDecoder. They also check
 * serving an existing pty, command-line errors, and that signals end the program with exit code 0.
 */
#include "DevSimProcess.h"

#include "BuildPaths.h"
#include "ChildProcess.h"
#include "DeviceCore.h"
#include "DisplayMessages.h"
#include "DisplayViews.h"
#include "FrameDecoder.h"
#include "HexBytes.h"
#include "LineSettings.h"
#include "PackageBuffer.h"
#include "PtyPair.h"
#include "WaitUntil.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using ByteVector = std::vector<uint8_t>;

// The program's end of the line: opens the device path raw, like the serial engine does.
class Line {
public:
    // Non-blocking, so read() depends on poll() to wait. O_NOCTTY keeps the terminal from becoming
    // this process's controlling terminal, and raw mode passes every byte through unchanged. If
    // open fails, fd_ stays negative, and isOpen reports that.
    explicit Line(const QString& path) {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            termios tio{};
            tcgetattr(fd_, &tio);
            cfmakeraw(&tio);
            tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~Line() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool isOpen() const { return fd_ >= 0; }

    // Succeeds only when the whole frame goes out in one write; a short write counts as failure.
    bool send(const ByteVector& payload) {
        const ByteVector frame = encodeDeviceFrame(payload);
        return ::write(fd_, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    }
    // Reads until count bytes came or the deadline passed.
    ByteVector read(size_t count, std::chrono::milliseconds timeout = 5000ms) {
        ByteVector bytes;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The time left is worked out again on each pass. A poll that times out or fails just
        // loops back, and the deadline check then ends the loop, so fewer than count bytes may
        // come back.
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            uint8_t buffer[256];
            // Reads at most the bytes still wanted, so anything beyond count stays on the line for
            // the next read.
            const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n > 0) {
                bytes.insert(bytes.end(), buffer, buffer + n);
            }
        }
        return bytes;
    }

private:
    int fd_ = -1;
};

// A missing file gives an empty list. A last line without its newline is skipped because the
// simulator may still be writing it, so the count reflects only whole records.
QList<QJsonObject> recordLines(const QString& path) {
    QList<QJsonObject> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return records;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.endsWith('\n')) { // only whole lines
            records << QJsonDocument::fromJson(line).object();
        }
    }
    return records;
}

const char* const kRotationText = "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#";

} // namespace

// Started with --png at scale 3, the simulator first prints two lines naming the device path. Each
// message is answered with DB 06 DE before the next one is sent. Then come three records in order,
// two more printed lines, a picture equal to a locally computed one, a reopened line that still
// works, and exit code 0 on SIGTERM.
TEST(DevsimProcess, ServesTheThreeMessagesRecordsAndDrawsThem) {
    QTemporaryDir dir;
    const QString png = dir.filePath("display.png");
    DevSimProcess devsim;
    QString error;
    ASSERT_TRUE(devsim.start({"--png", png, "--png-scale", "3"}, &error)) << error.toStdString();
    const QString record = devsim.recordPath();
    const QString path = devsim.devicePath();
    EXPECT_EQ(devsim.lines(), (QStringList{"Device: " + path, "TICKERLUM_COM3=" + path}));

    const DisplayMessages messages(QStringLiteral("Tickerlum"), kRotationText);
    {
        Line line(path);
        ASSERT_TRUE(line.isOpen());
        for (const auto* message : {&messages.text, &messages.top, &messages.bottom}) {
            ASSERT_TRUE(line.send(*message));
            EXPECT_EQ(line.read(3), fromHex("DB 06 DE"));
        }
    }

    ASSERT_TRUE(waitUntil([&] { return recordLines(record).size() == 3; }));
    const auto records = recordLines(record);
    const struct {
        const char* kind;
        const ByteVector* bytes;
    } expected[] = {{"text", &messages.text}, {"top", &messages.top}, {"bottom", &messages.bottom}};
    // Starting below zero lets the first record's t, which may be 0, pass the non-decreasing
    // check.
    double previousT = -1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i]["kind"].toString(), expected[i].kind);
        EXPECT_EQ(records[i]["len"].toInt(), static_cast<int>(expected[i].bytes->size()));
        EXPECT_EQ(QByteArray::fromHex(records[i]["hex"].toString().toLatin1()),
                  QByteArray(reinterpret_cast<const char*>(expected[i].bytes->data()),
                             static_cast<qsizetype>(expected[i].bytes->size())));
        EXPECT_GE(records[i]["t"].toDouble(), previousT);
        previousT = records[i]["t"].toDouble();
    }

    // Not a terminal: one line per package.
    ASSERT_TRUE(waitUntil([&] { return devsim.lines().size() == 5; }));
    // lines[2] is the first package line and ends with the kind and the length: 40 for the text,
    // 86 for a band.
    EXPECT_TRUE(devsim.lines()[2].endsWith(" text 40")) << devsim.lines()[2].toStdString();
    EXPECT_TRUE(devsim.lines()[4].endsWith(" bottom 86"));

    // The picture shows the name: wait for the one drawn after the lower band.
    DeviceCore expectedDevice;
    // The same three frames fed to a local DeviceCore give the expected display. The file is
    // polled because the simulator redraws it after each package, and only the last drawing
    // matches.
    expectedDevice.feed(encodeDeviceFrame(messages.text));
    expectedDevice.feed(encodeDeviceFrame(messages.top));
    expectedDevice.feed(encodeDeviceFrame(messages.bottom));
    const QImage wanted = displayPicture(expectedDevice.display(), 3);
    ASSERT_TRUE(waitUntil([&] { return QImage(png) == wanted; }))
        << "the picture file does not show the three messages";

    // The device stays usable after the program let go of the line.
    Line again(path);
    ASSERT_TRUE(again.send(fromHex("06")));
    EXPECT_EQ(again.read(3), fromHex("DB 06 DE"));

    devsim.signal(SIGTERM);
    EXPECT_EQ(devsim.waitForExit(5000), 0);
}

// With --ack-every 2, only the second and fourth packages are answered. The custom payload 4F DB
// comes escaped as DB 4F DC DB DE.
TEST(DevsimProcess, AnswerOptions) {
    DevSimProcess devsim;
    QString error;
    ASSERT_TRUE(devsim.start({"--ack", "4F DB", "--ack-every", "2"}, &error))
        << error.toStdString();
    const QString record = devsim.recordPath();
    Line line(devsim.devicePath());
    ASSERT_TRUE(line.send(fromHex("01")));
    // Waiting for the first record makes sure the first package was handled before the second is
    // sent.
    ASSERT_TRUE(waitUntil([&] { return recordLines(record).size() == 1; }));
    ASSERT_TRUE(line.send(fromHex("02")));
    // Had the first package been answered, its answer would come first.
    EXPECT_EQ(line.read(5), fromHex("DB 4F DC DB DE"));
    // Both packages are sent before reading, and only the fourth is answered, so exactly one
    // answer frame arrives.
    ASSERT_TRUE(line.send(fromHex("03")));
    ASSERT_TRUE(line.send(fromHex("04")));
    EXPECT_EQ(line.read(5), fromHex("DB 4F DC DB DE"));
}

TEST(DevsimProcess, DelayedAnswerComesNoEarlier) {
    DevSimProcess devsim;
    QString error;
    // --ack-delay 300 holds each answer back; the timing check measures from just before the send.
    ASSERT_TRUE(devsim.start({"--ack-delay", "300"}, &error)) << error.toStdString();
    Line line(devsim.devicePath());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(line.send(fromHex("06")));
    EXPECT_EQ(line.read(3), fromHex("DB 06 DE"));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 300ms);
}

// The simulator sends answers on its own every 50 ms with noise between them. The program's
// FrameDecoder must still pull out only 06 payloads.
TEST(DevsimProcess, UnsolicitedAnswersWithNoiseStillDecode) {
    DevSimProcess devsim;
    QString error;
    ASSERT_TRUE(devsim.start({"--unsolicited", "50", "--noise"}, &error)) << error.toStdString();
    Line line(devsim.devicePath());

    // The decoder writes packages into a buffer of kDisplayFrameFormat.PackageSize bytes, which it
    // is attached to once before feeding.
    PackageBuffer package(kDisplayFrameFormat.PackageSize);
    FrameDecoder decoder;
    decoder.attach(package.get(), kDisplayFrameFormat.PackageSize);
    const FrameMarks marks(kDisplayFrameFormat);
    std::vector<ByteVector> answers;
    size_t bytes = 0;
    ASSERT_TRUE(waitUntil([&] {
        // One byte per pass, waiting up to 50 ms, so each waitUntil poll feeds the decoder in
        // small steps and checks the count again.
        const ByteVector chunk = line.read(1, 50ms);
        bytes += chunk.size();
        decoder.feed(chunk.data(), chunk.size(), marks, [&](const TCommPackageHead& p) {
            answers.emplace_back(p.Data(), p.Data() + p.Length);
        });
        return answers.size() >= 3;
    }));
    for (const auto& answer : answers) {
        EXPECT_EQ(answer, fromHex("06"));
    }
    // Each answer frame DB 06 DE is three bytes, so any count above answers × 3 means other bytes
    // came in between.
    EXPECT_GT(bytes, answers.size() * 3) << "noise came with the answers";
}

TEST(DevsimProcess, ServesAnExistingPort) {
    PtyPair pair; // the program's side plays the master
    DevSimProcess devsim;
    QString error;
    ASSERT_TRUE(devsim.start({"--port", QString::fromStdString(pair.slavePath())}, &error))
        << error.toStdString();
    // With --port, the simulator serves the given pty slave rather than one of its own.
    ASSERT_EQ(devsim.devicePath().toStdString(), pair.slavePath());
    ASSERT_TRUE(pair.writeMaster(encodeDeviceFrame(fromHex("31 33 23 31 23"))));
    EXPECT_EQ(pair.readMaster(3), fromHex("DB 06 DE"));
    // In this mode one line announces the device, and the next line is the package's line ("text
    // 5" for the five-byte text).
    ASSERT_TRUE(waitUntil([&] { return devsim.lines().size() == 2; }));
    EXPECT_TRUE(devsim.lines()[1].endsWith(" text 5"));
}

// Each case runs the binary to the end with a 5 s limit. It checks the exit code, 0 for help and
// version, 2 for bad options or values, and 1 for a port that cannot be opened. It also checks for
// a text in stdout and stderr together.
TEST(DevsimProcess, CommandLine) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* output;
    };
    for (const Case& c :
         {Case{{"--help"}, 0, "--unsolicited <MS>"}, Case{{"--version"}, 0, "tickerlum-devsim 0."},
          Case{{"--bogus"}, 2, "Unknown option 'bogus'"}, Case{{"--ack"}, 2, "Missing value"},
          Case{{"--ack", "0G"}, 2, "--ack needs hex bytes"},
          Case{{"--ack-every", "0"}, 2, "--ack-every needs"},
          Case{{"--port", "/nonexistent/tty"}, 1, "/nonexistent/tty"}}) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const FinishedRun run =
            runToEnd(binaryPath(QStringLiteral("tickerlum-devsim")), c.arguments, 5000);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const QString all = QString::fromUtf8(run.standardOutput + run.standardError);
        EXPECT_TRUE(all.contains(QLatin1String(c.output))) << all.toStdString();
    }
}

// A signal ends it as an orderly stop: a port it was given gets its line settings back.
TEST(DevsimProcess, SignalsEndItAndGiveThePortBack) {
    // Each signal gets a fresh pty pair, whose slave is set to cooked mode first. Starting the
    // simulator must change those settings, and after the signal the process must exit with 0 and
    // the settings must match the cooked ones again.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        PtyPair pair;
        const LineSettings before = setCookedLine(pair.slave());
        DevSimProcess devsim;
        QString error;
        ASSERT_TRUE(devsim.start({"--port", QString::fromStdString(pair.slavePath())}, &error))
            << error.toStdString();
        ASSERT_FALSE(lineSettingsOf(pair.slave()) == before) << "the device was not made raw";
        devsim.signal(signalNumber);
        EXPECT_EQ(devsim.waitForExit(5000), 0);
        const LineSettings after = lineSettingsOf(pair.slave());
        EXPECT_EQ(after, before) << after.describe() << " instead of " << before.describe();
    }
}
