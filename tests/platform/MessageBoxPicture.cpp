// Draws the box that "COM" shows when the port cannot be opened, with the serial component's own
// error text, into a PNG for the documentation: tickerlum-message-box-picture <file.png>
// Its language follows the locale, like the error text's.

#include "EComm32Error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    const EComm32Error error(EComm32Error::OpenPort, "COM3");
    // A plain box with OK, titled with the application title, as the program shows it.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tickerlum"),
                    QStringLiteral("ZvCommDevice1: ") + QString::fromUtf8(error.what()),
                    QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    if (!box.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
