#pragma once

#include <optional>
#include <string>
#include <string_view>

// The device behind a port name:
// - "COMn" (n = 1..256, no leading zero): the value of TICKERLUM_COMn when that is set and not
//   empty, otherwise /dev/ttyS<n-1>;
// - a name starting with "/": that path as it stands;
// - any other name: the device of that name under /dev/.
// Empty names, and names that could leave /dev ("/" or ".." inside), have no device.
std::optional<std::string> commPortDevicePath(std::string_view portName);

// The n of "COMn" (1..256), or 0 when the name is not of that form.
int commPortNumber(std::string_view portName);
