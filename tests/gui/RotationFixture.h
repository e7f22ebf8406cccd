#pragma once

// The window with the three pinned stocks added and its port open on the device simulator's
// core at the far end of a pseudo-terminal: what the rotation's tests start from.

#include "LabelButton.h"
#include "StockWindowFixture.h"

#include <QJsonObject>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

class RotationFixture : public StockWindowFixture {
protected:
    void start(QStringList simulatorArgs = {}, int rows = 3) {
        ASSERT_NO_FATAL_FAILURE(startWindow(simulatorArgs));
        plugInDevice();
        for (int i = 0; i < rows; ++i)
            addStock(kStocks[i]);
        form->Button1Click(form->Button1);
        ASSERT_TRUE(form->ZvCommDevice1.fGetActive());
        requestsBefore = sim.requestCount();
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
    // Stock keys of the refreshes, in order.
    QStringList refreshedKeys() const {
        QStringList keys;
        const QList<QJsonObject> log = sim.requestLog();
        for (qsizetype i = requestsBefore; i < log.size(); ++i)
            keys << log[i]["key"].toString();
        return keys;
    }
    // Refreshes of one stock key since start() ended.
    int refreshesOf(const QString& key) const { return int(refreshedKeys().count(key)); }

    int requestsBefore = 0;
};
