#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The program's 8-bit text is GBK (code page 936) whatever the system locale says.

// Bytes that are not valid GBK come out as replacement characters.
QString fromGbk(QByteArrayView bytes);
// Characters GBK cannot hold come out as '?'.
QByteArray toGbk(const QString& text);
