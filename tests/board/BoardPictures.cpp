// The emulated panel for the docs: the firmware's start picture, a stock as a rotation tick
// shows it (a Chinese name as the program renders it, the labelled figures), on the 128 x 64
// and the 128 x 32 module. The board runs as fast as it goes; the same pictures every run.
// Makes docs/images/board-*.png:
//
//   tickerlum-board-pictures [--scale N] OUTPUT-FOLDER

#include "BoardMessages.h"
#include "EmulatedBoard.h"
#include "ExpectedDisplay.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace {

constexpr uint64_t kMs = EmulatedBoard::kCyclesPerMs;
constexpr uint64_t kLineByteCycles = 16667; // 9600 8N1
const QString kName = QStringLiteral("包钢股份");
constexpr char kFigures[] = "13#Prev: 2.180#Open: 2.170#PCT : -0.45 %#";

std::vector<uint8_t> bytesOf(const QByteArray& bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool save(const EmulatedBoard& board, const QString& path, int scale) {
    if (board.panel().savePng(path, scale)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "tickerlum-board-pictures: cannot write %s\n", qPrintable(path));
    return false;
}

// Powers the board up, optionally keeps its start picture, then shows the stock as the
// rotation sends it: the text message, then each band once the one before is answered.
bool picture(int rows, const QString& folder, int scale, bool withStart) {
    EmulatedBoard::Options options;
    options.firmware = firmwarePath(rows);
    options.panelRows = rows;
    EmulatedBoard board(options);
    board.runUntil(500 * kMs);
    const QString size = QStringLiteral("128x%1").arg(rows);
    if (withStart && !save(board, folder + QStringLiteral("/board-start-%1.png").arg(size), scale))
        return false;
    const NameBands bands = expectedBands(kName);
    for (const QByteArray& message : {QByteArray(kFigures), bands.top, bands.bottom}) {
        board.receive(lineFrame(bytesOf(message)), kLineByteCycles);
        board.runUntil(board.cycle() + 300 * kMs);
    }
    return save(board, folder + QStringLiteral("/board-stock-%1.png").arg(size), scale);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv); // the name's font
    QStringList args = application.arguments().mid(1);
    int scale = 4;
    if (args.size() == 3 && args[0] == QLatin1String("--scale")) {
        scale = args[1].toInt();
        args = args.mid(2);
    }
    if (args.size() != 1 || scale < 1) {
        std::fprintf(stderr, "usage: tickerlum-board-pictures [--scale N] OUTPUT-FOLDER\n");
        return 2;
    }
    if (!QDir().mkpath(args[0]))
        return 1;
    try {
        return picture(64, args[0], scale, true) && picture(32, args[0], scale, false) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tickerlum-board-pictures: %s\n", e.what());
        return 1;
    }
}
