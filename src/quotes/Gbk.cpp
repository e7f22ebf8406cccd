#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Qt 6.4 cannot look GBK up by QStringConverter::encodingForName; only the constructors that
// take the name reach the ICU converter.

QString fromGbk(QByteArrayView bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}
