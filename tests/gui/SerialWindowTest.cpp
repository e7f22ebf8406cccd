// The window's serial side with the real serial component on a pseudo-terminal and the device
// simulator's core at the far end: "COM", "打开", the display sequence and the receive log.

#include "CommSettingsDialog.h"
#include "LabelButton.h"
#include "ScriptedDevice.h"
#include "SettingsDialogWatch.h"
#include "StockWindowFixture.h"
#include "TickCounter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QByteArray kRotationText = "13#Prev: 10.25#Open: 10.38#PCT : 1.26 %#";

std::vector<uint8_t> bandOf(const std::array<uint8_t, 100>& band, int32_t length) {
    return {band.begin(), band.begin() + length};
}

class SerialWindowTest : public StockWindowFixture {
protected:
    void SetUp() override {
        StockWindowFixture::SetUp();
        plugInDevice();
        createWindow();
    }

    // Waits until the stepper has ticked a few times more.
    void letTheStepperTick(int ticks = 3) {
        const TickCounter seen(form->Timer2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.count() >= ticks; }, 5000));
    }
};

TEST_F(SerialWindowTest, ComOpensThePortAndPutsTheNameOnTheDevice) {
    // Answers are held back and released by hand, so the order does not hang on timing.
    device->holdAnswers(true);
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        const size_t first = device->packages().size();
        click(form->Label5);
        EXPECT_TRUE(form->ZvCommDevice1.fGetActive());
        EXPECT_EQ(label5Colour(), QColor(255, 0, 0));
        EXPECT_TRUE(boxes.empty());

        // Both bands at once. Then the sequence: no text message has been composed yet, so its
        // text step sends nothing, and the bands follow, each after an answer.
        ASSERT_TRUE(device->waitForPackages(first + 2));
        letTheStepperTick();
        device->release();
        ASSERT_TRUE(device->waitForPackages(first + 3));
        device->release();
        ASSERT_TRUE(device->waitForPackages(first + 4));
        ASSERT_TRUE(waitForSequenceEnd());

        const auto top = bandOf(topBand, topBandLength);
        const auto bottom = bandOf(bottomBand, bottomBandLength);
        const auto payloads = device->payloads();
        EXPECT_EQ(std::vector(payloads.begin() + first, payloads.end()),
                  std::vector<std::vector<uint8_t>>({top, bottom, top, bottom}));
        EXPECT_EQ(device->packages()[first].kind, PackageKind::Top);
        EXPECT_EQ(device->packages()[first + 1].kind, PackageKind::Bottom);
    }
    // The device now shows "Tickerlum": some of its pixels are lit.
    bool lit = false;
    for (int x = 0; x < 84; ++x)
        for (int y = 0; y < 16; ++y)
            lit = lit || device->core().display().pixel(x, y);
    EXPECT_TRUE(lit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Memo1->toPlainText().count("06") >= 6; }, 3000));
}

TEST_F(SerialWindowTest, TheSequenceSendsOneMessagePerAnswer) {
    form->Button1Click(form->Button1);
    ASSERT_TRUE(form->ZvCommDevice1.fGetActive());
    EXPECT_EQ(form->Button1->text(), "关闭串口");
    EXPECT_EQ(label5Colour(), QColor(166, 202, 240)); // "打开" leaves "COM" alone
    EXPECT_EQ(device->packages().size(), 0u);         // and shows nothing

    device->holdAnswers(true);
    textMessage = kRotationText;
    form->Label3Click(form->Label3);

    const std::vector<uint8_t> expectedText = {
        0x31, 0x33, 0x23, 0x50, 0x72, 0x65, 0x76, 0x3A, 0x20, 0x31, 0x30, 0x2E, 0x32, 0x35,
        0x23, 0x4F, 0x70, 0x65, 0x6E, 0x3A, 0x20, 0x31, 0x30, 0x2E, 0x33, 0x38, 0x23, 0x50,
        0x43, 0x54, 0x20, 0x3A, 0x20, 0x31, 0x2E, 0x32, 0x36, 0x20, 0x25, 0x23};
    const std::vector<std::vector<uint8_t>> expected = {
        expectedText, bandOf(topBand, topBandLength), bandOf(bottomBand, bottomBandLength)};

    for (size_t step = 0; step < expected.size(); ++step) {
        ASSERT_TRUE(device->waitForPackages(step + 1)) << step;
        EXPECT_EQ(device->packages()[step].bytes, expected[step]) << step;
        if (step + 1 < expected.size()) {
            // Without an answer the stepper keeps waiting.
            letTheStepperTick();
            EXPECT_EQ(device->packages().size(), step + 1);
            device->release();
        }
    }
    // The stepper stops at the tick after the third message, without waiting for its answer.
    ASSERT_TRUE(waitForSequenceEnd());
    EXPECT_EQ(sendStep, 0);
    EXPECT_FALSE(ackReceived);
    EXPECT_EQ(device->packages().size(), 3u);
    EXPECT_EQ(device->core().display().price(), "10.38");
}

