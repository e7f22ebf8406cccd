/*
 * Shows errors in a stop box titled with the application title, adding a missing full stop.
 */
#include "ErrorBox.h"

#include "AppTitle.h"
#include "MessageBox.h"

QString errorBoxText(const QString& text) {
    // "Timeout" becomes "Timeout."; "Failed!" stays as it is, since '!' lies below '.'.
    if (!text.isEmpty() && text.back() > QChar(u'.'))
        return text + u'.';
    return text;
}

void showErrorBox(QWidget* parent, const QString& text) {
    showMessageBox(parent, kAppTitle, errorBoxText(text), MessageIcon::Stop);
}
