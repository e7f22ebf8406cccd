#pragma once

#include <QString>
#include <exception>

class QWidget;

// The box that reports an error no command handled: the error's text (with a full stop added
// when the text ends in a character above '.'), titled with the application title, a stop icon
// and OK. The program goes on afterwards.
void showErrorBox(QWidget* parent, const QString& text);

// The text the box shows for an error text.
QString errorBoxText(const QString& text);

// Runs one event's work and hands the text of an error that escapes it to report, so that no
// exception crosses Qt's event loop. An error of unknown type has an empty text.
template <typename Work, typename Report> void catchErrors(Work&& work, Report&& report) {
    try {
        work();
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    } catch (...) {
        report(QString());
    }
}

// Runs one event's work; an error that escapes it is shown in the error box.
template <typename Work> void runGuarded(QWidget* parent, Work&& work) {
    catchErrors(work, [parent](const QString& text) { showErrorBox(parent, text); });
}
