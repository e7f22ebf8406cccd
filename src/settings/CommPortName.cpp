/*
 * Resolves a port name to the device to open, and checks the TICKERLUM_COMn variables for values
 * that cannot be used. A "COMn" name goes through configuredCommPortDevice, where a non-empty
 * environment variable wins over [ports] of AppSettings::current(). setCurrent must have run first
 * for the settings file to count at all.
 */
#include "CommPortName.h"

#include "AppSettings.h"
#include "CommPortRules.h"

#include <cstdlib>
#include <unistd.h>

namespace {

constexpr std::string_view kVariablePrefix = "TICKERLUM_COM";

} // namespace

std::optional<std::string> configuredCommPortDevice(int number) {
    // For number 3 this is TICKERLUM_COM3; a variable that is set but empty falls through to the
    // settings file.
    const std::string variable = std::string(kVariablePrefix) + std::to_string(number);
    const char* device = std::getenv(variable.c_str());
    if (device != nullptr && *device != '\0')
        return std::string(device);
    return AppSettings::current().portDevice(number);
}

std::optional<std::string> commPortEnvironmentError() {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const size_t equals = text.find('=');
        if (!text.starts_with(kVariablePrefix) || equals == std::string_view::npos)
            continue;
        // The prefix less its last three characters leaves "COM3" of TICKERLUM_COM3 for
        // commPortNumber; TICKERLUM_COM03 or TICKERLUM_COMX gives 0 and is skipped.
        const std::string_view name = text.substr(0, equals);
        const std::string_view value = text.substr(equals + 1);
        // An empty variable is no setting: the file or the default decides.
        if (commPortNumber(name.substr(kVariablePrefix.size() - 3)) == 0 || value.empty() ||
            isDevicePath(value))
            continue;
        return devicePathError("环境变量 " + std::string(name), value);
    }
    return std::nullopt;
}

std::optional<std::string> commPortDevicePath(std::string_view portName) {
    if (portName.empty())
        return std::nullopt;
    if (const int number = commPortNumber(portName); number > 0) {
        if (std::optional<std::string> device = configuredCommPortDevice(number)) {
            if (!isDevicePath(*device))
                return std::nullopt;
            return device;
        }
        // With no device configured, COM1 opens /dev/ttyS0 and COM256 opens /dev/ttyS255.
        return "/dev/ttyS" + std::to_string(number - 1);
    }
    if (isDevicePath(portName))
        return std::string(portName);
    if (portName.find('/') != std::string_view::npos ||
        portName.find("..") != std::string_view::npos)
        return std::nullopt;
    return "/dev/" + std::string(portName);
}
