/*
 * Defines the four categories, each enabled by default for warnings and more severe messages only.
 */
#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcSerial, "tickerlum.serial", QtWarningMsg)
Q_LOGGING_CATEGORY(lcQuotes, "tickerlum.quotes", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDisplay, "tickerlum.display", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "tickerlum.settings", QtWarningMsg)
