/*
 * Turns port names into device paths: COMn names go through an environment override or the
 * matching ttyS device, and other names are taken as absolute paths or as names under /dev.
 */
#include "CommPortName.h"

#include <cstdlib>

int commPortNumber(std::string_view portName) {
    if (!portName.starts_with("COM"))
        return 0;
    const std::string_view digits = portName.substr(3);
    // Leading zeros and more than three digits are refused, so "COM01" gives 0 and number stays
    // below 1000 before the 256 check.
    if (digits.empty() || digits.size() > 3 || digits.front() == '0')
        return 0;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number <= 256 ? number : 0;
}

std::optional<std::string> commPortDevicePath(std::string_view portName) {
    if (portName.empty())
        return std::nullopt;
    if (const int number = commPortNumber(portName); number > 0) {
        const std::string variable = "TICKERLUM_COM" + std::to_string(number);
        const char* device = std::getenv(variable.c_str());
        if (device != nullptr && *device != '\0')
            return std::string(device);
        // COM1 maps to /dev/ttyS0, COM3 to /dev/ttyS2.
        return "/dev/ttyS" + std::to_string(number - 1);
    }
    if (portName.front() == '/')
        return std::string(portName);
    if (portName.find('/') != std::string_view::npos ||
        portName.find("..") != std::string_view::npos)
        return std::nullopt;
    return "/dev/" + std::string(portName);
}
