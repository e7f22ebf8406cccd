// tickerlum-boardsim: the display device's firmware on an emulated board (an ATmega328P at
// 16 MHz with an SSD1306 module), on a pseudo-terminal, to try a firmware with the program
// before it goes on the hardware, and for the board's tests.

#include "BoardSession.h"
#include "ProgramCommandLine.h"
#include "SignalPipe.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

QString description() {
    return QStringLiteral(
        "Runs a firmware ELF for the Tickerlum display device on an emulated board: an\n"
        "ATmega328P at 16 MHz in real time, its UART0 at the far end of a new pseudo-terminal,\n"
        "and a 128 x 64 (or 128 x 32) SSD1306 OLED module at 0x3C on its I2C bus. It prints the\n"
        "device path and the matching TICKERLUM_COM3=<path> line first; connect the program\n"
        "to that path. Like the common boards it resets when a program opens the port.\n"
        "It then prints a line for every boot package the firmware sends and for every reset\n"
        "the watchdog makes. Commands on standard input, one a line: \"reset\" (the reset\n"
        "button), \"png FILE\" (the panel as a picture), \"status\" (the board's time against\n"
        "the wall clock's, its boots and resets), \"quit\".");
}

// Declares the options main() reads back. The default strings given here ("64", "1000", "4") are
// what parser.value() returns, and number() parses, when an option is absent.
void describe(ProgramCommandLine& commandLine) {
    commandLine.parser().addOptions({
        {QStringLiteral("firmware"),
         QStringLiteral("The firmware's ELF file (default: the build's, firmware/"
                        "tickerlum-display.elf beside this program, -128x32.elf with --rows "
                        "32)."),
         QStringLiteral("ELF")},
        {QStringLiteral("rows"),
         QStringLiteral("The panel module: 64 (128 x 64, default) or 32 (128 x 32)."),
         QStringLiteral("N"), QStringLiteral("64")},
        {QStringLiteral("bootloader"),
         QStringLiteral("Milliseconds a reset keeps the firmware from running, as a board's "
                        "bootloader waits for avrdude (default 1000; power-up does not wait)."),
         QStringLiteral("MS"), QStringLiteral("1000")},
        {QStringLiteral("no-reset-on-open"),
         QStringLiteral("Do not reset the board when a program opens the port.")},
        {QStringLiteral("png"), QStringLiteral("Write the panel as a picture after every change."),
         QStringLiteral("FILE")},
        {QStringLiteral("png-scale"), QStringLiteral("Picture pixels per panel pixel (default 4)."),
         QStringLiteral("N"), QStringLiteral("4")},
        {QStringLiteral("record"),
         QStringLiteral("Write every byte on the line as a JSON line {\"to\": \"board|program\", "
                        "\"byte\": \"DB\", \"cycle\": n, \"host\": n, \"lost\": false}: cycle "
                        "at the UART, host at the program's end, both at 16 MHz from power-up."),
         QStringLiteral("FILE")},
    });
    commandLine.setSignalsText(
        QStringLiteral("SIGTERM, SIGINT and SIGHUP stop it; the exit status is then 0."));
    commandLine.setFailureMeaning(
        QStringLiteral("the firmware cannot be loaded, or a file cannot be written"));
}

// Accepts an integer option only within minimum to maximum. A value toInt() cannot parse and an
// out-of-range value both give nullopt, so main() reports one usage error for either case.
std::optional<int> number(const QCommandLineParser& parser, const QString& name, int minimum,
                          int maximum) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// The firmware the build made beside this program.
std::string builtFirmware(const char* program, int rows) {
    // Keeps the directory part of argv[0]: "build/tickerlum-boardsim" gives "build", and a bare
    // name with no slash gives ".".
    std::string folder = program;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    return folder + (rows == 32 ? "/firmware/tickerlum-display-128x32.elf"
                                : "/firmware/tickerlum-display.elf");
}

// One JSON object a line. The flush after each line keeps the file complete up to the last byte
// while the board still runs.
void writeRecord(std::FILE* file, const LineByte& byte) {
    std::fprintf(file,
                 "{\"to\": \"%s\", \"byte\": \"%02X\", \"cycle\": %" PRIu64 ", \"host\": %" PRIu64
                 ", \"lost\": %s}\n",
                 byte.direction == LineByte::Direction::ToBoard ? "board" : "program", byte.value,
                 byte.uartCycle, byte.hostCycle, byte.lost ? "true" : "false");
    std::fflush(file);
}

