#pragma once

// The window with three stocks added from the quote simulator and its port open on the device
// simulator's core at the far end of a pseudo-terminal: what the rotation's tests start from.

#include "LabelButton.h"
#include "LabeledEdit.h"
#include "QuoteSimProcess.h"
#include "RadioGroup.h"
#include "ScriptedDevice.h"
#include "WindowFixture.h"

#include <QJsonObject>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

struct Stock {
    const char* code;
    int exchange;
    const char* key;
};
inline const Stock kStocks[] = {
    {"600010", 0, "sh600010"}, {"600000", 0, "sh600000"}, {"000001", 1, "sz000001"}};
inline const QStringList kQuotes = {"--quote", "sh600010=包钢股份,2.180,2.170",
                                    "--quote", "sh600000=浦发银行,10.25,10.38",
                                    "--quote", "sz000001=平安银行,12.50,12.50"};

// The rotation's text message of each stock, before and after its first refresh.
inline const QByteArray kAdded[] = {"13#Prev: 2.180#Open: 2.170#PCT : -0.45%#",
                                    "13#Prev: 10.25#Open: 10.38#PCT : 1.26%#",
                                    "13#Prev: 12.50#Open: 12.50#PCT : 0%#"};
inline const QByteArray kRefreshed[] = {"13#Prev: 2.180#Open: 2.170#PCT : -0.45 %#",
                                        "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#",
                                        "13#Prev: 12.50#Open: 12.50#PCT : 0 %#"};

class RotationFixture : public WindowFixture {
protected:
    void start(QStringList simulatorArgs = {}, int rows = 3) {
        ASSERT_TRUE(sim.start(kQuotes + simulatorArgs)) << sim.errorString().toStdString();
        qputenv("TICKERLUM_QUOTE_BASE", sim.baseUrl().toEncoded());
        qputenv("TICKERLUM_COM3", QByteArray::fromStdString(device.ptyPath()));
        createWindow();
        for (int i = 0; i < rows; ++i)
            addStock(kStocks[i]);
        form->Button1Click(form->Button1);
        ASSERT_TRUE(form->ZvCommDevice1.fGetActive());
        requestsBefore = sim.requestCount();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        qunsetenv("TICKERLUM_COM3");
    }

    void addStock(const Stock& stock) {
        form->LE1->setText(stock.code);
        form->RG1->setItemIndex(stock.exchange);
        form->Label1Click(form->Label1);
    }
    // Ticks of the rotation come from the test, one after the other; the timer itself is kept
    // from ticking by a period no test waits for.
    void pressAuto() {
        form->Timer3->setInterval(3600 * 1000);
        click(form->Label7);
    }
    // One tick as the timer runs it, errors shown in the error box.
    void tick() {
        ASSERT_TRUE(waitForSequenceEnd());
        form->runGuarded([this] { form->Timer3Timer(form->Timer3); });
    }
    // A double click through the window, as the platform delivers it: press, release, and a
    // second press that arrives as a double click.
    void doubleClickList(QPoint inViewport) {
        const QPoint inWindow = form->ListView1->viewport()->mapTo(form.get(), inViewport);
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, inWindow);
    }
    // Text messages the device received, in order, once the last sequence is over.
    std::vector<QByteArray> shownTexts() {
        EXPECT_TRUE(waitForSequenceEnd());
        return deviceTexts();
    }
    // Text messages the device received so far, in order.
    std::vector<QByteArray> deviceTexts() const { return device.texts(); }
    // Stock keys of the refreshes, in order.
    QStringList refreshedKeys() const {
        QStringList keys;
        const QList<QJsonObject> log = sim.requestLog();
        for (qsizetype i = requestsBefore; i < log.size(); ++i)
            keys << log[i]["key"].toString();
        return keys;
    }
    // Requests for one stock key since start() ended.
    int requestsFor(const QString& key) const { return int(refreshedKeys().count(key)); }

    QuoteSimProcess sim;
    ScriptedDevice device;
    int requestsBefore = 0;
};
