#pragma once

#include "CommSettingsTexts.h"
#include "SerialPortList.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class TZvCommDevice;

// The serial component's settings dialog. It starts with the component's current settings; OK
// checks every field (an invalid one is named in a message box and gets the focus), then
// closes the port, stores the settings and opens the port again if it was open when the dialog
// appeared or if openAfterOk is set. When that fails, every previous setting and the previous
// open state are put back, the error is shown in an error box titled with the dialog's caption,
// and the dialog stays open. Cancel changes nothing.
class CommSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CommSettingsDialog(TZvCommDevice& device, QWidget* owner, bool openAfterOk);

    // The ports to offer (see portChoices): each device there is once, "COM1" to "COM4" when
    // there is none.
    static QList<PortChoice> availablePorts();

    // The port name of the chosen entry, and choosing the entry of a port name (false when the
    // list has none).
    QString selectedPortName() const;
    bool selectPort(const QString& portName);

    const CommSettingsTexts& texts() const { return texts_; }
    QComboBox* portBox() const { return portBox_; }
    QComboBox* baudBox() const { return baudBox_; }
    QComboBox* parityBox() const { return parityBox_; }
    QComboBox* dataBitsBox() const { return dataBitsBox_; }
    QComboBox* stopBitsBox() const { return stopBitsBox_; }
    QComboBox* flowControlBox() const { return flowControlBox_; }
    QLineEdit* autoAnswerEdit() const { return autoAnswerEdit_; }
    QLineEdit* inQueueEdit() const { return inQueueEdit_; }
    QLineEdit* outQueueEdit() const { return outQueueEdit_; }
    QDialogButtonBox* buttons() const { return buttons_; }

private:
    void buildControls();
    void showSettings();
    void applyAndClose();

    TZvCommDevice& device_;
    bool openAfterOk_ = false;
    bool wasOpen_ = false;
    CommSettingsTexts texts_;
    QComboBox* portBox_ = nullptr;
    QComboBox* baudBox_ = nullptr;
    QComboBox* parityBox_ = nullptr;
    QComboBox* dataBitsBox_ = nullptr;
    QComboBox* stopBitsBox_ = nullptr;
    QComboBox* flowControlBox_ = nullptr;
    QLineEdit* autoAnswerEdit_ = nullptr;
    QLineEdit* inQueueEdit_ = nullptr;
    QLineEdit* outQueueEdit_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// Shows the dialog modally over owner. True only when the user pressed OK and the settings
// were applied; false when the user cancelled or closed the dialog.
bool SettingsDialog(TZvCommDevice& device, QWidget* owner, bool openAfterOk);
