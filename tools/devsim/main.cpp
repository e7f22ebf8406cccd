// tickerlum-devsim: the display device on a pseudo-terminal (or a real serial port), so the
// program can be built, tried and tested without the hardware.

#include "DeviceSimulator.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = R"(Usage: tickerlum-devsim [options]

The Tickerlum display device, simulated. By default it creates a pseudo-terminal and prints the
device path and the matching TICKERLUM_COM3=<path> line first; connect the program to that path.
In a terminal it draws what the device shows after every change; otherwise it prints one line per
received package (seconds since start, kind, length).

Options:
  --port PATH         use an existing serial device (raw, 9600 8N1) instead of a pseudo-terminal
  --png FILE          write the display as a picture after every change
  --png-scale N       screen pixels per device pixel in the picture (default 6)
  --record FILE       write every received package as one JSON line
                      {"t": seconds, "kind": "text|top|bottom|other|empty", "len": n, "hex": "..."}
  --ack HEX           answer payload, hex bytes such as "06" or "4F A0" ("" answers with an
                      empty frame; default 06)
  --ack-delay MS      answer MS milliseconds after the package came
  --no-ack            never answer
  --ack-every N       answer only every Nth package
  --noise             send a few random bytes (never a frame mark) before every answer
  --unsolicited MS    also send an answer every MS milliseconds without being asked
  --help              show this text
Ends on SIGINT or SIGTERM.
)";

std::optional<long> parseNumber(std::string_view text, long minimum) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum) {
        return std::nullopt;
    }
    return value;
}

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
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "tickerlum-devsim: %s\nTry --help.\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    SimulatorOptions options;
    bool noAck = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        const auto number = [&](long minimum) -> std::optional<long> {
            const auto text = value();
            return text ? parseNumber(*text, minimum) : std::nullopt;
        };

        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--no-ack") {
            noAck = true;
        } else if (arg == "--noise") {
            options.noise = true;
        } else if (arg == "--port" || arg == "--png" || arg == "--record") {
            const auto text = value();
            if (!text || text->empty()) {
                return usageError(std::string(arg) + " needs a path");
            }
            (arg == "--port"  ? options.port
             : arg == "--png" ? options.pngPath
                              : options.recordPath) = std::string(*text);
        } else if (arg == "--ack") {
            const auto text = value();
            const auto bytes = text ? parseHex(*text) : std::nullopt;
            if (!bytes || bytes->size() > DeviceCore::kPackageSize) {
                return usageError("--ack needs hex bytes, such as 06 or \"4F A0\"");
            }
            options.answerPayload = *bytes;
        } else if (arg == "--ack-delay" || arg == "--unsolicited") {
            const auto ms = number(arg == "--ack-delay" ? 0 : 1);
            if (!ms) {
                return usageError(std::string(arg) + " needs a number of milliseconds");
            }
            (arg == "--ack-delay" ? options.answerDelay : options.unsolicitedPeriod) =
                std::chrono::milliseconds(*ms);
        } else if (arg == "--ack-every") {
            const auto n = number(1);
            if (!n || *n > 1'000'000) {
                return usageError("--ack-every needs a count of 1 or more");
            }
            options.answerEvery = static_cast<int>(*n);
        } else if (arg == "--png-scale") {
            const auto n = number(1);
            if (!n || *n > 64) {
                return usageError("--png-scale needs a number from 1 to 64");
            }
            options.pngScale = static_cast<int>(*n);
        } else {
            return usageError("unknown option " + std::string(arg));
        }
    }
    if (noAck) {
        options.answerEvery = 0;
    }
    DeviceSimulator simulator(std::move(options));
    return simulator.run();
}
