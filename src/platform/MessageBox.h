#pragma once

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

enum class MessageIcon { None, Information, Warning, Stop };

// Shows a modal message box with one OK button and returns when it is dismissed. The box runs
// its own modal loop, in which the window's timers go on ticking.
void showMessageBox(QWidget* parent, const QString& title, const QString& text, MessageIcon icon);

// A box on screen, as a hook sees it from inside the box's own modal loop.
struct ShownMessageBox {
    QString title;
    QString text;
    MessageIcon icon;
    QMessageBox* box; // open until it is answered: box->accept() is a click on OK
};

// Called once for every box, from inside its modal loop, as soon as the loop runs. The hook may
// answer the box at once, later, or not at all; a box is never skipped.
using MessageBoxHook = std::function<void(const ShownMessageBox& shown)>;

// Replaces the hook; an empty hook leaves every box to the user. GUI thread only.
void setMessageBoxHook(MessageBoxHook hook);
