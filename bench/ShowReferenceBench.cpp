// The reference for one Show, in the same run: the same name drawn into a picture of the same
// size and format with a plain QPainter at Qt's defaults (antialiased text), nothing packed.
// It is what any Qt program pays to put this text into an image.

#include "DisplayBuffers.h"
#include "NameFont.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void BM_PlainDrawTextReference(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "tickerlum-bench-display";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
        installNameFont();
    }
    const QFont font = nameBoxFont();
    const QString text = QStringLiteral("包钢股份");
    QImage picture(kNameBitmapWidth, kNameBitmapHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(2, 2 + painter.fontMetrics().ascent()), text);
        painter.end();
        benchmark::DoNotOptimize(picture.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainDrawTextReference)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
