#pragma once

#include "MessageBox.h"
#include "main.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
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
        // Every box is answered from inside its own modal loop, as a user's click would.
        setMessageBoxHook([this](const ShownMessageBox& shown) {
            boxes.push_back({shown.title, shown.text, shown.icon});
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

    std::vector<Box> boxes;
    std::unique_ptr<TForm2> form;
};
