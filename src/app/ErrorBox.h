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

// Runs work and hands the text of an error that escapes it to onError, so that no exception
// crosses Qt's event loop. An error of unknown type has an empty text.
template <typename Work, typename OnError> void catchErrors(Work&& work, OnError&& onError) {
    try {
        work();
    } catch (const std::exception& error) {
        onError(QString::fromUtf8(error.what()));
    } catch (...) {
        onError(QString());
    }
}

// Runs the program's start-up and its message loop. An error that escapes them is shown in the
// error box at once: there is no window yet whose events could hold the box back. The window's
// own events are guarded by TForm2::runGuarded.
template <typename Work> void runStartUp(Work&& work) {
    catchErrors(work, [](const QString& text) { showErrorBox(nullptr, text); });
}
