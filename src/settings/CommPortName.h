#pragma once

#include <optional>
#include <string>
#include <string_view>

// The device behind a port name:
// - "COMn" (n = 1..256, no leading zero): the configured device (configuredCommPortDevice),
//   otherwise /dev/ttyS<n-1>;
// - a name starting with "/": that path as it stands;
// - any other name: the device of that name under /dev/.
// Empty names, names that could leave /dev ("/" or ".." inside), and a configured device that
// is not an absolute path have no device.
std::optional<std::string> commPortDevicePath(std::string_view portName);

// The device configured behind "COMn": TICKERLUM_COMn when it is set and not empty, otherwise
// [ports] COMn of the settings file (AppSettings::current()); nothing when neither names one.
std::optional<std::string> configuredCommPortDevice(int number);

// A message for the first TICKERLUM_COMn (n = 1..256) whose value is not an absolute path, in
// UTF-8; nothing when every one can be used.
std::optional<std::string> commPortEnvironmentError();
