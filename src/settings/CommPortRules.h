#pragma once

#include <string>
#include <string_view>

// The rules a port setting keeps wherever it is written, as TICKERLUM_COMn in the environment or
// as [ports] COMn in the settings file: the name "COMn" and the device behind it.

// The n of "COMn" (1..256, no leading zero), or 0 when the name is not of that form.
int commPortNumber(std::string_view portName);

// A configured device is an absolute path: a relative one would be opened from whatever folder
// the program was started in.
bool isDevicePath(std::string_view device);

// What a configured device must be, as messages say it.
inline constexpr char kDevicePathForm[] = "设备的绝对路径，例如 /dev/ttyUSB0";

// The message, in UTF-8, for a configured device that is not an absolute path; setting says
// where it was written ("环境变量 TICKERLUM_COM3").
std::string devicePathError(std::string_view setting, std::string_view device);
