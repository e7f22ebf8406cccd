// Program entry: start-up, the message loop, and the end of the program with exit code 0.

#include "AppIdentity.h"
#include "AppTitle.h"
#include "ErrorBox.h"
#include "main.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The window carries the taskbar button and the application title.
    QApplication::setApplicationName(QStringLiteral("tickerlum"));
    QApplication::setApplicationDisplayName(kAppTitle);
    applyAppIdentity(application);

    std::unique_ptr<TForm2> window;
    runGuarded(nullptr, [&] {
        window = std::make_unique<TForm2>(&application);
        Form2 = window.get();
        applyAppIconAfterFirstPaint(window.get());
        window->show();
        QApplication::exec();
    });
    Form2 = nullptr;
    return 0;
}
