/*
 * Lets the user edit a serial component's port, line settings, auto-answer count and queue sizes,
 * then applies them to the device. The constructor builds the controls and fills them from the
 * device. The parity, stop-bits and flow-control boxes store their enum value as the item index,
 * so the order of their items matters. OK runs applyAndClose, which checks each number, applies
 * everything on a closed port and reopens it, restoring the earlier settings when any step throws.
 */
#include "CommSettingsDialog.h"

#include "MessageBox.h"
#include "TZvCommDevice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <optional>

namespace {

// Same speeds and order as TBaudRate; a typed speed outside this list is still accepted up to
// kMaxSpeed.
constexpr unsigned long kSpeeds[] = {br110,   br300,   br600,    br1200,   br2400,
                                     br4800,  br9600,  br14400,  br19200,  br38400,
                                     br56000, br57600, br115200, br128000, br256000};
constexpr unsigned long kMaxSpeed = 4000000;
constexpr unsigned long kMaxQueueSize = 16 * 1024 * 1024;
constexpr int kMaxAutoAnswer = 255;

// The whole number in the text, if it lies within [min, max].
std::optional<unsigned long> numberIn(const QString& text, unsigned long min, unsigned long max) {
    bool ok = false;
    // Surrounding spaces are ignored; empty or non-numeric text leaves ok false and yields
    // nullopt.
    const unsigned long value = text.trimmed().toULong(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

// wasOpen_ records the port state when the dialog appears, and this later decides whether OK
// reopens the port.
CommSettingsDialog::CommSettingsDialog(TZvCommDevice& device, QWidget* owner, bool openAfterOk)
    : QDialog(owner), device_(device), openAfterOk_(openAfterOk), wasOpen_(device.fGetActive()),
      texts_(CommSettingsTexts::forLanguage(systemCommLanguage())) {
    setWindowTitle(texts_.caption);
    setModal(true);
    // The controls must exist before showSettings selects entries in them.
    buildControls();
    showSettings();
}

QList<PortChoice> CommSettingsDialog::availablePorts() {
    return portChoices(systemSerialPorts(), configuredPorts());
}

QString CommSettingsDialog::selectedPortName() const {
    return portBox_->currentData().toString();
}

bool CommSettingsDialog::selectPort(const QString& portName) {
    const int index = portBox_->findData(portName);
    if (index >= 0)
        portBox_->setCurrentIndex(index);
    return index >= 0;
}

void CommSettingsDialog::buildControls() {
    auto* form = new QFormLayout;
    const auto addBox = [&](const QString& caption, const QString& name) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        form->addRow(caption, box);
        return box;
    };
    const auto addEdit = [&](const QString& caption, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        form->addRow(caption, edit);
        return edit;
    };

    portBox_ = addBox(texts_.port, QStringLiteral("port"));
    // Wide enough for a device's description and stable path.
    portBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry shows its label but stores its port name as item data, which selectedPortName and
    // selectPort use.
    for (const PortChoice& choice : availablePorts())
        portBox_->addItem(choice.label, choice.portName);
    baudBox_ = addBox(texts_.baud, QStringLiteral("baud"));
    // Editable so any speed can be typed; NoInsert keeps typed values out of the list.
    baudBox_->setEditable(true);
    baudBox_->setInsertPolicy(QComboBox::NoInsert);
    for (const unsigned long speed : kSpeeds)
        baudBox_->addItem(QString::number(speed));
    parityBox_ = addBox(texts_.parity, QStringLiteral("parity"));
    // The item index is cast straight to Parity, so these names must follow the enum's order; the
    // same holds for stop bits and flow control below.
    parityBox_->addItems(texts_.parityNames);
    dataBitsBox_ = addBox(texts_.dataBits, QStringLiteral("dataBits"));
    // Data bits are read back from the item text, not from its index.
    dataBitsBox_->addItems(
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    stopBitsBox_ = addBox(texts_.stopBits, QStringLiteral("stopBits"));
    stopBitsBox_->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    flowControlBox_ = addBox(texts_.flowControl, QStringLiteral("flowControl"));
    flowControlBox_->addItems(texts_.flowControlNames);
    autoAnswerEdit_ = addEdit(texts_.autoAnswer, QStringLiteral("autoAnswer"));
    inQueueEdit_ = addEdit(texts_.inQueueSize, QStringLiteral("inQueueSize"));
    outQueueEdit_ = addEdit(texts_.outQueueSize, QStringLiteral("outQueueSize"));

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(texts_.ok);
    buttons_->button(QDialogButtonBox::Cancel)->setText(texts_.cancel);
    // OK does not close the dialog by itself; applyAndClose accepts only after the settings were
    // applied.
    connect(buttons_, &QDialogButtonBox::accepted, this, &CommSettingsDialog::applyAndClose);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons_);
}

void CommSettingsDialog::showSettings() {
    const QString port = device_.PortName();
    // A current port the list does not offer is added with its name as both label and data, so OK
    // keeps it.
    if (!selectPort(port)) {
        portBox_->addItem(port, port);
        selectPort(port);
    }

    const CommLineSettings& line = device_.lineSettings();
    // On the editable baud box this shows any speed, even one the list lacks.
    baudBox_->setCurrentText(QString::number(line.baud));
    parityBox_->setCurrentIndex(static_cast<int>(line.parity));
    dataBitsBox_->setCurrentText(QString::number(line.dataBits));
    stopBitsBox_->setCurrentIndex(static_cast<int>(line.stopBits));
    flowControlBox_->setCurrentIndex(static_cast<int>(line.flowControl));
    autoAnswerEdit_->setText(QString::number(device_.AutoAnswer()));
    inQueueEdit_->setText(QString::number(line.inQueueSize));
    outQueueEdit_->setText(QString::number(line.outQueueSize));
}

void CommSettingsDialog::applyAndClose() {
    // Every number is checked before anything changes; the first invalid one is named.
    const auto check = [&](QWidget* field, const QString& caption, const QString& text,
                           unsigned long min, unsigned long max) {
        const std::optional<unsigned long> value = numberIn(text, min, max);
        // The message names the field and its range, e.g. an input queue of 1000 gives 4096 to
        // 16777216, and the field takes the focus; only line edits get their text selected.
        if (!value) {
            showMessageBox(this, windowTitle(),
                           texts_.invalidValue.arg(caption) + QLatin1Char('\n') +
                               texts_.allowedRange.arg(min).arg(max),
                           MessageIcon::Warning);
            field->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                edit->selectAll();
        }
        return value;
    };
    const auto baud = check(baudBox_, texts_.baud, baudBox_->currentText(), 1, kMaxSpeed);
    if (!baud)
        return;
    const auto autoAnswer =
        check(autoAnswerEdit_, texts_.autoAnswer, autoAnswerEdit_->text(), 0, kMaxAutoAnswer);
    if (!autoAnswer)
        return;
    const auto inQueue = check(inQueueEdit_, texts_.inQueueSize, inQueueEdit_->text(),
                               CommLineSettings::kMinQueueSize, kMaxQueueSize);
    if (!inQueue)
        return;
    const auto outQueue = check(outQueueEdit_, texts_.outQueueSize, outQueueEdit_->text(),
                                CommLineSettings::kMinQueueSize, kMaxQueueSize);
    if (!outQueue)
        return;

    // Starts from defaults, but every field is set from the form below.
    CommLineSettings line;
    line.baud = *baud;
    line.dataBits = dataBitsBox_->currentText().toInt();
    line.parity = static_cast<Parity>(parityBox_->currentIndex());
    line.stopBits = static_cast<StopBits>(stopBitsBox_->currentIndex());
    line.flowControl = static_cast<FlowControl>(flowControlBox_->currentIndex());
    line.inQueueSize = *inQueue;
    line.outQueueSize = *outQueue;

    // A snapshot of the device as it stands at OK, used for the rollback if applying throws.
    const QString previousPort = device_.PortName();
    const CommLineSettings previousLine = device_.lineSettings();
    const int previousAutoAnswer = device_.AutoAnswer();
    const bool previouslyOpen = device_.fGetActive();
    try {
        // The port is closed first, so the new name and line settings are set on a closed port.
        device_.fSetActive(false);
        device_.setPortName(selectedPortName());
        device_.setLineSettings(line);
        device_.setAutoAnswer(static_cast<int>(*autoAnswer));
        // Uses the open state from when the dialog appeared, not the state at OK, or the caller's
        // openAfterOk request.
        if (wasOpen_ || openAfterOk_)
            device_.fSetActive(true);
    } catch (const std::exception& error) {
        // Put everything back as it was, as far as the port lets us.
        try {
            device_.fSetActive(false);
            device_.setPortName(previousPort);
            device_.setLineSettings(previousLine);
            device_.setAutoAnswer(previousAutoAnswer);
            // The rollback reopens according to the state at OK, not wasOpen_.
            if (previouslyOpen)
                device_.fSetActive(true);
        } catch (const std::exception&) {
            // The old port failed too; it stays closed, and the user sees the first error.
        }
        // The dialog stays open, so the user can correct the settings and press OK again.
        showMessageBox(this, windowTitle(), QString::fromUtf8(error.what()), MessageIcon::Stop);
        return;
    }
    accept();
}

bool SettingsDialog(TZvCommDevice& device, QWidget* owner, bool openAfterOk) {
    CommSettingsDialog dialog(device, owner, openAfterOk);
    // exec blocks in a modal event loop; the dialog is destroyed on return.
    return dialog.exec() == QDialog::Accepted;
}
