// The reference for what a Qt Widgets program costs at rest: one window with one label, no
// timers, nothing else. Measured the same way as the program, in the same run.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Tickerlum"));
    window.setWindowTitle(QStringLiteral("minimal window"));
    window.resize(290, 425); // the program's narrowed window
    window.show();
    return QApplication::exec();
}
