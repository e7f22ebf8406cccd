#pragma once

#include <QByteArray>
#include <chrono>

// How the unattended start keeps at it. A stock that cannot be added yet and a port that cannot
// be opened at start are tried again every 30 s: often enough that the display is up soon after
// a slow network or device, rarely enough that an hour of a failing network costs 120 requests a
// stock. A device that went away is looked for every 5 s (a look is one stat of its path), so
// the display is back at about the next rotation tick after it is plugged in again.
inline constexpr std::chrono::seconds kStartRetryInterval{30};
inline constexpr std::chrono::seconds kDeviceLookInterval{5};

struct UnattendedIntervals {
    std::chrono::milliseconds retry = kStartRetryInterval;
    std::chrono::milliseconds look = kDeviceLookInterval;
};

// An interval for the log: "30 s", or "500 ms" for the short ones of the tests.
inline QByteArray intervalText(std::chrono::milliseconds interval) {
    if (interval.count() % 1000 == 0)
        return QByteArray::number(qint64(interval.count() / 1000)) + " s";
    return QByteArray::number(qint64(interval.count())) + " ms";
}
