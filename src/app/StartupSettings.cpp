/*
 * Loads the settings file into the current settings, then checks the COMn devices and the quote
 * address, in that order. The first failure's message is returned, whether it comes as a result or
 * as a settings or quote-address error.
 */
#include "StartupSettings.h"

#include "CommPortName.h"
#include "QuoteService.h"

std::optional<QString> loadStartupSettings(const QString& settingsPath) {
    try {
        AppSettings::setCurrent(AppSettings::fromFile(settingsPath));
        if (const std::optional<std::string> error = commPortEnvironmentError())
            return QString::fromStdString(*error);
        // The returned address is not used: the call is made only to raise its error on an
        // unusable address before the window opens.
        quoteBaseAddress();
    } catch (const SettingsError& error) {
        return QString::fromUtf8(error.what());
    } catch (const QuoteAddressError& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}
