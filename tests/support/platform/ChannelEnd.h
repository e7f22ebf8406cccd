#pragma once

#include "TComm32.h"
#include "TCommPackage.h"

// One end of a serial line as the program runs it: the real engine with a package channel on
// top, set to the display's format. The caller opens the engine and switches the channel on;
// the destructor closes the engine and switches the channel off, in that order.
struct ChannelEnd {
    TComm32 comm;
    TCommPackage channel{&comm};

    ChannelEnd();
    ~ChannelEnd();
    ChannelEnd(const ChannelEnd&) = delete;
    ChannelEnd& operator=(const ChannelEnd&) = delete;
};
