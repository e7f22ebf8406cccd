// Frame codec throughput on 4096-byte packages, the program's PackageSize, with memcpy of the
// same bytes as the reference. Throughput counts payload bytes in every case.
#include "DisplayProtocol.h"
#include "FrameDecoder.h"
#include "FrameEncoder.h"
#include "PackageBuffer.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr FrameFormat kFormat = kDisplayFrameFormat;
constexpr std::size_t kPayload = kFormat.PackageSize;
// The decoder gets each encoded frame in slices of this size, so it must carry its state across
// feed calls within one frame.
constexpr std::size_t kChunk = 2048; // what the channel reads from the engine at a time

// AllMarks fills every payload byte with the format's FrameCtrl value, and Random hits it only by
// chance, so the three kinds differ in how many bytes the encoder must treat as marks.
enum Kind { Random, Text, AllMarks };

std::vector<unsigned char> payload(Kind kind) {
    std::vector<unsigned char> p(kPayload);
    // The fixed seed gives every benchmark and every run the same bytes.
    std::mt19937 rng(1);
    const char* text = "13#Prev: 2.180#Open: 2.170#PCT : -0.45%#";
    for (std::size_t i = 0; i < p.size(); ++i) {
        switch (kind) {
        case Random:
            p[i] = static_cast<unsigned char>(rng());
            break;
        case Text:
            // The sample text repeats cyclically to fill all 4096 bytes.
            p[i] = static_cast<unsigned char>(text[i % std::strlen(text)]);
            break;
        case AllMarks:
            p[i] = kFormat.FrameCtrl;
            break;
        }
    }
    return p;
}

void setLabel(benchmark::State& state) {
    // Indexed by the Kind value in range(0), so this order must match the enum.
    static const char* kNames[] = {"random", "text", "all marks"};
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Memcpy(benchmark::State& state) {
    const auto src = payload(static_cast<Kind>(state.range(0)));
    std::vector<unsigned char> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Counts payload bytes only, so the three benchmarks compare on the same scale even though
    // encoded frames differ in size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
    setLabel(state);
}

void BM_Encode(benchmark::State& state) {
    const auto src = payload(static_cast<Kind>(state.range(0)));
    // Sized by maxFrameSize so encodeFrame cannot write past the buffer for any kind of payload.
    std::vector<unsigned char> frame(maxFrameSize(kFormat.PackageSize));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            encodeFrame(kFormat, src.data(), static_cast<std::uint32_t>(src.size()), frame.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
    setLabel(state);
}

void BM_Decode(benchmark::State& state) {
    const auto src = payload(static_cast<Kind>(state.range(0)));
    std::vector<unsigned char> frame(maxFrameSize(kFormat.PackageSize));
    // Trimmed to the length encodeFrame returned, so each iteration feeds exactly one frame.
    frame.resize(
        encodeFrame(kFormat, src.data(), static_cast<std::uint32_t>(src.size()), frame.data()));
    const FrameMarks marks(kFormat);
    PackageBuffer rx(kFormat.PackageSize);
    FrameDecoder decoder;
    decoder.attach(rx.get(), kFormat.PackageSize);
    std::uint32_t delivered = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < frame.size(); at += kChunk)
            decoder.feed(frame.data() + at, std::min(kChunk, frame.size() - at), marks,
                         [&](const TCommPackageHead& p) { delivered += p.Length; });
        benchmark::ClobberMemory();
    }
    // Each delivered package adds its Length, so a dropped or short package leaves the total below
    // iterations times 4096.
    if (delivered != state.iterations() * kPayload)
        state.SkipWithError("decoder lost bytes");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
    setLabel(state);
}

} // namespace

// DenseRange runs each benchmark with arguments 0, 1 and 2, one per Kind.
BENCHMARK(BM_Memcpy)->DenseRange(Random, AllMarks);
BENCHMARK(BM_Encode)->DenseRange(Random, AllMarks);
BENCHMARK(BM_Decode)->DenseRange(Random, AllMarks);
