// Draws a name into the device picture with the name font and writes it scaled up without
// smoothing, so every device pixel is a clean square. With --bands it also writes the two band
// messages (172 bytes), which is how the golden file of the display tests is made.
//
//   tickerlum-name-picture [--scale N] [--bands FILE] TEXT OUT.png

#include "BandPacker.h"
#include "NameFont.h"
#include "NameRenderer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    // Nothing is shown on screen, so no display server is needed (test discovery runs bare too).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int scale = 8;
    QString bandsPath;
    while (args.size() > 2) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--scale")) {
            scale = args.takeFirst().toInt();
        } else if (option == QLatin1String("--bands")) {
            bandsPath = args.takeFirst();
        } else {
            break;
        }
    }
    if (args.size() != 2 || scale < 1) {
        std::fprintf(stderr,
                     "usage: tickerlum-name-picture [--scale N] [--bands FILE] TEXT OUT.png\n");
        return 2;
    }

    const NameFontResolution font = installNameFont();
    std::fprintf(stderr, "name font: %s\n", qPrintable(font.family));
    QImage picture;
    renderName(picture, args[0], nameBoxFont());

    const QImage scaled =
        picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(args[1], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    if (!bandsPath.isEmpty()) {
        BandBuffer top{};
        BandBuffer bottom{};
        int32_t topLength = 0;
        int32_t bottomLength = 0;
        packBands(picture, {top, topLength}, {bottom, bottomLength});
        QFile out(bandsPath);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(top.data()), topLength) != topLength ||
            out.write(reinterpret_cast<const char*>(bottom.data()), bottomLength) != bottomLength) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(bandsPath));
            return 1;
        }
    }
    return 0;
}
