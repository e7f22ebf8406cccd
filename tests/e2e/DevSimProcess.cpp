/*
 * Runs the device simulator as a child process, sends its standard output and standard error into
 * one file in the test's folder, and reads back the packages it records as JSON lines. start first
 * clears the previous record, then launches the simulator with --record and polls the output file
 * until a line with the TICKERLUM_COM3= prefix yields the device path. packages and
 * waitForPackages reread the record file on every call, so they see whatever the simulator has
 * written so far.
 */
#include "DevSimProcess.h"

#include "BuildPaths.h"
#include "Polling.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A missing or unreadable file gives an empty array, so callers see no output and no packages
// instead of an error.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString DevSimProcess::recordPath() const {
    return folder_ + QStringLiteral("/devsim-record.jsonl");
}

QString DevSimProcess::outputPath() const {
    return folder_ + QStringLiteral("/devsim-output.txt");
}

bool DevSimProcess::start(const QStringList& extraArgs, QString* error) {
    // Clears a record left in the same folder, so packages() counts only this run's entries.
    QFile::remove(recordPath());
    process_.setOutputFiles(outputPath(), outputPath());
    if (!process_.start(binaryPath(QStringLiteral("tickerlum-devsim")),
                        QStringList{QStringLiteral("--record"), recordPath()} + extraArgs)) {
        *error = process_.errorString();
        return false;
    }
    const QByteArray prefix = "TICKERLUM_COM3=";
    const bool printed = pollUntil(
        [&] {
            // Scans the whole output on every poll; if several lines match, the last one wins.
            for (const QByteArray& line : output().split('\n'))
                if (line.startsWith(prefix))
                    devicePath_ = QString::fromUtf8(line.mid(prefix.size()).trimmed());
            // Also stops once the simulator has ended, so a crashed simulator fails at once
            // instead of after ten seconds.
            return !devicePath_.isEmpty() || !process_.isRunning();
        },
        std::chrono::seconds(10));
    // Stops the child before reporting, so it does not outlive the failed start.
    if (!printed || devicePath_.isEmpty()) {
        *error = QStringLiteral("tickerlum-devsim printed no device path: ") +
                 QString::fromUtf8(output());
        stop();
        return false;
    }
    return true;
}

QByteArray DevSimProcess::output() const {
    return readFile(outputPath());
}

QList<DevSimProcess::Package> DevSimProcess::packages() const {
    QList<Package> packages;
    // Only whole lines: the simulator may be writing the next one.
    for (const QByteArray& line : readFile(recordPath()).split('\n')) {
        if (!line.startsWith('{') || !line.endsWith('}'))
            continue;
        // Missing fields come out as 0 seconds, an empty kind and empty bytes.
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        packages.append(
            {entry.value(QStringLiteral("t")).toDouble(),
             entry.value(QStringLiteral("kind")).toString(),
             QByteArray::fromHex(entry.value(QStringLiteral("hex")).toString().toLatin1())});
    }
    return packages;
}

bool DevSimProcess::waitForPackages(int count, std::chrono::milliseconds timeout) const {
    // Rereads and parses the whole record file on every poll.
    return pollUntil([&] { return packages().size() >= count; }, timeout);
}
