// Draws the serial settings dialog as the program opens it (port "COM3", 9600 baud) into a PNG,
// for the documentation: tickerlum-settings-dialog-picture <file.png>
// Its language follows the locale, like the dialog's.

#include "CommSettingsDialog.h"
#include "TZvCommDevice.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    TZvCommDevice device;
    device.setPortNo(3);
    device.setBaud(br9600);
    CommSettingsDialog dialog(device, nullptr, true);
    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
