#pragma once

#include "QuoteSimProcess.h"
#include "ScriptedDevice.h"
#include "TickCounter.h"
#include "WindowFixture.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A stock whose answers the quote simulator pins, so that every row and every text message the
// device receives can be told apart from the others.
struct PinnedStock {
    const char* code;
    int exchange; // 0 沪市, 1 深市
    const char* key;
    const char* name;
    const char* previous;
    const char* current;
    const char* change; // what the pinned figures give

    QString quoteOption() const; // KEY=NAME,PREVIOUS,CURRENT for --quote
    // The row's six cells as "Add" leaves them and as a refresh leaves them.
    QStringList addedRow(int id) const;
    QStringList refreshedRow(int id) const;
    // The rotation's text message of the row in either state.
    QByteArray addedText() const;
    QByteArray refreshedText() const;
};

// 包钢股份, 浦发银行 and 平安银行, with distinct figures.
extern const PinnedStock kStocks[3];

// The real window against the quote simulator, with "COM3" behind a symbolic link that a test
// can point at a new pseudo-terminal, so a device can go away and come back under the same name.
class ReliabilityFixture : public WindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator with the pinned stocks and these options, then the window.
    void startWindow(const QStringList& simulatorArgs = {});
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
