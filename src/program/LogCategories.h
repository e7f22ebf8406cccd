#pragma once

#include <QLoggingCategory>

// Diagnostics on standard error. Warnings are on by default; debug and info messages are
// switched on with QT_LOGGING_RULES, for example QT_LOGGING_RULES="tickerlum.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcSerial)   // tickerlum.serial: opening the port, the device going away
Q_DECLARE_LOGGING_CATEGORY(lcQuotes)   // tickerlum.quotes: requests to the quote service
Q_DECLARE_LOGGING_CATEGORY(lcDisplay)  // tickerlum.display: messages to the device, its answers
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // tickerlum.settings: the settings file
