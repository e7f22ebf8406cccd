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

// Runs one event's work; an exception that escapes it is shown in the error box instead of
// crossing Qt's event loop. An exception of unknown type gives an empty box.
template <typename Work> void runGuarded(QWidget* parent, Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        showErrorBox(parent, QString::fromUtf8(error.what()));
    } catch (...) {
        showErrorBox(parent, QString());
    }
}
