/*
 * Shows modal one-button boxes through QMessageBox. A single process-wide hook sees each box from
 * inside its modal loop and may answer it. The hook lives in a function-local static that
 * setMessageBoxHook replaces.
 */
#include "MessageBox.h"

#include <QMessageBox>
#include <QTimer>
#include <utility>

namespace {

// Built on first use, so setting the hook works before any box is shown.
MessageBoxHook& messageBoxHook() {
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void showMessageBox(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) {
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::Ok, parent);
    // A copy, so a hook may replace itself while it runs. The zero timer fires inside exec().
    if (MessageBoxHook hook = messageBoxHook())
        QTimer::singleShot(0, &box, [&box, hook, title, text, icon] {
            hook({title, text, icon, &box});
        });
    box.exec();
}

void setMessageBoxHook(MessageBoxHook hook) {
    messageBoxHook() = std::move(hook);
}
