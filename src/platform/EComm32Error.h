#pragma once

#include "CommLanguage.h"

#include <stdexcept>
#include <string>
#include <string_view>

// An error of the serial engine or component. what() is the text the user sees, in UTF-8: the
// prefix naming the port followed by the reason, in the language of the user's locale. Errors
// of resizing a queue (code 1) have no prefix.
class EComm32Error : public std::runtime_error {
public:
    // Codes of the reasons; a code outside 1..14 reads "Unknown error".
    enum Code : int {
        OutOfMemory = 1,
        ReadBufferInit = 2,
        WriteBufferInit = 3,
        OpenPort = 4,
        SetCommMask = 5,
        SetBufferSize = 6,
        ReadParameters = 7,
        SetParameters = 8,
        CreateReadEvent = 9,
        CreateWriteEvent = 10,
        CreateReadThread = 11,
        CreateWriteThread = 12,
        CloseReadThread = 13,
        CloseWriteThread = 14,
    };

    // Composes the text in the language of the user's locale.
    EComm32Error(int code, std::string portName);
    EComm32Error(int code, std::string portName, CommLanguage language);

    int ErrorCode() const noexcept { return code_; }
    const std::string& portName() const noexcept { return portName_; }

    // The pieces of the text, for the language given.
    static std::string_view reasonText(int code, CommLanguage language);
    static std::string prefixText(std::string_view portName, CommLanguage language);
    static std::string messageText(int code, std::string_view portName, CommLanguage language);

private:
    int code_ = 0;
    std::string portName_;
};
