// Program entry: the command line, the settings, start-up, the message loop, and the end of the
// program - by its window or by a signal - with exit code 0.

#include "AppIdentity.h"
#include "AppTitle.h"
#include "ErrorBox.h"
#include "ProgramCommandLine.h"
#include "StartupSettings.h"
#include "TerminationSignals.h"
#include "UnattendedIntervals.h"
#include "UnattendedStart.h"
#include "main.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The text --help shows above its options: it names the program's whole job, since every other
// input comes through the window.
QString description() {
    return QStringLiteral(
        "Keeps a list of Shanghai and Shenzhen stocks, fetches their quotes from an HTTP\n"
        "quote service and shows one stock at a time on a display device on a serial port.\n"
        "Everything else happens in its window; it takes no other options.");
}

// Options and the help text's sections.
void describe(ProgramCommandLine& commandLine) {
    commandLine.setSignalsText(QStringLiteral(
        "SIGTERM, SIGINT and SIGHUP end the program as closing its window does: the\n"
        "port is closed with its line settings put back, and the exit status is 0."));
    // The meaning of exit status 1, which main returns after a settings error.
    commandLine.setFailureMeaning(
        QStringLiteral("a setting cannot be used; the reason goes to standard error, and to a\n"
                       "   message box as well when standard error is not a terminal"));
    commandLine.addHelpSection(
        QStringLiteral("Environment"),
        QStringLiteral(
            "TICKERLUM_QUOTE_BASE  The quote service: an absolute http or https URL ending in\n"
            "                      \"/\"; a request goes to <base>list=<key>. Default\n"
            "                      http://127.0.0.1:18330/, where tickerlum-quotesim listens.\n"
            "TICKERLUM_COMn        The device behind the port name \"COMn\" (n = 1..256), an\n"
            "                      absolute path such as /dev/serial/by-id/...; default\n"
            "                      /dev/ttyS<n-1>. The window uses COM3.\n"
            "QT_LOGGING_RULES      Diagnostics go to standard error; warnings are on. More with\n"
            "                      QT_LOGGING_RULES=\"tickerlum.*=true\"; the categories are\n"
            "                      tickerlum.serial, tickerlum.quotes, tickerlum.display and\n"
            "                      tickerlum.settings."));
    // %1 and %2 are filled from kStartRetryInterval and kDeviceLookInterval, so the help text
    // always quotes the same seconds the unattended start uses.
    commandLine.addHelpSection(
        QStringLiteral("Files"),
        QStringLiteral(
            "~/.config/tickerlum/tickerlum.conf\n"
            "                      Settings for installed use ($XDG_CONFIG_HOME/tickerlum/ when\n"
            "                      XDG_CONFIG_HOME is set), read at start and never written.\n"
            "                      INI with these keys, and comments on lines of their own\n"
            "                      that begin with # or ;. The environment overrides the\n"
            "                      first two:\n"
            "[quotes] base=URL     the quote service, as TICKERLUM_QUOTE_BASE\n"
            "[ports] COMn=PATH     the device behind \"COMn\", as TICKERLUM_COMn\n"
            "[startup]             what happens at start, with nobody at the keyboard:\n"
            "  stocks=KEY, ...     stocks added as \"Add\" adds them, in this order; a key is sh\n"
            "                      or sz and the six-digit code, e.g. sh600010, sz000001. One\n"
            "                      that cannot be added yet is tried again every %1 s without\n"
            "                      a box; a code the quote service does not know is left out\n"
            "  open=true           \"COM\" at start, without box or settings dialog; a port that\n"
            "                      does not open is tried again every %1 s, and a device that\n"
            "                      goes away is looked for every %2 s and opened again\n"
            "  auto=true           \"Auto\" at start, and again when a late stock comes in")
            .arg(kStartRetryInterval.count())
            .arg(kDeviceLookInterval.count()));
}

} // namespace

int main(int argc, char** argv) {
    // Before the application object: --help and --version need no display.
    ProgramCommandLine commandLine(QStringLiteral("tickerlum"), description());
    describe(commandLine);
    // An exit code means the command line itself has ended the run (--help, --version or its own
    // error); nothing means the program goes on.
    if (const std::optional<int> exitCode = commandLine.parse(argc, argv))
        return *exitCode;
    // Read before the application object exists, so the message reaches standard error even where
    // no display can be opened; the box for it waits until the application object is there.
    const std::optional<QString> settingsError = loadStartupSettings();
    if (settingsError)
        std::fprintf(stderr, "tickerlum: %s\n", settingsError->toLocal8Bit().constData());

    QApplication application(argc, argv);
    // The window carries the taskbar button and the application title.
    QApplication::setApplicationName(QStringLiteral("tickerlum"));
    QApplication::setApplicationDisplayName(kAppTitle);
    applyAppIdentity(application);

    // Ends the program as the close box would; quitting also ends a modal box's or a waiting
    // request's nested loop, which the close box could not reach.
    TerminationSignals terminationSignals;
    // Form2 is null before the window is made and after the loop ends, so a signal outside that
    // span only ends the loop. Closing first lets the window shut down exactly as its close box
    // would; exit(0) then also leaves any nested loop.
    QObject::connect(&terminationSignals, &TerminationSignals::received, [] {
        if (Form2 != nullptr)
            Form2->close();
        QCoreApplication::exit(0);
    });

    if (settingsError) {
        // Started from a menu, nobody reads standard error.
        if (::isatty(STDERR_FILENO) == 0)
            showErrorBox(nullptr, *settingsError);
        // With an unusable setting the window is never created and the exit status is 1.
        return 1;
    }

    // The window is owned here; Form2 is a plain pointer to it for code that reaches the window
    // through the global, cleared below before the window is destroyed at the end of main.
    std::unique_ptr<TForm2> window;
    runStartUp([&] {
        window = std::make_unique<TForm2>(&application);
        Form2 = window.get();
        applyAppIconAfterFirstPaint(window.get());
        window->show();
        // Parented to the window, so the unattended start and its port keeper go with it; with an
        // empty [startup] nothing is created.
        startUnattended(*window, AppSettings::current().startup(), window.get());
        // Returns once the window is closed or a termination signal calls exit(0).
        QApplication::exec();
    });
    // Cleared before the unique_ptr destroys the window, so Form2 never points at a deleted
    // window.
    Form2 = nullptr;
    return 0;
}
