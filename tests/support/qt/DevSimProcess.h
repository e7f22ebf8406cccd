#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

// Runs build/tickerlum-devsim as a child process, its record and what it prints going to files
// in a folder of the test's. Stops it in the destructor. GUI-thread object.
class DevSimProcess {
public:
    // One received package as the device recorded it.
    struct Package {
        double seconds = 0; // since the simulator started
        QString kind;       // text, top, bottom, other, empty
        QByteArray bytes;
    };

    // Its record and output in a temporary folder of its own.
    DevSimProcess();
    // folder: where its record and output go (one folder per test).
    explicit DevSimProcess(QString folder) : folder_(std::move(folder)) {}

    // Starts it with --record and extraArgs (e.g. {"--no-ack"}), on a pseudo-terminal of its
    // own unless they name a --port, and waits up to ten seconds for the device path it prints.
    bool start(const QStringList& extraArgs, QString* error);
    void stop() { process_.stop(); }
    // A signal to the simulator; then its exit code once it has ended by itself (-1: still
    // running after the timeout, or ended by a signal).
    void signal(int signalNumber) const { process_.signal(signalNumber); }
    int waitForExit(int timeoutMs) { return process_.waitForExit(timeoutMs); }

    // The device's path, the value for TICKERLUM_COM3 (or the --port it was given).
    QString devicePath() const { return devicePath_; }
    QString recordPath() const;

    // Every package recorded so far, oldest first.
    QList<Package> packages() const;
    // Waits until at least count packages are recorded; false after the timeout.
    bool waitForPackages(int count, std::chrono::milliseconds timeout) const;
    // The whole lines of its standard output so far, without their line ends.
    QStringList lines() const;
    // Everything it printed, standard output then standard error, for failure reports.
    QByteArray output() const;

private:
    // The path of its first line, "Device: <path>"; empty when none came in ten seconds.
    QString waitForDevicePath();
    QString outputPath() const;
    QString errorsPath() const;

    std::unique_ptr<QTemporaryDir> ownFolder_; // outlives the process, which writes into it
    QString folder_;
    ChildProcess process_{QStringLiteral("tickerlum-devsim")};
    QString devicePath_;
};
