#pragma once

#include <QByteArray>
#include <QString>

// What the device should receive for a name: the upper and lower band messages (86 bytes each)
// as this build's renderer and packer make them from the name font. Needs a QGuiApplication.
struct NameBands {
    QByteArray top;
    QByteArray bottom;
};
NameBands expectedBands(const QString& name);