// Flags are tested in a fixed order, so a value with several bits set names only the first match:
// watchdog, then brown-out, reset pin and power-on.
const char* resetCause(uint8_t flags) {
    if (flags & BootRecord::kWatchdog)
        return "watchdog";
    if (flags & BootRecord::kBrownOut)
        return "brown-out";
    if (flags & BootRecord::kExternal)
        return "reset pin";
    if (flags & BootRecord::kPowerOn)
        return "power-on";
    return "no reset flag";
}

// What the board did since the last look: boot packages and watchdog resets, one line each.
void reportNews(BoardSession& session, size_t& bootsSeen, int& watchdogSeen) {
    // Both counters live in main() across passes and advance to the board's current counts, so
    // each boot or watchdog reset is printed once.
    session.inspect([&](EmulatedBoard& board) {
        for (; bootsSeen < board.boots().size(); ++bootsSeen) {
            const BootRecord& boot = board.boots()[bootsSeen];
            std::printf("boot %u.%u.%u, reset flags %02X (%s), at %.3f s\n", boot.major, boot.minor,
                        boot.patch, boot.resetFlags, resetCause(boot.resetFlags),
                        double(boot.cycle) / Atmega328Core::kFrequency);
        }
        // The printed time is the board's cycle when the reset is noticed here, not the cycle at
        // which it happened.
        for (; watchdogSeen < board.watchdogResets(); ++watchdogSeen)
            std::printf("watchdog reset at %.3f s\n",
                        double(board.cycle()) / Atmega328Core::kFrequency);
    });
    std::fflush(stdout);
}

bool savePanel(BoardSession& session, const QString& path, int scale) {
    const PanelFrame frame = session.inspect([](EmulatedBoard& board) { return board.panel(); });
    if (frame.savePng(path, scale))
        return true;
    std::fprintf(stderr, "tickerlum-boardsim: cannot write %s\n", qPrintable(path));
    return false;
}

// Wall time runs from just after the session started, so board time falling behind it shows the
// emulation lagging real time. The "given up" figure is what the session reports in lostTime().
void printStatus(BoardSession& session, std::chrono::steady_clock::time_point started) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    session.inspect([&](EmulatedBoard& board) {
        std::printf("board time %.3f s, wall clock %.3f s, given up %lld ms; boots %zu, resets "
                    "%d (watchdog %d)\n",
                    double(board.cycle()) / Atmega328Core::kFrequency, wall,
                    static_cast<long long>(session.lostTime().count()), board.boots().size(),
                    board.resets(), board.watchdogResets());
        return 0;
    });
}

