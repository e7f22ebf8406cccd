#pragma once

#include "MessageBox.h"
#include "main.h"

#include <QColor>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

// A shown main window on the offscreen platform, with every message box recorded and answered.
// Subclasses set up the environment (quote service, ports) before createWindow().
class WindowFixture : public ::testing::Test {
protected:
    struct Box {
        QString title, text;
        MessageIcon icon;
    };

    void SetUp() override {
        resetSharedState();
        // Every box is answered from inside its own modal loop, as a user's click would, unless
        // the test takes the next box itself.
        setMessageBoxHook([this](const ShownMessageBox& shown) {
            boxes.push_back({shown.title, shown.text, shown.icon});
            if (auto handler = std::exchange(nextBox, nullptr))
                handler(shown);
            else
                shown.box->accept();
        });
    }
    void TearDown() override {
        Form2 = nullptr;
        form.reset();
        setMessageBoxHook({});
    }

    void createWindow() {
        form = std::make_unique<TForm2>();
        Form2 = form.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Each test starts as the program does, whatever the test before it left behind.
    static void resetSharedState() {
        nextRowId = 0;
        rotationCount = rotationIndex = 0;
        textMessage.clear();
        topBand = {};
        bottomBand = {};
        textBuffer = {};
        topBandLength = bottomBandLength = textLength = 0;
        sendStep = 0;
        ackReceived = false;
    }

    // Takes the next box: runs inside the box's own modal loop, with the box open, and leaves
    // answering it to the handler.
    void onNextBox(std::function<void(const ShownMessageBox&)> handler) {
        nextBox = std::move(handler);
    }

    // A click with the mouse on a control, at its centre: where a user aims, and where the
    // end-to-end tests click the running program's controls.
    static void click(QWidget* control, Qt::MouseButton button = Qt::LeftButton);
    // The six cells of a row of the stock list; none when there is no such row.
    QStringList row(int index) const;
    int rowCount() const;
    // "COM"'s face: red once it has opened the port.
    QColor label5Colour() const;
    // The display's sequence is over: its stepper, Timer2, has stopped.
    bool sequenceOver() const;
    bool waitForSequenceEnd(int timeoutMs = 5000);

    std::vector<Box> boxes;
    std::function<void(const ShownMessageBox&)> nextBox;
    std::unique_ptr<TForm2> form;
};
