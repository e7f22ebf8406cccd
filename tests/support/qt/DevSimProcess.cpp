/*
 * Runs tickerlum-devsim from the build folder with a record file, learns the device path from a
 * "Device: " line on its standard output, and reads back what it recorded as packages. Everything
 * is exchanged through files in a temporary folder owned here: the output and error files the
 * child writes and the JSON-lines record. Each call reads these again from the start.
 */
#include "DevSimProcess.h"

#include "BuildPaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The lines of text that are whole: the program may be writing the next one.
QList<QByteArray> wholeLines(const QByteArray& text) {
    // Example: "a\nb" splits into "a" and "b", and "b" is dropped as perhaps unfinished; "a\n"
    // gives "a" and an empty tail, and only the tail goes.
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    return lines;
}

} // namespace

DevSimProcess::DevSimProcess()
    : ownFolder_(std::make_unique<QTemporaryDir>()), folder_(ownFolder_->path()) {}

QString DevSimProcess::recordPath() const {
    return folder_ + QStringLiteral("/devsim-record.jsonl");
}

QString DevSimProcess::outputPath() const {
    return folder_ + QStringLiteral("/devsim-output.txt");
}

QString DevSimProcess::errorsPath() const {
    return folder_ + QStringLiteral("/devsim-errors.txt");
}

bool DevSimProcess::start(const QStringList& extraArgs, QString* error) {
    devicePath_.clear();
    // The previous record is removed, so packages() sees only this run's.
    QFile::remove(recordPath());
    // Apart, so that the lines on its standard output are all its own.
    process_.setOutputFiles(outputPath(), errorsPath());
    if (!process_.start(binaryPath(QStringLiteral("tickerlum-devsim")),
                        QStringList{QStringLiteral("--record"), recordPath()} + extraArgs)) {
        *error = process_.errorString();
        return false;
    }
    if (waitForDevicePath().isEmpty()) {
        *error = QStringLiteral("tickerlum-devsim printed no device path: ") +
                 QString::fromUtf8(output());
        stop();
        return false;
    }
    return true;
}

QString DevSimProcess::waitForDevicePath() {
    const QString prefix = QStringLiteral("Device: ");
    const auto printed = [&] {
        for (const QString& line : lines())
            if (line.startsWith(prefix))
                devicePath_ = line.mid(prefix.size());
        return !devicePath_.isEmpty();
    };
    // It may print the line and end at once: what it printed counts all the same.
    if (!QTest::qWaitFor([&] { return printed() || !process_.isRunning(); }, 10000))
        return {};
    // One more read after the wait catches a line written just before the child ended.
    printed();
    return devicePath_;
}

QStringList DevSimProcess::lines() const {
    QStringList lines;
    for (const QByteArray& line : wholeLines(readOutputFile(outputPath())))
        lines << QString::fromUtf8(line.trimmed());
    return lines;
}

QByteArray DevSimProcess::output() const {
    return readOutputFile(outputPath()) + readOutputFile(errorsPath());
}

QList<DevSimProcess::Package> DevSimProcess::packages() const {
    QList<Package> packages;
    for (const QByteArray& line : wholeLines(readOutputFile(recordPath()))) {
        // Lines not shaped like an object are skipped; a missing field reads as 0, an empty string
        // or empty bytes.
        if (!line.startsWith('{') || !line.endsWith('}'))
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        packages.append(
            {entry.value(QStringLiteral("t")).toDouble(),
             entry.value(QStringLiteral("kind")).toString(),
             QByteArray::fromHex(entry.value(QStringLiteral("hex")).toString().toLatin1())});
    }
    return packages;
}

bool DevSimProcess::waitForPackages(int count, std::chrono::milliseconds timeout) const {
    return QTest::qWaitFor([&] { return packages().size() >= count; }, int(timeout.count()));
}