// One command line from standard input; false on "quit".
bool command(BoardSession& session, const std::string& line, int scale,
             std::chrono::steady_clock::time_point started) {
    // Only exact matches count, so a trailing space or carriage return turns "quit" into an
    // unknown command.
    if (line == "quit")
        return false;
    if (line == "reset") {
        session.pressReset();
    } else if (line == "status") {
        printStatus(session, started);
    } else if (line.rfind("png ", 0) == 0) {
        if (savePanel(session, QString::fromStdString(line.substr(4)), scale))
            std::printf("png %s\n", line.substr(4).c_str());
    } else if (!line.empty()) {
        std::fprintf(stderr, "tickerlum-boardsim: unknown command \"%s\"\n", line.c_str());
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ProgramCommandLine commandLine(QStringLiteral("tickerlum-boardsim"), description());
    describe(commandLine);
    // parse() gives an exit code when main must end at once; nullopt means carry on.
    if (const std::optional<int> exitCode = commandLine.parse(argc, argv))
        return *exitCode;
    const QCommandLineParser& parser = commandLine.parser();
    const std::optional<int> rows = number(parser, QStringLiteral("rows"), 32, 64);
    // number() already limits the value to 32 to 64, so this check turns away the values in
    // between, such as 48.
    if (!rows || (*rows != 32 && *rows != 64))
        return commandLine.usageError(QStringLiteral("--rows takes 64 or 32"));
    const std::optional<int> bootloader = number(parser, QStringLiteral("bootloader"), 0, 60'000);
    if (!bootloader)
        return commandLine.usageError(QStringLiteral("--bootloader takes 0 to 60000 ms"));
    const std::optional<int> scale = number(parser, QStringLiteral("png-scale"), 1, 64);
    if (!scale)
        return commandLine.usageError(QStringLiteral("--png-scale takes 1 to 64"));

    std::FILE* record = nullptr;
    // The record file is opened before the board starts, so the first byte on the line already has
    // somewhere to go.
    if (parser.isSet(QStringLiteral("record"))) {
        record = std::fopen(qPrintable(parser.value(QStringLiteral("record"))), "w");
        if (record == nullptr) {
            std::perror("tickerlum-boardsim: --record");
            return 1;
        }
    }
    BoardSession::Options options;
    options.board.firmware = parser.isSet(QStringLiteral("firmware"))
                                 ? parser.value(QStringLiteral("firmware")).toStdString()
                                 : builtFirmware(argv[0], *rows);
    options.board.panelRows = *rows;
    options.board.keepLineLog = false; // a board may run for days
    if (record != nullptr)
        options.board.lineWatch = [record](const LineByte& byte) { writeRecord(record, byte); };
    options.resetOnOpen = !parser.isSet(QStringLiteral("no-reset-on-open"));
    options.bootloaderTime = std::chrono::milliseconds(*bootloader);

    SignalPipe signalPipe;
    BoardSession session(options);
    if (!signalPipe.valid() || !session.start()) {
        std::fprintf(stderr, "tickerlum-boardsim: %s\n", session.error().c_str());
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    // Printed before any news lines, so a script can take the device path from the first two
    // lines.
    std::printf("Device: %s\nTICKERLUM_COM3=%s\n", session.devicePath().c_str(),
                session.devicePath().c_str());
    std::fflush(stdout);

    const QString pngPath = parser.value(QStringLiteral("png"));
    PanelFrame shown;
    size_t bootsSeen = 0;
    int watchdogSeen = 0;
    std::string input;
    bool inputOpen = true;
    int status = 0;
    // Each pass waits up to 50 ms on the signal pipe and standard input, then reports news and
    // refreshes the picture. Both therefore trail the board by roughly that timeout.
    for (;;) {
        // Once input has ended its slot gets fd -1, which poll() ignores, so a closed standard
        // input does not wake poll() on every pass.
        pollfd fds[2] = {{signalPipe.fd(), POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        ::poll(fds, 2, 50);
        // A signal ends the loop before any waiting input is read, and the exit status stays 0.
        if (fds[0].revents & POLLIN)
            break;
        // POLLHUP is taken too, so a closed pipe is read once, gives 0 and is no longer polled.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                inputOpen = false; // no more commands; the board runs on
            else
                input.append(buffer, static_cast<size_t>(n));
            // Complete lines run in order, and anything after a quit is dropped. A partial line
            // waits for its newline, so a last line without one is never run.
            bool quit = false;
            for (size_t end; !quit && (end = input.find('\n')) != std::string::npos;) {
                quit = !command(session, input.substr(0, end), *scale, started);
                input.erase(0, end + 1);
            }
            if (quit)
                break;
        }
        reportNews(session, bootsSeen, watchdogSeen);
        if (!pngPath.isEmpty()) {
            PanelFrame now = session.inspect([](EmulatedBoard& board) { return board.panel(); });
            // A picture is written only when the frame differs from the last one written. shown
            // starts default-constructed, so the first write happens as soon as the panel differs
            // from that.
            if (!(now == shown)) {
                if (!now.savePng(pngPath, *scale)) {
                    std::fprintf(stderr, "tickerlum-boardsim: cannot write %s\n",
                                 qPrintable(pngPath));
                    // A failed write here ends the run with status 1, whereas the png command only
                    // prints the failure.
                    status = 1;
                    break;
                }
                shown = std::move(now);
            }
        }
    }
    // The session stops before the record file is closed, because its line watch writes to that
    // file.
    session.stop();
    if (record != nullptr)
        std::fclose(record);
    return status;
}
