// One Show as the window runs it: draw the name into the device picture, pack both band
// messages and copy the text message. Run on the offscreen platform; fonts need a
// QGuiApplication.

#include "BandPacker.h"
#include "LogLine.h"
#include "NameFont.h"
#include "NameRenderer.h"
#include "TextBuffer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Creates the one QGuiApplication a benchmark process gets: argc and argv are static because Qt
// needs them valid for the application's whole life, and the function-local static app lives until
// exit, so later calls find an instance and do nothing.
void ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "tickerlum-bench-display";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        // A platform already chosen in the environment wins; offscreen is only the fallback.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static QGuiApplication app(argc, argv);
        installNameFont();
    }
}

// The picture, band buffers, text buffer and their lengths are made once, outside the timed loop,
// so each iteration reuses them and times only the drawing, packing and copying.
void BM_ShowRenderAndPack(benchmark::State& state) {
    ensureGuiApplication();
    const QFont font = nameBoxFont();
    const QString name = QStringLiteral("包钢股份");
    const QByteArray textMessage = "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#";
    QImage picture;
    BandBuffer topBand{};
    BandBuffer bottomBand{};
    TextBuffer textBuffer{};
    int32_t topBandLength = 0;
    int32_t bottomBandLength = 0;
    int32_t textLength = 0;
    for (auto _ : state) {
        renderName(picture, name, font);
        packBands(picture, {topBand, topBandLength}, {bottomBand, bottomBandLength});
        copyTextMessage(textMessage, {textBuffer, textLength});
        // DoNotOptimize on the buffers and ClobberMemory keep the compiler from dropping the
        // writes as results nobody reads.
        benchmark::DoNotOptimize(topBand.data());
        benchmark::DoNotOptimize(bottomBand.data());
        benchmark::ClobberMemory();
    }
}
// Ten repetitions with ReportAggregatesOnly print only the mean, median and spread of the ten
// runs, not each run.
BENCHMARK(BM_ShowRenderAndPack)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The name is drawn once before the loop, so only packing is timed; set against
// BM_ShowRenderAndPack, this separates the cost of drawing.
void BM_PackBands(benchmark::State& state) {
    ensureGuiApplication();
    QImage picture;
    renderName(picture, QStringLiteral("包钢股份"), nameBoxFont());
    BandBuffer topBand{};
    BandBuffer bottomBand{};
    int32_t topBandLength = 0;
    int32_t bottomBandLength = 0;
    for (auto _ : state) {
        packBands(picture, {topBand, topBandLength}, {bottomBand, bottomBandLength});
        benchmark::DoNotOptimize(topBand.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PackBands)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// A whole 4096-byte answer turned into its memo line, on the GUI thread.
void BM_HexLogLineFullPackage(benchmark::State& state) {
    // Each byte is i * 37 cut to 8 bits, so the bytes vary: 0, 37, 74, ..., 222, then 259 wraps to
    // 3 at i = 7.
    std::vector<uint8_t> package(kReceiveBufferSize);
    for (size_t i = 0; i < package.size(); ++i) {
        package[i] = static_cast<uint8_t>(i * 37);
    }
    for (auto _ : state) {
        QString line = hexLogLine(package);
        benchmark::DoNotOptimize(line.data());
    }
}
BENCHMARK(BM_HexLogLineFullPackage)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
