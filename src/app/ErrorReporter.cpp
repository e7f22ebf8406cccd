#include "ErrorReporter.h"

#include "ErrorBox.h"
#include "HttpClient.h"

#include <QScopeGuard>
#include <QWidget>
#include <utility>

ErrorReporter::ErrorReporter(QWidget* window, HttpClient& client, StatusSink showStatus)
    : QObject(window), window_(window), client_(client), showStatus_(std::move(showStatus)) {
    // Queued: the last request returns into its own command, which must finish before a box.
    connect(&client_, &HttpClient::idle, this, &ErrorReporter::openDueBox, Qt::QueuedConnection);
}

void ErrorReporter::report(const QString& text) {
    if (state_ != State::None) {
        showStatus_(errorBoxText(text));
        return;
    }
    if (client_.waiting() > 0) {
        state_ = State::Due;
        dueText_ = text;
        showStatus_(errorBoxText(text));
        return;
    }
    openBox(text);
}

void ErrorReporter::openDueBox() {
    // A request started since the last one ended keeps the box waiting for the next end.
    if (state_ != State::Due || client_.waiting() > 0)
        return;
    openBox(std::exchange(dueText_, QString()));
}

void ErrorReporter::openBox(const QString& text) {
    state_ = State::Open;
    const auto closed = qScopeGuard([this] { state_ = State::None; });
    showErrorBox(window_, text);
}
