/*
 * Keeps the rules for port names and configured devices that the environment and the settings file
 * share.
 */
#include "CommPortRules.h"

int commPortNumber(std::string_view portName) {
    if (!portName.starts_with("COM"))
        return 0;
    const std::string_view digits = portName.substr(3);
    // At most three digits keeps the number below 1000 before the 256 check: COM256 gives 256,
    // while COM257 and COM0 give 0.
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

bool isDevicePath(std::string_view device) {
    return device.starts_with('/');
}

std::string devicePathError(std::string_view setting, std::string_view device) {
    return std::string(setting) + " 的值“" + std::string(device) + "”不能用：须为" +
           kDevicePathForm;
}
