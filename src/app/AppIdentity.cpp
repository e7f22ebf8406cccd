#include "AppIdentity.h"

#include "AfterFirstPaint.h"

#include <QApplication>
#include <QIcon>
#include <QSize>
#include <QString>

// Outside any namespace, as the resource's initialiser is declared there.
static void applyAppIcon() {
    // The icons are compiled into a static library; naming the resource here keeps the linker
    // from dropping it.
    Q_INIT_RESOURCE(tickerlum);
    QIcon icon;
    for (const int size : {48, 128})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

void applyAppIdentity(QGuiApplication& application) {
    application.setDesktopFileName(QString::fromLatin1(kAppId));
}

void applyAppIconAfterFirstPaint(QWidget* window) {
    runAfterFirstPaint(window, applyAppIcon);
}
