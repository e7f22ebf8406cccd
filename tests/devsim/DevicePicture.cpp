// Shows a name and a text message on the simulated device without a line: the program's
// rendering and packing, the frames fed to the device core, and the device's picture written
// (as tickerlum-devsim --png does) and its terminal view printed. Makes
// docs/images/devsim-display.png.
//
//   tickerlum-devsim-picture [--scale N] NAME TEXT OUT.png

#include "DeviceCore.h"
#include "DisplayMessages.h"
#include "DisplayViews.h"

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int scale = 6;
    if (args.size() == 5 && args[0] == QLatin1String("--scale")) {
        scale = args[1].toInt();
        args = args.mid(2);
    }
    if (args.size() != 3 || scale < 1) {
        std::fprintf(stderr, "usage: tickerlum-devsim-picture [--scale N] NAME TEXT OUT.png\n");
        return 2;
    }

    const QByteArray text = args[1].toLatin1();
    const DisplayMessages messages(args[0], text.constData());
    DeviceCore device;
    for (const auto* message : {&messages.text, &messages.top, &messages.bottom}) {
        device.feed(encodeDeviceFrame(*message));
    }
    if (!displayPicture(device.display(), scale).save(args[2], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    std::fputs(terminalView(device.display()).c_str(), stdout);
    return 0;
}