TEST_F(SerialWindowTest, SendWritesBothBandsBackToBack) {
    form->Button1Click(form->Button1);
    textMessage = kRotationText;
    form->Label3Click(form->Label3);
    ASSERT_TRUE(waitForSequenceEnd());
    const size_t before = device->packages().size();

    form->Button2Click(form->Button2);
    ASSERT_TRUE(device->waitForPackages(before + 2));
    EXPECT_EQ(device->packages()[before].bytes, bandOf(topBand, topBandLength));
    EXPECT_EQ(device->packages()[before + 1].bytes, bandOf(bottomBand, bottomBandLength));
    EXPECT_FALSE(form->Timer2->isActive()); // outside the sequence
}

TEST_F(SerialWindowTest, ReceivedPackagesAreLoggedWhole) {
    form->Button1Click(form->Button1);
    std::vector<uint8_t> answer(4096);
    for (size_t i = 0; i < answer.size(); ++i)
        answer[i] = static_cast<uint8_t>(i);
    device->sendPackage(answer);
    device->sendPackage(std::vector<uint8_t>{0x06, 0x4F, 0xA0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Memo1->blockCount() >= 2; }, 5000));

    const QStringList lines = form->Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 4096 * 3 - 1);
    EXPECT_TRUE(lines[0].startsWith("00 01 02 03"));
    EXPECT_TRUE(lines[0].endsWith("FD FE FF"));
    EXPECT_EQ(lines[1], "06 4F A0");
}

// No device is plugged in: "COM3" names nothing.
class MissingPortTest : public StockWindowFixture {
protected:
    void TearDown() override {
        StockWindowFixture::TearDown();
        qunsetenv("TICKERLUM_COM9");
    }
};

TEST_F(MissingPortTest, ComShowsTheComponentsErrorThenTheDialog) {
    struct Case {
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "ZvCommDevice1: Serial port: \"COM3\" - Cannot open COM port"},
        {"zh_CN.UTF-8", "ZvCommDevice1: 串行口:“COM3”- 不能打开串行口"},
        {"zh_TW.UTF-8", "ZvCommDevice1: 序列埠:『COM3』- 不能打開序列埠"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        qputenv("LC_ALL", c.locale);
        boxes.clear();
        createWindow();
        bool dialogShown = false;
        whenSettingsDialogOpens([&](CommSettingsDialog* dialog) {
            dialogShown = true;
            // The box came first; the dialog follows it.
            EXPECT_EQ(boxes.size(), 1u);
            dialog->reject();
        });
        form->Label5Click(form->Label5);
        EXPECT_TRUE(dialogShown);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Tickerlum");
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.text));
        EXPECT_FALSE(form->ZvCommDevice1.fGetActive());
        EXPECT_EQ(form->Label5->palette().color(QPalette::Window), QColor(166, 202, 240));
        EXPECT_FALSE(form->Timer2->isActive()); // nothing was shown or sent
        form.reset();
    }
}

TEST_F(MissingPortTest, AutoStillWarnsAfterACancelledDialog) {
    createWindow();
    whenSettingsDialogOpens([](CommSettingsDialog* dialog) { dialog->reject(); });
    form->Label5Click(form->Label5);
    boxes.clear();
    form->Label7Click(form->Label7);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "请先设置并连接串口!");
    EXPECT_FALSE(form->Timer3->isActive()); // the list is empty
}

TEST_F(MissingPortTest, OpenButtonGivesUpOrOpensAnotherPort) {
    createWindow();
    // Given up in the dialog: one message, and the caption says the port is to be opened.
    whenSettingsDialogOpens([](CommSettingsDialog* dialog) { dialog->reject(); });
    form->Button1Click(form->Button1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "请确认串口是否有效");
    EXPECT_EQ(form->Button1->text(), "打开串口");

    // OK with a port that exists opens it; "COM" keeps its colour and nothing is sent.
    ScriptedDevice com9;
    qputenv("TICKERLUM_COM9", QByteArray::fromStdString(com9.ptyPath()));
    boxes.clear();
    whenSettingsDialogOpens([&](CommSettingsDialog* dialog) {
        ASSERT_TRUE(dialog->selectPort("COM9"));
        dialog->buttons()->button(QDialogButtonBox::Ok)->click();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog did not open COM9";
            dialog->reject();
        }
    });
    form->Button1Click(form->Button1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(form->ZvCommDevice1.fGetActive());
    EXPECT_EQ(form->Button1->text(), "关闭串口");
    EXPECT_EQ(form->Label5->palette().color(QPalette::Window), QColor(166, 202, 240));
    EXPECT_FALSE(form->Timer2->isActive());

    // Pressed again while open: the caption is set again and the port stays open.
    form->Button1Click(form->Button1);
    EXPECT_EQ(form->Button1->text(), "关闭串口");
    EXPECT_TRUE(form->ZvCommDevice1.fGetActive());
    EXPECT_EQ(com9.packages().size(), 0u);
}

} // namespace
