#pragma once

#include "MessageBox.h"
#include "main.h"

#include <QMessageBox>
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

    std::vector<Box> boxes;
    std::function<void(const ShownMessageBox&)> nextBox;
    std::unique_ptr<TForm2> form;
};
