#include "AppIdentity.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSize>
#include <QString>

void applyAppIdentity(QGuiApplication& application) {
    // The icons are compiled into a static library; naming the resource here keeps the linker
    // from dropping it.
    Q_INIT_RESOURCE(tickerlum);

    application.setDesktopFileName(QString::fromLatin1(kAppId));

    QIcon icon;
    for (const int size : {48, 128}) {
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    }
    application.setWindowIcon(icon);
}
