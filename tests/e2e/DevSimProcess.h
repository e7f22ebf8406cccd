#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

// build/tickerlum-devsim on a pseudo-terminal of its own, recording every package it receives.
class DevSimProcess {
public:
    // One received package as the device recorded it.
    struct Package {
        double seconds = 0; // since the simulator started
        QString kind;       // text, top, bottom, other, empty
        QByteArray bytes;
    };

    // folder: where its record and output go (one folder per test).
    explicit DevSimProcess(QString folder) : folder_(std::move(folder)) {}

    // Starts it with --record and extraArgs (e.g. {"--no-ack"}) and waits up to ten seconds for
    // the device path it prints.
    bool start(const QStringList& extraArgs, QString* error);
    void stop() { process_.stop(); }

    // The pseudo-terminal's path, the value for TICKERLUM_COM3.
    QString devicePath() const { return devicePath_; }

    // Every package recorded so far, oldest first.
    QList<Package> packages() const;
    // Waits until at least count packages are recorded; false after the timeout.
    bool waitForPackages(int count, std::chrono::milliseconds timeout) const;
    // What it printed, for failure reports.
    QByteArray output() const;

private:
    QString recordPath() const;
    QString outputPath() const;

    QString folder_;
    ChildProcess process_{QStringLiteral("tickerlum-devsim")};
    QString devicePath_;
};
