#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class MessageIcon { None, Information, Warning, Stop };

// Shows a modal message box with one OK button and returns when it is dismissed. While a hook is
// set, the hook is called instead and nothing is shown, so tests can see what the program said
// without a modal box blocking them.
void showMessageBox(QWidget* parent, const QString& title, const QString& text, MessageIcon icon);

using MessageBoxHook =
    std::function<void(const QString& title, const QString& text, MessageIcon icon)>;

// Replaces the hook; an empty hook brings back the real message box. GUI thread only.
void setMessageBoxHook(MessageBoxHook hook);
