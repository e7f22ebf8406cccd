#pragma once

#include <functional>

// Root of the serial layer's objects, so that a notice can name the object that raised it.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A notice from the serial engine or the package channel: who raised it and the event mask.
using TCommNotifyEvent = std::function<void(TObject* Sender, int NotifyType)>;
