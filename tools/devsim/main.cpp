// tickerlum-devsim: the display device on a pseudo-terminal (or a real serial port), so the
// program can be built, tried and tested without the hardware.

#include "DeviceSimulator.h"
#include "ProgramCommandLine.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

// Parses hex pairs such as "4F A0", "4fa0" or "4F:A0" into bytes; spaces, colons and commas may
// stand only between whole bytes, and any other character fails.
std::optional<std::vector<uint8_t>> parseHex(std::string_view text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        if (c == ' ' || c == ':' || c == ',') {
            if (high >= 0) {
                return std::nullopt; // half a byte
            }
            continue;
        }
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            // E.g. '4' then 'F' gives 4 << 4 | 15 = 0x4F.
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // An odd count of digits leaves half a byte and fails.
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

QString description() {
    return QStringLiteral(
        "The Tickerlum display device, simulated. By default it creates a pseudo-terminal and\n"
        "prints the device path and the matching TICKERLUM_COM3=<path> line first; connect the\n"
        "program to that path. In a terminal it draws what the device shows after every\n"
        "change; otherwise it prints one line per received package (seconds since start,\n"
        "kind, length).");
}

// Options and the help text's sections.
void describe(ProgramCommandLine& commandLine) {
    // Options with a value name take a value; no-ack and noise are plain switches.
    commandLine.parser().addOptions({
        {QStringLiteral("port"),
         QStringLiteral("Use an existing serial device (raw, 9600 8N1) instead of a "
                        "pseudo-terminal."),
         QStringLiteral("PATH")},
        {QStringLiteral("png"),
         QStringLiteral("Write the display as a picture after every change."),
         QStringLiteral("FILE")},
        {QStringLiteral("png-scale"),
         QStringLiteral("Screen pixels per device pixel in the picture (default 6)."),
         QStringLiteral("N")},
        {QStringLiteral("record"),
         QStringLiteral("Write every received package as one JSON line {\"t\": seconds, \"kind\": "
                        "\"text|top|bottom|other|empty\", \"len\": n, \"hex\": \"...\"}."),
         QStringLiteral("FILE")},
        {QStringLiteral("ack"),
         QStringLiteral("Answer payload, hex bytes such as \"06\" or \"4F A0\" (\"\" answers with "
                        "an empty frame; default 06)."),
         QStringLiteral("HEX")},
        {QStringLiteral("ack-delay"),
         QStringLiteral("Answer MS milliseconds after the package came."), QStringLiteral("MS")},
        {QStringLiteral("no-ack"), QStringLiteral("Never answer.")},
        {QStringLiteral("ack-every"), QStringLiteral("Answer only every Nth package."),
         QStringLiteral("N")},
        {QStringLiteral("noise"),
         QStringLiteral("Send a few random bytes (never a frame mark) before every answer.")},
        {QStringLiteral("unsolicited"),
         QStringLiteral("Also send an answer every MS milliseconds without being asked."),
         QStringLiteral("MS")},
    });
    commandLine.setSignalsText(
        QStringLiteral("SIGTERM, SIGINT and SIGHUP stop it; a device given with --port gets its "
                       "line\nsettings back. The exit status is then 0."));
    commandLine.setFailureMeaning(
        QStringLiteral("the line or an output file cannot be opened, or the line fails"));
}

// The options into the simulator's settings; a message for the first bad value.
std::optional<QString> readOptions(const QCommandLineParser& parser, SimulatorOptions& options) {
    const auto number = [&](const QString& name, long minimum,
                            long maximum) -> std::optional<long> {
        // toLong fails on empty or non-numeric text; the range check is inclusive at both ends.
        bool ok = false;
        const long value = parser.value(name).toLong(&ok);
        if (!ok || value < minimum || value > maximum) {
            return std::nullopt;
        }
        return value;
    };
    // Each path option is written into its SimulatorOptions field through a pointer, so the three
    // share one check.
    for (const auto& [name, target] : {std::pair{QStringLiteral("port"), &options.port},
                                       std::pair{QStringLiteral("png"), &options.pngPath},
                                       std::pair{QStringLiteral("record"), &options.recordPath}}) {
        if (parser.isSet(name)) {
            // A given but empty path is refused rather than read as unset; an empty port would
            // otherwise quietly mean a new pseudo-terminal.
            if (parser.value(name).isEmpty()) {
                return QStringLiteral("--%1 needs a path").arg(name);
            }
            *target = parser.value(name).toStdString();
        }
    }
    if (parser.isSet(QStringLiteral("ack"))) {
        const auto bytes = parseHex(parser.value(QStringLiteral("ack")).toStdString());
        // Longer payloads are refused because encodeDeviceFrame() would cut them to PackageSize.
        if (!bytes || bytes->size() > kDisplayFrameFormat.PackageSize) {
            return QStringLiteral("--ack needs hex bytes, such as 06 or \"4F A0\"");
        }
        options.answerPayload = *bytes;
    }
    // The unsolicited period starts at 1 because 0 would switch it off; both values are capped at
    // one day of milliseconds.
    for (const auto& [name, minimum, target] :
         {std::tuple{QStringLiteral("ack-delay"), 0L, &options.answerDelay},
          std::tuple{QStringLiteral("unsolicited"), 1L, &options.unsolicitedPeriod}}) {
        if (parser.isSet(name)) {
            const auto ms = number(name, minimum, 86'400'000);
            if (!ms) {
                return QStringLiteral("--%1 needs a number of milliseconds").arg(name);
            }
            *target = std::chrono::milliseconds(*ms);
        }
    }
    if (parser.isSet(QStringLiteral("ack-every"))) {
        // Starts at 1 because 0 would mean never answering, which --no-ack expresses.
        const auto n = number(QStringLiteral("ack-every"), 1, 1'000'000);
        if (!n) {
            return QStringLiteral("--ack-every needs a count of 1 or more");
        }
        options.answerEvery = static_cast<int>(*n);
    }
    if (parser.isSet(QStringLiteral("png-scale"))) {
        // At the upper bound of 64 the 88 x 39 panel becomes 5632 x 2496 pixels.
        const auto n = number(QStringLiteral("png-scale"), 1, 64);
        if (!n) {
            return QStringLiteral("--png-scale needs a number from 1 to 64");
        }
        options.pngScale = static_cast<int>(*n);
    }
    options.noise = parser.isSet(QStringLiteral("noise"));
    // Applied last, so --no-ack overrides --ack-every.
    if (parser.isSet(QStringLiteral("no-ack"))) {
        options.answerEvery = 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    ProgramCommandLine commandLine(QStringLiteral("tickerlum-devsim"), description());
    describe(commandLine);
    // When parse() yields a code, main exits with it without starting the device.
    if (const std::optional<int> exitCode = commandLine.parse(argc, argv)) {
        return *exitCode;
    }
    SimulatorOptions options;
    if (const std::optional<QString> error = readOptions(commandLine.parser(), options)) {
        // A bad value ends the program through usageError() before the line is opened.
        return commandLine.usageError(*error);
    }
    DeviceSimulator simulator(std::move(options));
    // run() returns the exit status: 0 after a stop signal, 1 when the line or an output fails.
    return simulator.run();
}
