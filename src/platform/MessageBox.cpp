#include "MessageBox.h"

#include <QMessageBox>
#include <utility>

namespace {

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
    // A copy, so a hook may replace itself while it runs.
    if (MessageBoxHook hook = messageBoxHook()) {
        hook(title, text, icon);
        return;
    }
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageBoxHook(MessageBoxHook hook) {
    messageBoxHook() = std::move(hook);
}
