/*
 * Shared plumbing for the end-to-end fixture. SetUp needs the temporary folder and the X server.
 * startAll starts the quote simulator, then the device simulator, then the program, because the
 * program needs both the quote base URL and the device path.
 */
#include "EndToEndTest.h"

#include "Polling.h"

#include <iostream>
#include <ostream>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Prints bytes as uppercase hex pairs, e.g. {0x1b, 0x40} as "1B 40".
void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << bytes.toHex(' ').toUpper().toStdString();
}

void EndToEndTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    QString error;
    ASSERT_TRUE(xServer.start(&error)) << error.toStdString();
}

void EndToEndTest::TearDown() {
    // A passing test prints nothing; both children's output is dumped only on failure.
    if (!HasFailure())
        return;
    std::cerr << "--- tickerlum output:\n"
              << program.output().toStdString() << "--- tickerlum-devsim output:\n"
              << device.output().toStdString();
}

void EndToEndTest::startAll(const QStringList& quoteArgs, const QStringList& deviceArgs,
                            const QString& com3Path) {
    ASSERT_TRUE(quotes.start(quoteArgs)) << quotes.errorString().toStdString();
    QString error;
    ASSERT_TRUE(device.start(deviceArgs, &error)) << error.toStdString();
    ASSERT_TRUE(program.start(quotes.baseUrl(), com3Path.isEmpty() ? device.devicePath() : com3Path,
                              &error))
        << error.toStdString();
}

void EndToEndTest::addStock(const QString& code, int exchange) {
    // Counts requests from before the input, so only a new request satisfies the wait.
    const int before = quotes.requestCount();
    program.addStock(code, exchange);
    ASSERT_TRUE(quotes.waitForRequests(before + 1, std::chrono::seconds(10)))
        << "no request for " << code.toStdString();
}

qulonglong EndToEndTest::waitForOtherWindow(std::chrono::milliseconds timeout) {
    qulonglong window = 0;
    pollUntil(
        [&] {
            const QList<qulonglong> others = program.otherWindows();
            // Takes the first other window. 0 means none, and it is also what a timeout returns.
            window = others.isEmpty() ? 0 : others.first();
            return window != 0;
        },
        timeout);
    return window;
}

bool EndToEndTest::waitUntilGone(qulonglong window, std::chrono::milliseconds timeout) {
    // Also true if the window was never among them.
    return pollUntil([&] { return !program.otherWindows().contains(window); }, timeout);
}
