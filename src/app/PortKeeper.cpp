#include "PortKeeper.h"

#include "CommPortName.h"
#include "EComm32Error.h"
#include "LogCategories.h"
#include "TZvCommDevice.h"

#include <QFileInfo>
#include <utility>

PortKeeper::PortKeeper(TZvCommDevice& device, std::function<void()> greet,
                       UnattendedIntervals intervals, QObject* parent)
    : QObject(parent), device_(device), greet_(std::move(greet)), intervals_(intervals) {
    connect(&device_, &TZvCommDevice::portLost, this, &PortKeeper::onPortLost);
    connect(&timer_, &QTimer::timeout, this, &PortKeeper::onTimer);
}

void PortKeeper::start() {
    if (openPort()) {
        timer_.stop();
        greet_();
        return;
    }
    qCWarning(lcSerial, "%s was not opened at start; trying again every %s",
              qPrintable(device_.PortName()), intervalText(intervals_.retry).constData());
    greetWhenOpen_ = true;
    missingInterval_ = intervals_.retry;
    keepTrying(intervals_.retry);
}

void PortKeeper::onPortLost() {
    qCWarning(lcSerial, "%s: looking for its device every %s to open it again",
              qPrintable(device_.PortName()), intervalText(intervals_.look).constData());
    missingInterval_ = intervals_.look;
    keepTrying(intervals_.look);
}

void PortKeeper::onTimer() {
    if (device_.fGetActive()) {
        // Opened from the window meanwhile, by a command that greeted the device itself.
        greetWhenOpen_ = false;
        timer_.stop();
        return;
    }
    if (!deviceThere()) {
        keepTrying(missingInterval_);
        return;
    }
    if (!openPort()) {
        keepTrying(intervals_.retry);
        return;
    }
    timer_.stop();
    // A port opened again after a loss is reported by the window's port-loss reporter.
    if (std::exchange(greetWhenOpen_, false)) {
        qCInfo(lcSerial, "%s opened", qPrintable(device_.PortName()));
        greet_();
    }
}

bool PortKeeper::deviceThere() const {
    const std::optional<std::string> path = commPortDevicePath(device_.PortName().toStdString());
    // exists() follows a symbolic link: a by-id link whose device has gone is not there.
    return path && QFileInfo::exists(QString::fromStdString(*path));
}

bool PortKeeper::openPort() {
    try {
        device_.fSetActive(true);
    } catch (const EComm32Error&) {
        // The engine has logged the device and the system's reason.
    }
    return device_.fGetActive();
}

void PortKeeper::keepTrying(std::chrono::milliseconds interval) {
    // A running period of the same length runs on.
    if (timer_.isActive() && timer_.intervalAsDuration() == interval)
        return;
    timer_.start(interval);
}
