#pragma once

#include "AppSettings.h"

#include <QString>
#include <optional>

// Reads the settings file into AppSettings::current() and checks every setting the program
// takes from outside its window: the quote service's address and the devices behind the
// "COMn" names, from the environment or the file. Returns the message for the first one that
// cannot be used (as the user reads it), or nothing when the program can start.
std::optional<QString>
loadStartupSettings(const QString& settingsPath = AppSettings::defaultPath());
