/*
 * Cuts a byte stream into packages with the program's decoder, which writes into package_, the
 * buffer attached to it once in the constructor. take also remembers the index of the latest
 * unescaped head, so each package it returns carries the indices of the byte that opened it and
 * the byte that closed it.
 */
#include "FrameScanner.h"

#include "DisplayProtocol.h"
#include "FrameMarks.h"

namespace {

const FrameMarks kMarks(kDisplayFrameFormat);

} // namespace

FrameScanner::FrameScanner() : package_(kDisplayFrameFormat.PackageSize) {
    decoder_.attach(package_.get(), kDisplayFrameFormat.PackageSize);
}

std::optional<FrameScanner::Package> FrameScanner::take(uint8_t byte, size_t index) {
    // An unescaped head opens a frame wherever it stands.
    if (byte == kMarks.head() && !decoder_.ctrlPending())
        head_ = index;
    std::optional<Package> completed;
    // The callback runs only when this byte completes a package, so the tail index is this byte's
    // own index.
    decoder_.feed(&byte, 1, kMarks, [&](const TCommPackageHead& package) {
        completed = Package{{package.Data(), package.Data() + package.Length}, head_, index};
    });
    return completed;
}

std::vector<FrameScanner::Package> FrameScanner::scan(const std::vector<uint8_t>& stream) {
    // A fresh scanner for each stream, so no decoder state carries over from an earlier one.
    FrameScanner scanner;
    std::vector<Package> packages;
    for (size_t i = 0; i < stream.size(); ++i) {
        if (auto package = scanner.take(stream[i], i))
            packages.push_back(std::move(*package));
    }
    return packages;
}
