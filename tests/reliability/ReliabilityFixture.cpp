/*
 * Builds the world the reliability tests run in: three pinned stocks, the rows and device texts
 * each should produce, and a fixture that starts the quote simulator, points the window at it and
 * puts a scripted device behind a link. The window learns both the link path and the simulator's
 * address only through environment variables, so SetUp and the simulator must come before
 * createWindow. plugInDevice and pullOutDevice only retarget the link. requestsFor counts from an
 * index taken before an action.
 */
#include "ReliabilityFixture.h"

#include "LabelButton.h"
#include "LabeledEdit.h"
#include "RadioGroup.h"

#include <QFile>

// The change is the percentage from previous to current, e.g. 平安银行: (9.00 - 8.00) / 8.00 = 12.5;
// distinct figures keep every row and text traceable to one stock.
const PinnedStock kStocks[3] = {
    {"600010", 0, "sh600010", "包钢股份", "2.180", "2.170", "-0.45"},
    {"600000", 0, "sh600000", "浦发银行", "10.25", "10.38", "1.26"},
    {"000001", 1, "sz000001", "平安银行", "8.00", "9.00", "12.5"},
};

QString PinnedStock::quoteOption() const {
    // E.g. 浦发银行 gives "sh600000=浦发银行,10.25,10.38".
    return QStringLiteral("%1=%2,%3,%4")
        .arg(QString::fromUtf8(key), QString::fromUtf8(name), QString::fromUtf8(previous),
             QString::fromUtf8(current));
}

QStringList PinnedStock::addedRow(int id) const {
    // E.g. addedRow(1) of 浦发银行 is {"1", "sh600000", "浦发银行", "10.38", "1.26%", "10.25"}.
    return {
        QString::number(id),        QString::fromUtf8(key),           QString::fromUtf8(name),
        QString::fromUtf8(current), QString::fromUtf8(change) + u'%', QString::fromUtf8(previous)};
}

QStringList PinnedStock::refreshedRow(int id) const {
    QStringList cells = addedRow(id);
    // Only the space before the percent sign differs from addedRow, so a test can tell which path
    // last wrote the row.
    cells[4] = QString::fromUtf8(change) + QStringLiteral(" %");
    return cells;
}

QByteArray PinnedStock::addedText() const {
    return QByteArray("13#Prev: ") + previous + "#Open: " + current + "#PCT : " + change + "%#";
}

QByteArray PinnedStock::refreshedText() const {
    return QByteArray("13#Prev: ") + previous + "#Open: " + current + "#PCT : " + change + " %#";
}

void ReliabilityFixture::SetUp() {
    WindowFixture::SetUp();
    // The link lives inside portDir, so without it there is no path to give the window.
    ASSERT_TRUE(portDir.isValid());
    portLink = portDir.filePath(QStringLiteral("com3"));
    // Set here and never changed, so every window created later finds its port under the same link
    // path.
    qputenv("TICKERLUM_COM3", portLink.toUtf8());
    // The serial component's texts in English, whatever the machine's locale.
    qputenv("LC_ALL", "en_US.UTF-8");
}

void ReliabilityFixture::TearDown() {
    WindowFixture::TearDown();
    device.reset();
    qunsetenv("TICKERLUM_COM3");
    qunsetenv("TICKERLUM_QUOTE_BASE");
    qunsetenv("LC_ALL");
}

void ReliabilityFixture::startWindow(const QStringList& simulatorArgs) {
    QStringList args;
    // Every stock is pinned in every test; a test's own options come after them.
    for (const PinnedStock& stock : kStocks)
        args << QStringLiteral("--quote") << stock.quoteOption();
    ASSERT_TRUE(sim.start(args + simulatorArgs)) << sim.errorString().toStdString();
    // Must precede createWindow, since the simulator's port is only known once it has started.
    qputenv("TICKERLUM_QUOTE_BASE", sim.baseUrl().toEncoded());
    createWindow();
}

ScriptedDevice& ReliabilityFixture::plugInDevice() {
    // The old pseudo-terminal closes and the link goes before the new one is made.
    pullOutDevice();
    device = std::make_unique<ScriptedDevice>();
    // QFile::link does not replace an existing file, so any leftover node under the name is
    // removed first.
    QFile::remove(portLink);
    EXPECT_TRUE(QFile::link(QString::fromStdString(device->ptyPath()), portLink));
    return *device;
}

void ReliabilityFixture::pullOutDevice() {
    device.reset();
    // The pseudo-terminal's number is free now and may go to anyone's next one.
    QFile::remove(portLink);
}

void ReliabilityFixture::addStock(const PinnedStock& stock) {
    addStock(QString::fromUtf8(stock.code), stock.exchange);
}

void ReliabilityFixture::addStock(const QString& code, int exchange) {
    form->LE1->setText(code);
    form->RG1->setItemIndex(exchange);
    click(form->Label1);
}

std::vector<QByteArray> ReliabilityFixture::deviceTexts() const {
    // Empty when no device is plugged in.
    return device ? device->texts() : std::vector<QByteArray>();
}

int ReliabilityFixture::requestsFor(const QString& key, int first) const {
    const QList<QJsonObject> log = sim.requestLog();
    int count = 0;
    // Entries before first are skipped, e.g. first = requestCount() taken before an action counts
    // only its requests.
    for (qsizetype i = first; i < log.size(); ++i)
        count += log[i][QStringLiteral("key")].toString() == key ? 1 : 0;
    return count;
}
