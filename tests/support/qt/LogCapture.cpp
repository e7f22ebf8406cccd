/*
 * While a LogCapture lives, each Qt message its category lets through is stored as a "category:
 * message" line in that object, from whichever thread logged it; the destructor puts the earlier
 * handler back.
 */
#include "LogCapture.h"

#include <algorithm>
#include <atomic>

namespace {

// Read by whichever thread logs.
std::atomic<LogCapture*> active{nullptr};

} // namespace

LogCapture::LogCapture() {
    // Set before the handler goes in, so the first message that reaches handle already finds this
    // object.
    active = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void LogCapture::handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
    LogCapture* capture = active.load();
    if (capture == nullptr)
        return;
    std::lock_guard lock(capture->mutex_);
    capture->lines_ << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
}

QStringList LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

QStringList LogCapture::linesWith(const QStringList& parts) const {
    QStringList found;
    // With no parts every line is returned, since all_of over an empty list holds.
    for (const QString& line : lines()) {
        if (std::all_of(parts.begin(), parts.end(),
                        [&](const QString& part) { return line.contains(part); }))
            found << line;
    }
    return found;
}
