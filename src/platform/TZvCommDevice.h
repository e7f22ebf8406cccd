#pragma once

#include "CommLineSettings.h"
#include "EComm32Error.h"
#include "TComm32.h"
#include "TCommPackageType.h"
#include "TZvCommFrameSettings.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class TCommPackage;

// The serial component: one engine and, on top of it, one package channel. With UsePackage,
// reads and writes go through the channel and opening the port also switches the channel on;
// without it they go straight to the engine.
//
// Line settings take effect when the port opens (the settings dialog closes and reopens it);
// only the buffer sizes also apply to an open port.
//
// Notices: OnPackage carries the channel's notices (a package waits, the send queue ran empty,
// and the engine's other bits), OnCommNotify the engine's own. Both have the component as
// Sender. With SyncEvents (the default) they are emitted on the component's thread through its
// event loop; otherwise at once on the thread that raised them (the engine's reader thread,
// the channel's worker, or the thread that opens or closes the port). When the device goes
// away, the component closes the port on its own thread and emits portLost(); opening the port
// before that has happened does the same first. portOpened() follows every opening of the port,
// on the thread that opened it.
class TZvCommDevice : public QObject {
    Q_OBJECT
public:
    explicit TZvCommDevice(QObject* parent = nullptr);
    // Switches the channel off and closes the port; every thread has ended when it returns.
    ~TZvCommDevice() override;

    // With UsePackage, the channel is on and the port open; otherwise the port is open.
    bool fGetActive() const;
    // Opens or closes the port when v differs from its state, then switches the channel to v
    // with UsePackage (off without). Opening comes before switching on, closing before
    // switching off. Throws EComm32Error when opening fails (the port stays closed and the
    // channel off) or when closing did not end a thread in time (the port is closed).
    void fSetActive(bool v);

    bool UsePackage() const { return _UsePackage; }
    // Keeps the open state: turning it on with the port open switches the channel on, turning
    // it off switches the channel off and leaves the port open.
    void fSetUsePackage(bool value);

    bool SyncEvents() const { return _SyncEvents; }
    void setSyncEvents(bool value) { _SyncEvents = value; }

    // Package settings, kept by the channel. Changing QueueSize, PackageSize or PackageType
    // discards what the channel had queued.
    unsigned long QueueSize() const;
    void setQueueSize(unsigned long value);
    unsigned long PackageSize() const;
    void setPackageSize(unsigned long value);
    TCommPackageType PackageType() const;
    void setPackageType(TCommPackageType value);
    unsigned long PackageInterval() const;
    void setPackageInterval(unsigned long ms);

    TZvCommFrameSettings& FrameSettings() { return *_FrameSettings; }
    const TZvCommFrameSettings& FrameSettings() const { return *_FrameSettings; }
    // Copies FrameHead, FrameTail and FrameCtrl; DoubleFrameMark stays.
    void fSetFrameSettings(const TZvCommFrameSettings& value);

    // The port: "COMn" names and PortNo n go together; any other name has PortNo 0.
    const QString& PortName() const { return _PortName; }
    void setPortName(const QString& name) { _PortName = name; }
    int PortNo() const;
    void setPortNo(int number);

    const CommLineSettings& lineSettings() const { return _Line; }
    void setLineSettings(const CommLineSettings& settings);
    unsigned long Baud() const { return _Line.baud; }
    void setBaud(unsigned long baud) { _Line.baud = baud; }
    unsigned long InQueueSize() const { return _Line.inQueueSize; }
    unsigned long OutQueueSize() const { return _Line.outQueueSize; }
    // Applies to an open port at once; throws EComm32Error 1 when memory is short.
    void setQueueSizes(unsigned long inQueueSize, unsigned long outQueueSize);
    // Rings before a modem answers, 0..255. Kept for the settings dialog; a plain serial line
    // has no modem to tell, so it changes nothing on the line.
    int AutoAnswer() const { return _AutoAnswer; }
    void setAutoAnswer(int rings) { _AutoAnswer = rings; }

    // Forward to the channel and return its result.
    int ReadPackage(void* buf, unsigned long size);
    int WritePackage(const void* buf, unsigned long len);
    // Call the channel with a size of 0: a peek for buffer-and-count types, a whole slot
    // image with cptCompatiblePkg. True when the result is not 0.
    bool ReadPackage(void* buf);
    bool WritePackage(const void* buf);

    // The channel with UsePackage, the engine without.
    long Read(void* buf, long size);
    long Write(const void* buf, long len);
    void PurgeRead(bool Abort);
    void PurgeWrite(bool Abort);

    // The engine underneath, for what the component does not forward.
    TComm32& comm() { return _Comm; }

signals:
    void OnPackage(TZvCommDevice* Sender, int NotifyType);
    void OnCommNotify(TZvCommDevice* Sender, int NotifyType);
    // The port that went away, as it was opened: its name and the device behind it (empty for
    // a descriptor the engine was given).
    void portLost(const QString& portName, const QString& devicePath);
    void portOpened();

private:
    void deliverPackageNotice(int notifyType);
    void deliverCommNotice(int notifyType);
    template <typename Signal> bool heard(Signal signal) const; // someone listens to signal
    void closeLostPort();

    TComm32 _Comm;
    std::unique_ptr<TCommPackage> _Package;
    std::unique_ptr<TZvCommFrameSettings> _FrameSettings;
    bool _UsePackage = false;
    std::atomic<bool> _SyncEvents{true};
    std::atomic<bool> _Destroying{false};
    QString _PortName = QStringLiteral("COM3");
    CommLineSettings _Line;
    int _AutoAnswer = 0;
};
