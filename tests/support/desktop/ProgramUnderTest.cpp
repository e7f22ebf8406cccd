/*
 * Drives a tickerlum process inside an X session for desktop tests. launch starts it with an
 * environment built from the session's, plus settings files and extra variables, and sends stdout
 * and stderr to one output file. start waits for the process's visible window and stores its id in
 * window_, which every later helper needs, so start must succeed first. Clicks, keys and
 * screenshots go through xdotool, xwininfo and import, and clicks use points relative to the
 * window's client area.
 */
#include "ProgramUnderTest.h"

#include "BuildPaths.h"
#include "Polling.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFile>

namespace {

// Takes one id per line; lines that do not parse as an unsigned number, such as the empty line
// after the final newline, are skipped.
QList<qulonglong> windowIds(const QByteArray& output) {
    QList<qulonglong> ids;
    for (const QByteArray& line : output.split('\n')) {
        bool ok = false;
        const qulonglong id = line.trimmed().toULongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

} // namespace

QString ProgramUnderTest::outputPath() const {
    return folder_ + QStringLiteral("/tickerlum-output.txt");
}

// Gives an empty array when the file cannot be opened, for example before anything was launched.
QByteArray ProgramUnderTest::output() const {
    QFile file(outputPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the folder exists or could be made, the file opened and every byte was written; any
// earlier contents are truncated.
bool ProgramUnderTest::writeSettingsFile(const QByteArray& contents) const {
    const QString folder = configHome() + QStringLiteral("/tickerlum");
    QFile file(folder + QStringLiteral("/tickerlum.conf"));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(contents) == contents.size();
}

// The runtime and config folders are pointed into the test's own folders, and the extra variables
// are applied last so they override these; an empty value removes the variable instead of setting
// it.
bool ProgramUnderTest::launch(QString* error) {
    QProcessEnvironment environment = x_.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    for (auto variable = extraEnvironment_.cbegin(); variable != extraEnvironment_.cend();
         ++variable) {
        if (variable.value().isEmpty())
            environment.remove(variable.key());
        else
            environment.insert(variable.key(), variable.value());
    }
    process_.setEnvironment(environment);
    process_.setOutputFiles(outputPath(), outputPath());
    // error must be non-null, since it is written when the start fails.
    if (!process_.start(binaryPath(QStringLiteral("tickerlum")), {})) {
        *error = process_.errorString();
        return false;
    }
    return true;
}

bool ProgramUnderTest::start(const QUrl& quoteBase, const QString& com3Path, QString* error) {
    setEnvironmentVariable(QStringLiteral("TICKERLUM_QUOTE_BASE"), quoteBase.toString());
    setEnvironmentVariable(QStringLiteral("TICKERLUM_COM3"), com3Path);
    if (!launch(error))
        return false;
    // Qt also keeps 1 x 1 helper windows with the same title; only the mapped one is the window.
    const bool shown = pollUntil(
        [&] {
            const QList<qulonglong> ids = visibleWindows();
            window_ = ids.isEmpty() ? 0 : ids.first();
            // Polling also stops when the process has exited, so a crash does not cost the full 15
            // seconds; window_ then stays 0.
            return window_ != 0 || !process_.isRunning();
        },
        std::chrono::seconds(15));
    // shown can be true with window_ still 0 when the process ended, which is why both are
    // checked.
    if (!shown || window_ == 0) {
        *error = QStringLiteral("no window of tickerlum appeared: ") + QString::fromUtf8(output());
        return false;
    }
    if (clientGeometry().isEmpty()) {
        *error = QStringLiteral("no geometry for the window");
        return false;
    }
    // The pointer may still rest on the spot of an earlier program's control; a click there
    // without a move in between does not reach the new window.
    x_.runTool(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    return true;
}

QRect ProgramUnderTest::clientGeometry() const {
    // xwininfo gives the client area's place on the screen also when a window manager has put
    // the window into a frame (xdotool's getwindowgeometry then reports the frame's offsets).
    const QByteArray info =
        x_.runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window_)})
            .output;
    // Finds the key, reads the rest of its line and converts it, so "Width: 640" gives 640; a
    // missing key gives -1 and unparsable text gives 0.
    auto value = [&](const QByteArray& key) {
        const qsizetype at = info.indexOf(key);
        if (at < 0)
            return -1;
        const qsizetype end = info.indexOf('\n', at);
        return info.mid(at + key.size(), end - at - key.size()).trimmed().toInt();
    };
    const int left = value("Absolute upper-left X:"), top = value("Absolute upper-left Y:");
    const int width = value("Width:"), height = value("Height:");
    // Any missing or non-positive value yields an empty rectangle, which start reports as a
    // failure.
    if (left < 0 || top < 0 || width <= 0 || height <= 0)
        return {};
    return QRect(left, top, width, height);
}

// Only mapped windows of this process id are listed, in xdotool's output order; start takes the
// first.
QList<qulonglong> ProgramUnderTest::visibleWindows() const {
    return windowIds(x_.runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), QString::number(process_.pid())})
                         .output);
}

void ProgramUnderTest::click(QPoint clientPoint) const {
    // The geometry is queried on every click, so a window that moved is still hit at the intended
    // client point.
    const QPoint at = clientGeometry().topLeft() + clientPoint;
    x_.runTool(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void ProgramUnderTest::doubleClick(QPoint clientPoint) const {
    const QPoint at = clientGeometry().topLeft() + clientPoint;
    // Two clicks of button 1, 60 ms apart, at the same client point.
    x_.runTool(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                QString::number(at.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                QStringLiteral("1")});
}

void ProgramUnderTest::typeCode(const QString& code) const {
    click(kCodeEdit);
    // Selecting all first makes the typed code replace any earlier text instead of appending to
    // it.
    x_.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    x_.runTool(QStringLiteral("xdotool"),
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), code});
}

void ProgramUnderTest::addStock(const QString& code, int exchange) const {
    typeCode(code);
    // Exchange 1 picks the Shenzhen item and any other value picks Shanghai.
    click(exchange == 1 ? kShenzhenItem : kShanghaiItem);
    click(kAddLabel);
}

QImage ProgramUnderTest::screenshot() const {
    const QString path = folder_ + QStringLiteral("/window.png");
    // Removing the old file makes a failed capture give a null image rather than a stale one.
    QFile::remove(path);
    x_.runTool(QStringLiteral("import"), {QStringLiteral("-silent"), QStringLiteral("-window"),
                                          QString::number(window_), QStringLiteral("png:") + path});
    return QImage(path);
}

QColor ProgramUnderTest::pixel(QPoint clientPoint) const {
    const QImage image = screenshot();
    // A point outside the image, or a null image, gives an invalid QColor.
    return image.valid(clientPoint) ? image.pixelColor(clientPoint) : QColor();
}

QList<qulonglong> ProgramUnderTest::otherWindows() const {
    QList<qulonglong> ids = visibleWindows();
    // What is left are the process's other visible windows, such as dialogs.
    ids.removeAll(window_);
    return ids;
}

QString ProgramUnderTest::windowTitle(qulonglong window) const {
    return QString::fromUtf8(x_.runTool(QStringLiteral("xdotool"),
                                        {QStringLiteral("getwindowname"), QString::number(window)})
                                 .output.trimmed());
}

void ProgramUnderTest::pressKey(qulonglong window, const QString& key) const {
    x_.runTool(QStringLiteral("xdotool"),
               {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    x_.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
}
