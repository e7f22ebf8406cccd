#pragma once

#include "CommLanguage.h"

#include <QString>
#include <QStringList>

// The captions and messages of the serial settings dialog in one language.
struct CommSettingsTexts {
    QString caption;
    QString port;
    QString baud;
    QString parity;
    QString dataBits;
    QString stopBits;
    QString flowControl;
    QString autoAnswer;
    QString inQueueSize;
    QString outQueueSize;
    QString ok;
    QString cancel;
    QStringList parityNames;      // none, odd, even, mark, space
    QStringList flowControlNames; // none, RTS/CTS, Xon/Xoff, both
    QString invalidValue;         // %1: the field's caption
    QString allowedRange;         // %1 and %2: the smallest and largest value

    static CommSettingsTexts forLanguage(CommLanguage language);
};
