#include "ChannelEnd.h"

#include "DisplayProtocol.h"
#include "EComm32Error.h"

ChannelEnd::ChannelEnd() {
    channel.fSetPkgType(kDisplayPackageType);
    channel.fSetFrameHead(kDisplayFrameFormat.FrameHead);
    channel.fSetFrameTail(kDisplayFrameFormat.FrameTail);
    channel.fSetFrameCtrl(kDisplayFrameFormat.FrameCtrl);
    channel.fSetPkgSz(kDisplayFrameFormat.PackageSize);
}

ChannelEnd::~ChannelEnd() {
    try {
        comm.Close();
    } catch (const EComm32Error&) {
        // A thread that did not end in time finishes on its own.
    }
    channel.fSetActive(false);
}
