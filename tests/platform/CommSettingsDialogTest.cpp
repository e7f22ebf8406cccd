/*
 * Drives CommSettingsDialog against a TZvCommDevice whose port is one pseudo-terminal, with a
 * second pseudo-terminal reachable as COM9 through TICKERLUM_COM9. A message-box hook records each
 * box's title, text and icon and then accepts the box, so no test waits on a box. The tests cover
 * five things: the dialog starts from the device's settings; an invalid field is named and gets
 * the focus back; OK applies the settings and opens the port; a failed open restores the device;
 * and Cancel changes nothing. A last test shows that SettingsDialog returns whether the settings
 * were applied.
 */
#include "CommSettingsDialog.h"

#include "EComm32Error.h"
#include "MessageBox.h"
#include "PtyPair.h"
#include "TComm32.h"
#include "TZvCommDevice.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <termios.h>

namespace {

// Copy of a shown box's fields, kept after the box has gone.
struct Shown {
    QString title;
    QString text;
    MessageIcon icon;
};

// Clicks the real button, so the dialog's own handling of OK runs.
void clickOk(CommSettingsDialog& dialog) {
    QTest::mouseClick(dialog.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void clickCancel(CommSettingsDialog& dialog) {
    QTest::mouseClick(dialog.buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

// The component on one pseudo-terminal, a second one behind "COM9", message boxes caught.
class CommSettingsDialogTest : public ::testing::Test {
protected:
    // TICKERLUM_COM9 is set before any dialog is made, since the port list reads the environment;
    // each box is recorded and then accepted at once.
    void SetUp() override {
        ::setenv("TICKERLUM_COM9", other.slavePath().c_str(), 1);
        setMessageBoxHook([this](const ShownMessageBox& box) {
            shown.push_back({box.title, box.text, box.icon});
            box.box->accept();
        });
        device.setPortName(QString::fromStdString(pty.slavePath()));
        device.setPackageType(cptFrameHeadTail);
        device.fSetUsePackage(true);
    }

    void TearDown() override {
        // Clears the hook and the variable, so that neither reaches later tests.
        setMessageBoxHook(nullptr);
        ::unsetenv("TICKERLUM_COM9");
    }

    // Shows the dialog as the user would see it, with the focus in it.
    void show(CommSettingsDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        // Fails the test if the dialog never becomes active, since the focus checks need an active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    PtyPair pty;
    PtyPair other;
    TZvCommDevice device;
    std::vector<Shown> shown;
};

TEST_F(CommSettingsDialogTest, StartsWithTheCurrentSettings) {
    CommLineSettings line;
    line.baud = 19200;
    line.dataBits = 7;
    line.parity = Parity::Even;
    line.stopBits = StopBits::Two;
    line.flowControl = FlowControl::RtsCts;
    line.inQueueSize = 10000;
    line.outQueueSize = 12000;
    device.setLineSettings(line);
    device.setAutoAnswer(3);

    CommSettingsDialog dialog(device, nullptr, true);
    EXPECT_EQ(dialog.selectedPortName(), QString::fromStdString(pty.slavePath()));
    EXPECT_EQ(dialog.baudBox()->currentText(), "19200");
    EXPECT_EQ(dialog.parityBox()->currentIndex(), static_cast<int>(Parity::Even));
    EXPECT_EQ(dialog.dataBitsBox()->currentText(), "7");
    EXPECT_EQ(dialog.stopBitsBox()->currentText(), "2");
    EXPECT_EQ(dialog.flowControlBox()->currentIndex(), static_cast<int>(FlowControl::RtsCts));
    EXPECT_EQ(dialog.autoAnswerEdit()->text(), "3");
    EXPECT_EQ(dialog.inQueueEdit()->text(), "10000");
    EXPECT_EQ(dialog.outQueueEdit()->text(), "12000");
    EXPECT_TRUE(dialog.baudBox()->isEditable());
    // The baud box can be edited, beyond its 15 preset rates.
    EXPECT_EQ(dialog.baudBox()->count(), 15);
    EXPECT_EQ(dialog.windowTitle(), dialog.texts().caption);

    // "COM9" leads to a device, so it is offered with the device's path, and ports come in the
    // order of their numbers.
    const auto indexOf = [](const QList<PortChoice>& choices, const QString& name) {
        // Yields choices.size() when the name is absent, so a result below the size means the name
        // was found.
        return std::find_if(choices.begin(), choices.end(),
                            [&](const PortChoice& c) { return c.portName == name; }) -
               choices.begin();
    };
    const QList<PortChoice> ports = CommSettingsDialog::availablePorts();
    ASSERT_LT(indexOf(ports, "COM9"), ports.size());
    EXPECT_EQ(ports[indexOf(ports, "COM9")].label,
              QStringLiteral("COM9 — ") + QString::fromStdString(other.slavePath()));
    ::setenv("TICKERLUM_COM10", pty.slavePath().c_str(), 1);
    // TICKERLUM_COM10 exists only for this call. The ports are sorted by number, so COM9 comes
    // before COM10, whereas a text order would put "COM10" first.
    const QList<PortChoice> more = CommSettingsDialog::availablePorts();
    ::unsetenv("TICKERLUM_COM10");
    EXPECT_LT(indexOf(more, "COM9"), indexOf(more, "COM10"));
    EXPECT_LT(indexOf(more, "COM10"), more.size());
}

// Each row puts one bad value into a field: for example, a non-numeric or zero baud, 256 or -1 for
// auto-answer, 4095 for the in-queue, or an empty out-queue. OK must then show one warning naming
// that field, leave the dialog open with the field focused, and keep the port closed.
TEST_F(CommSettingsDialogTest, InvalidFieldIsNamedAndFocused) {
    CommSettingsDialog dialog(device, nullptr, true);
    show(dialog);
    const auto baudEdit = dialog.baudBox()->lineEdit();
    const struct {
        QLineEdit* edit;
        QWidget* field;
        QString text;
        QString caption;
    } rows[] = {
        {baudEdit, dialog.baudBox(), "fast", dialog.texts().baud},
        {baudEdit, dialog.baudBox(), "0", dialog.texts().baud},
        {dialog.autoAnswerEdit(), dialog.autoAnswerEdit(), "256", dialog.texts().autoAnswer},
        {dialog.autoAnswerEdit(), dialog.autoAnswerEdit(), "-1", dialog.texts().autoAnswer},
        {dialog.inQueueEdit(), dialog.inQueueEdit(), "4095", dialog.texts().inQueueSize},
        {dialog.outQueueEdit(), dialog.outQueueEdit(), "", dialog.texts().outQueueSize},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        const QString good = row.edit->text();
        row.edit->setText(row.text);
        // Moves the focus away first, so that hasFocus below proves the dialog put the focus back.
        dialog.buttons()->setFocus();
        shown.clear();
        clickOk(dialog);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(row.caption));
        EXPECT_EQ(shown[0].title, dialog.texts().caption);
        EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
        // Back in the dialog, as a window manager activates it when the box closes (the
        // offscreen platform has none), the field has the focus.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_TRUE(row.field->hasFocus());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(device.fGetActive());
        // Puts the good value back, so that the next row has only its own bad field.
        row.edit->setText(good);
    }
    // After all the refusals, the device still has the default line settings.
    EXPECT_EQ(device.lineSettings(), CommLineSettings{});
}

// Stop-bits index 2 becomes StopBits::Two and flow-control index 2 becomes XonXoff; the open line
// must show an output speed of 57600 and IXON set.
TEST_F(CommSettingsDialogTest, OkAppliesTheSettingsAndOpensThePort) {
    CommSettingsDialog dialog(device, nullptr, true);
    show(dialog);
    ASSERT_TRUE(dialog.selectPort("COM9"));
    dialog.baudBox()->setCurrentText("57600");
    dialog.stopBitsBox()->setCurrentIndex(2);
    dialog.flowControlBox()->setCurrentIndex(2);
    dialog.autoAnswerEdit()->setText("2");
    dialog.outQueueEdit()->setText("4096");
    clickOk(dialog);

    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(device.PortName(), "COM9");
    EXPECT_EQ(device.PortNo(), 9);
    EXPECT_EQ(device.Baud(), 57600u);
    EXPECT_EQ(device.lineSettings().stopBits, StopBits::Two);
    EXPECT_EQ(device.lineSettings().flowControl, FlowControl::XonXoff);
    EXPECT_EQ(device.OutQueueSize(), 4096u);
    EXPECT_EQ(device.AutoAnswer(), 2);
    EXPECT_TRUE(device.fGetActive());
    termios t{};
    // Reads the second pseudo-terminal, because COM9 resolves to it.
    ASSERT_EQ(::tcgetattr(other.slave(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B57600));
    EXPECT_NE(t.c_iflag & IXON, 0u);
}

// holder opens COM9's pseudo-terminal first, so the dialog's open fails with error code 4. For a
// device that was open before and for one that was closed, the port name, the baud, the in-queue
// size and the open state must all return to what they were.
TEST_F(CommSettingsDialogTest, FailedOpenPutsEverythingBackAndStaysOpen) {
    // The port chosen in the dialog is held by another program.
    TComm32 holder;
    holder.Open(other.slavePath(), {});
    for (const bool openBefore : {true, false}) {
        SCOPED_TRACE(openBefore);
        device.setBaud(br9600);
        device.fSetActive(openBefore);
        CommSettingsDialog dialog(device, nullptr, true);
        show(dialog);
        ASSERT_TRUE(dialog.selectPort("COM9"));
        dialog.baudBox()->setCurrentText("115200");
        dialog.inQueueEdit()->setText("20000");
        shown.clear();
        clickOk(dialog);

        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, dialog.texts().caption);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(EComm32Error(4, "COM9").what()));
        EXPECT_EQ(shown[0].icon, MessageIcon::Stop);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(device.PortName(), QString::fromStdString(pty.slavePath()));
        EXPECT_EQ(device.Baud(), 9600u);
        // 8192 is the size the device had before; the 20000 typed in the dialog is not kept.
        EXPECT_EQ(device.InQueueSize(), 8192u);
        EXPECT_EQ(device.fGetActive(), openBefore);
        // Closes this dialog before the next pass makes a new one.
        dialog.reject();
    }
}

TEST_F(CommSettingsDialogTest, CancelChangesNothing) {
    device.fSetActive(true);
    CommSettingsDialog dialog(device, nullptr, true);
    show(dialog);
    ASSERT_TRUE(dialog.selectPort("COM9"));
    dialog.baudBox()->setCurrentText("300");
    dialog.autoAnswerEdit()->setText("999"); // not even checked
    clickCancel(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(device.PortName(), QString::fromStdString(pty.slavePath()));
    EXPECT_EQ(device.lineSettings(), CommLineSettings{});
    EXPECT_TRUE(device.fGetActive());
}

// SettingsDialog blocks in a modal loop, so singleShot(0) queues the answer to run inside that
// loop, when activeModalWidget is the dialog. Escape rejects, giving false with the port still
// closed; choosing COM9 and clicking OK gives true with the port open.
TEST_F(CommSettingsDialogTest, SettingsDialogReturnsWhetherTheSettingsWereApplied) {
    const auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<CommSettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (ok) {
                ASSERT_TRUE(dialog->selectPort("COM9"));
                clickOk(*dialog);
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
    };
    answer(false);
    EXPECT_FALSE(SettingsDialog(device, nullptr, true));
    EXPECT_FALSE(device.fGetActive());
    answer(true);
    EXPECT_TRUE(SettingsDialog(device, nullptr, true));
    EXPECT_TRUE(device.fGetActive());
    EXPECT_EQ(device.PortName(), "COM9");
}

} // namespace
