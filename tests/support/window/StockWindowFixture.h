#pragma once

#include "PinnedStock.h"
#include "QuoteSimProcess.h"
#include "ScriptedDevice.h"
#include "WindowFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// The real window against the quote simulator, which pins the three stocks, with "COM3" behind
// a symbolic link that a test can point at a new pseudo-terminal, so a device can go away and
// come back under the same name. Until a device is plugged in, "COM3" names nothing.
class StockWindowFixture : public WindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator with the pinned stocks and these options, then the window.
    void startWindow(const QStringList& simulatorArgs = {});
    // Starts the simulator with these options alone and points the window's quote service at it;
    // the window is the test's to create.
    void startService(const QStringList& simulatorArgs);
    // A new device behind "COM3"; the old one, if any, goes away first.
    ScriptedDevice& plugInDevice();
    // The device goes away: its end of the line closes, which hangs the line up, and "COM3"
    // names nothing any more (as the node of an unplugged adapter goes).
    void pullOutDevice();

    // Types the code, picks the exchange and presses "Add" with the mouse.
    void addStock(const PinnedStock& stock);
    void addStock(const QString& code, int exchange);
    // The text messages the device received, in order.
    std::vector<QByteArray> deviceTexts() const;
    // Requests the simulator logged for the key, from the first one on.
    int requestsFor(const QString& key, int first = 0) const;

    QuoteSimProcess sim;
    std::unique_ptr<ScriptedDevice> device;
    QTemporaryDir portDir;
    QString portLink; // the value of TICKERLUM_COM3
};
