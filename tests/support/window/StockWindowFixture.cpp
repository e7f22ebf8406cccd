/*
 * Points the window's "COM3" at a symbolic link in a temporary directory and its quote service at
 * the simulator's URL, both through environment variables. Plugging in a device re-points the link
 * at a fresh pseudo-terminal. Pulling it out destroys the device and removes the link.
 */
#include "StockWindowFixture.h"

#include "LabelButton.h"
#include "LabeledEdit.h"
#include "RadioGroup.h"

#include <QFile>
#include <QJsonObject>

void StockWindowFixture::SetUp() {
    WindowFixture::SetUp();
    ASSERT_TRUE(portDir.isValid());
    portLink = portDir.filePath(QStringLiteral("com3"));
    // Set before any window is created, so the window finds "COM3" at the link.
    qputenv("TICKERLUM_COM3", portLink.toUtf8());
    // The serial component's texts in English, whatever the machine's locale.
    qputenv("LC_ALL", "en_US.UTF-8");
}

void StockWindowFixture::TearDown() {
    // The window is destroyed before the device, so the device's master is still open while the
    // window goes away.
    WindowFixture::TearDown();
    device.reset();
    qunsetenv("TICKERLUM_COM3");
    qunsetenv("TICKERLUM_QUOTE_BASE");
    qunsetenv("LC_ALL");
}

void StockWindowFixture::startWindow(const QStringList& simulatorArgs) {
    // The pinned stocks' options come first and the test's own options follow them.
    ASSERT_NO_FATAL_FAILURE(startService(pinnedQuoteOptions() + simulatorArgs));
    createWindow();
}

void StockWindowFixture::startService(const QStringList& simulatorArgs) {
    ASSERT_TRUE(sim.start(simulatorArgs)) << sim.errorString().toStdString();
    qputenv("TICKERLUM_QUOTE_BASE", sim.baseUrl().toEncoded());
}

ScriptedDevice& StockWindowFixture::plugInDevice() {
    pullOutDevice();
    device = std::make_unique<ScriptedDevice>();
    // QFile::link does not replace an existing name, so any stale link is removed first.
    QFile::remove(portLink);
    EXPECT_TRUE(QFile::link(QString::fromStdString(device->ptyPath()), portLink));
    return *device;
}

void StockWindowFixture::pullOutDevice() {
    device.reset();
    // The pseudo-terminal's number is free now and may go to anyone's next one.
    QFile::remove(portLink);
}

void StockWindowFixture::addStock(const PinnedStock& stock) {
    addStock(QString::fromUtf8(stock.code), stock.exchange);
}

void StockWindowFixture::addStock(const QString& code, int exchange) {
    form->LE1->setText(code);
    form->RG1->setItemIndex(exchange);
    click(form->Label1);
}

std::vector<QByteArray> StockWindowFixture::deviceTexts() const {
    return device ? device->texts() : std::vector<QByteArray>();
}

int StockWindowFixture::requestsFor(const QString& key, int first) const {
    const QList<QJsonObject> log = sim.requestLog();
    int count = 0;
    // Counts only entries from index first on; a first past the log's end gives 0.
    for (qsizetype i = first; i < log.size(); ++i)
        count += log[i][QStringLiteral("key")].toString() == key ? 1 : 0;
    return count;
}
