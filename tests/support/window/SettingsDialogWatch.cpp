/*
 * Polls every 10 ms for the active modal widget until it is a CommSettingsDialog. The timer is
 * then stopped and scheduled for deletion before the action runs once.
 */
#include "SettingsDialogWatch.h"

#include "CommSettingsDialog.h"

#include <QApplication>
#include <QTimer>

void whenSettingsDialogOpens(std::function<void(CommSettingsDialog*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dialog = qobject_cast<CommSettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start(10);
}
