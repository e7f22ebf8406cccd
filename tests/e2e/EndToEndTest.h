#pragma once

#include "DevSimProcess.h"
#include "ProgramUnderTest.h"
#include "QuoteSimProcess.h"
#include "XvfbSession.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// One private X server, the quote simulator, the device simulator and the real program, all
// started per test and all ended with it. Tests look only at the program's two edges: the
// requests the quote simulator logged and the packages the device recorded.
class EndToEndTest : public ::testing::Test {
protected:
    // Pinned answers: the same figures on every request.
    static constexpr const char* kBaotou = "sh600010=包钢股份,2.180,2.170"; // -0.45
    static constexpr const char* kPingAn = "sz000001=平安银行,10.25,10.38"; // 1.26
    static constexpr const char* kPudong = "sh600000=浦发银行,7.350,7.420"; // 0.95

    void SetUp() override;
    void TearDown() override;

    // Starts the simulators with these arguments and then the program. com3Path overrides
    // the device behind "COM3" (default: the device simulator's pseudo-terminal).
    void startAll(const QStringList& quoteArgs, const QStringList& deviceArgs,
                  const QString& com3Path = {});

    // Adds a stock with real input and waits until its request has reached the service.
    void addStock(const QString& code, int exchange);

    // Waits for a window of the program besides the main window and returns it (0: none came).
    qulonglong waitForOtherWindow(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until that window has gone.
    bool waitUntilGone(qulonglong window,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

    QTemporaryDir folder;
    XvfbSession xServer;
    QuoteSimProcess quotes;
    DevSimProcess device{folder.path()};
    ProgramUnderTest program{xServer, folder.path()};
};

// Readable failure messages for Qt values.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
