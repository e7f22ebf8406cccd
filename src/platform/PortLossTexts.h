#pragma once

#include "CommLanguage.h"

#include <string>
#include <string_view>

// What the serial component tells about a device that went away while its port was open.
enum class PortLossNotice {
    Lost,        // the device went away; the port is closed
    LostAwaited, // the same, and the port will be opened again as soon as the device is back
    Back,        // the device is back and its port open again
};

// The notice's text in UTF-8, in the language and with the port prefix of the component's
// error texts (see EComm32Error), naming the device behind the port.
std::string portLossText(PortLossNotice notice, std::string_view portName,
                         std::string_view devicePath, CommLanguage language);
// The same in the language of the user's locale.
std::string portLossText(PortLossNotice notice, std::string_view portName,
                         std::string_view devicePath);
