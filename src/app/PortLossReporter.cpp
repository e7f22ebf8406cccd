#include "PortLossReporter.h"

#include "ErrorBox.h"
#include "LogCategories.h"
#include "PortLossTexts.h"
#include "TZvCommDevice.h"

#include <QMetaObject>
#include <utility>

PortLossReporter::PortLossReporter(TZvCommDevice& device, TextSink reportError, TextSink showStatus,
                                   QObject* parent)
    : QObject(parent), device_(device), reportError_(std::move(reportError)),
      showStatus_(std::move(showStatus)) {
    connect(&device_, &TZvCommDevice::portLost, this, &PortLossReporter::onPortLost);
    connect(&device_, &TZvCommDevice::portOpened, this, &PortLossReporter::onPortOpened);
}

void PortLossReporter::onPortLost(const QString& portName, const QString& devicePath) {
    // The engine has logged the loss with the system's view of it ("went away: the device hung
    // up"), and the port keeper how it looks for the device.
    const PortLossNotice notice = unattended_ ? PortLossNotice::LostAwaited : PortLossNotice::Lost;
    const QString text = QString::fromStdString(
        portLossText(notice, portName.toStdString(), devicePath.toStdString()));
    standingNotice_ = errorBoxText(text);
    showStatus_(standingNotice_);
    if (unattended_)
        return;
    // The loss may be heard inside the opening of a port ("COM" pressed before the lost port
    // was closed): the box waits until that command is over, as any event's error would.
    dueBoxText_ = text;
    QMetaObject::invokeMethod(this, &PortLossReporter::openDueBox, Qt::QueuedConnection);
}

void PortLossReporter::openDueBox() {
    // Back before its box could open: the status bar has said both by now.
    if (dueBoxText_.isEmpty())
        return;
    reportError_(std::exchange(dueBoxText_, QString()));
}

void PortLossReporter::onPortOpened() {
    if (standingNotice_.isEmpty())
        return;
    standingNotice_.clear();
    dueBoxText_.clear();
    const std::string portName = device_.comm().portName();
    const std::string devicePath = device_.comm().devicePath();
    qCWarning(lcSerial, "%s (%s) is back: the port is open again", portName.c_str(),
              devicePath.c_str());
    showStatus_(QString::fromStdString(portLossText(PortLossNotice::Back, portName, devicePath)));
}
