#include "TZvCommDevice.h"

#include "CommPortRules.h"
#include "EComm32Error.h"
#include "TCommPackage.h"

#include <QMetaMethod>
#include <QMetaObject>

TZvCommDevice::TZvCommDevice(QObject* parent) : QObject(parent) {
    // The engine's own handler goes in first: the channel keeps it and calls it after its own
    // handling of every engine notice.
    _Comm.setNotifyHandler([this](TObject*, int notifyType) { deliverCommNotice(notifyType); });
    _Package = std::make_unique<TCommPackage>(&_Comm);
    _Package->setPackageNotify(
        [this](TObject*, int notifyType) { deliverPackageNotice(notifyType); });
    _FrameSettings = std::make_unique<TZvCommFrameSettings>(_Package.get());
}

TZvCommDevice::~TZvCommDevice() {
    _Destroying = true;
    try {
        _Comm.Close();
    } catch (const EComm32Error&) {
        // A thread that did not end in time finishes on its own.
    }
    _Package->fSetActive(false);
    _Package.reset(); // joins the channel's worker and gives the engine its handler back
    _Comm.setNotifyHandler(nullptr);
}

bool TZvCommDevice::fGetActive() const {
    if (_UsePackage)
        return _Package->fGetActive() && _Comm.isOpen();
    return _Comm.isOpen();
}

void TZvCommDevice::fSetActive(bool v) {
    bool opened = false;
    if (v) {
        // A lost port whose queued close has not run yet is closed here, as that call would:
        // the channel starts clean on the new line and the owner hears of the loss.
        if (_Comm.isLost())
            closeLostPort();
        if (!_Comm.isOpen()) {
            _Comm.Open(_PortName.toStdString(), _Line);
            opened = true;
        }
    } else {
        // Also releases a port whose device went away.
        try {
            _Comm.Close();
        } catch (const EComm32Error&) {
            _Package->fSetActive(false);
            throw;
        }
    }
    const bool channelOn = v && _UsePackage;
    if (channelOn != _Package->fGetActive())
        _Package->fSetActive(channelOn);
    if (opened)
        emit portOpened();
}

void TZvCommDevice::fSetUsePackage(bool value) {
    const bool active = fGetActive();
    _UsePackage = value;
    fSetActive(active);
}

unsigned long TZvCommDevice::QueueSize() const {
    return _Package->fGetQSize();
}

void TZvCommDevice::setQueueSize(unsigned long value) {
    _Package->fSetQSize(static_cast<std::uint32_t>(value));
}

unsigned long TZvCommDevice::PackageSize() const {
    return _Package->fGetPkgSz();
}

void TZvCommDevice::setPackageSize(unsigned long value) {
    _Package->fSetPkgSz(static_cast<std::uint32_t>(value));
}

TCommPackageType TZvCommDevice::PackageType() const {
    return _Package->fGetPkgType();
}

void TZvCommDevice::setPackageType(TCommPackageType value) {
    _Package->fSetPkgType(value);
}

unsigned long TZvCommDevice::PackageInterval() const {
    return _Package->fGetPkgInterval();
}

void TZvCommDevice::setPackageInterval(unsigned long ms) {
    _Package->fSetPkgInterval(static_cast<std::uint32_t>(ms));
}

void TZvCommDevice::fSetFrameSettings(const TZvCommFrameSettings& value) {
    _FrameSettings->fSetFrameHead(value.fGetFrameHead());
    _FrameSettings->fSetFrameTail(value.fGetFrameTail());
    _FrameSettings->fSetFrameCtrl(value.fGetFrameCtrl());
}

int TZvCommDevice::PortNo() const {
    return commPortNumber(_PortName.toStdString());
}

void TZvCommDevice::setPortNo(int number) {
    _PortName = QStringLiteral("COM%1").arg(number);
}

void TZvCommDevice::setLineSettings(const CommLineSettings& settings) {
    const unsigned long inQueueSize = _Line.inQueueSize;
    const unsigned long outQueueSize = _Line.outQueueSize;
    _Line = settings;
    _Line.inQueueSize = inQueueSize;
    _Line.outQueueSize = outQueueSize;
    setQueueSizes(settings.inQueueSize, settings.outQueueSize);
}

void TZvCommDevice::setQueueSizes(unsigned long inQueueSize, unsigned long outQueueSize) {
    _Comm.setQueueSizes(inQueueSize, outQueueSize);
    _Line.inQueueSize = inQueueSize;
    _Line.outQueueSize = outQueueSize;
}

int TZvCommDevice::ReadPackage(void* buf, unsigned long size) {
    return _Package->ReadPackage(buf, size);
}

int TZvCommDevice::WritePackage(const void* buf, unsigned long len) {
    return _Package->WritePackage(buf, len);
}

bool TZvCommDevice::ReadPackage(void* buf) {
    return _Package->ReadPackage(buf, 0) != 0;
}

bool TZvCommDevice::WritePackage(const void* buf) {
    return _Package->WritePackage(buf, 0) != 0;
}

long TZvCommDevice::Read(void* buf, long size) {
    if (_UsePackage)
        return size < 0 ? 0 : _Package->ReadPackage(buf, static_cast<unsigned long>(size));
    return _Comm.Read(buf, size);
}

long TZvCommDevice::Write(const void* buf, long len) {
    if (_UsePackage)
        return len < 0 ? 0 : _Package->WritePackage(buf, static_cast<unsigned long>(len));
    return _Comm.Write(buf, len);
}

void TZvCommDevice::PurgeRead(bool Abort) {
    if (_UsePackage)
        _Package->PurgeRead();
    else
        _Comm.PurgeRead(Abort);
}

void TZvCommDevice::PurgeWrite(bool Abort) {
    if (_UsePackage)
        _Package->PurgeWrite();
    else
        _Comm.PurgeWrite(Abort);
}

// Both notices come from the serial threads, many a second while the line is busy: one that
// nobody listens to is not posted to the window's thread only to be dropped there. Asking is
// safe from any thread, and whoever connects later hears every notice from then on.
template <typename Signal> bool TZvCommDevice::heard(Signal signal) const {
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

void TZvCommDevice::deliverPackageNotice(int notifyType) {
    if (_Destroying || !heard(&TZvCommDevice::OnPackage))
        return;
    if (!_SyncEvents) {
        emit OnPackage(this, notifyType);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, notifyType] { emit OnPackage(this, notifyType); }, Qt::QueuedConnection);
}

void TZvCommDevice::deliverCommNotice(int notifyType) {
    if (_Destroying)
        return;
    if ((notifyType & EV_PORTLOST) != 0) {
        // The port's threads cannot be joined from the reader thread that reports this.
        QMetaObject::invokeMethod(this, &TZvCommDevice::closeLostPort, Qt::QueuedConnection);
    }
    if (!heard(&TZvCommDevice::OnCommNotify))
        return;
    if (!_SyncEvents) {
        emit OnCommNotify(this, notifyType);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, notifyType] { emit OnCommNotify(this, notifyType); }, Qt::QueuedConnection);
}

void TZvCommDevice::closeLostPort() {
    // The port may have been closed, or opened anew, since the notice was posted.
    if (!_Comm.isLost())
        return;
    const QString portName = QString::fromStdString(_Comm.portName());
    const QString devicePath = QString::fromStdString(_Comm.devicePath());
    try {
        fSetActive(false);
    } catch (const EComm32Error&) {
        // The threads of a lost port have ended already; nothing is left to report.
    }
    emit portLost(portName, devicePath);
}
