#pragma once

#include <QStringList>
#include <QtMessageHandler>
#include <mutex>

// Collects what the code under test logs through Qt's logging, from any thread, as
// "category: message" lines, while it lives. Only messages their category lets through reach
// it, as they would reach standard error. One at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // The lines that contain every one of the parts.
    QStringList linesWith(const QStringList& parts) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    mutable std::mutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};
