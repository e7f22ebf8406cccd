#include "UnattendedStart.h"

#include "ErrorBox.h"
#include "LogCategories.h"
#include "PortKeeper.h"
#include "UnattendedCommands.h"

#include <QMetaObject>
#include <optional>
#include <utility>

UnattendedStart::UnattendedStart(UnattendedCommands& window, const StartupSection& settings,
                                 UnattendedIntervals intervals, QObject* parent)
    : QObject(parent), window_(window), settings_(settings), intervals_(intervals) {
    for (const QString& key : settings_.stocks)
        waiting_.push_back({key});
    retry_.setSingleShot(true);
    retry_.setInterval(intervals_.retry);
    connect(&retry_, &QTimer::timeout, this, &UnattendedStart::retryRound);
    if (settings_.openPort) {
        // The keeper opens a lost port again by itself: nobody need answer a box for it.
        window_.reportPortLossUnattended();
        keeper_ = new PortKeeper(
            window_.displayPort(),
            [this] { window_.runGuarded([this] { window_.greetDevice(); }); }, intervals_, this);
    }
    // The first requests wait in the window's event loop, which runs from exec() on.
    QMetaObject::invokeMethod(this, &UnattendedStart::begin, Qt::QueuedConnection);
}

QStringList UnattendedStart::waitingStocks() const {
    QStringList keys;
    for (const Waiting& stock : waiting_)
        keys << stock.key;
    return keys;
}

void UnattendedStart::begin() {
    addRound();
    if (keeper_ != nullptr)
        keeper_->start();
    if (settings_.startRotation)
        startRotation();
    if (!waiting_.empty())
        retry_.start();
}

void UnattendedStart::retryRound() {
    if (addRound() && settings_.startRotation)
        startRotation();
    if (!waiting_.empty())
        retry_.start();
}

bool UnattendedStart::addRound() {
    // The round's stocks leave the list; those that fail come back to it in the same order.
    std::vector<Waiting> round = std::exchange(waiting_, {});
    bool added = false;
    for (Waiting& stock : round) {
        // Closing the window ends the program, and every wait with it: a request returns at
        // once, unanswered, and says nothing about the stock.
        if (!window_.windowShown()) {
            waiting_.push_back(std::move(stock));
            continue;
        }
        switch (tryToAdd(stock)) {
        case Attempt::Added:
            added = true;
            break;
        case Attempt::Unknown:
            break;
        case Attempt::Failed:
            waiting_.push_back(std::move(stock));
            break;
        }
    }
    return added;
}

UnattendedStart::Attempt UnattendedStart::tryToAdd(Waiting& stock) {
    std::optional<QuoteOutcome> outcome;
    QString error;
    catchErrors([&] { outcome = window_.addStockRow(stock.key.toLatin1()); },
                [&](const QString& text) { error = text; });
    const QByteArray key = stock.key.toLatin1();
    if (!window_.windowShown() && outcome != QuoteOutcome::Fields)
        return Attempt::Failed;
    if (outcome == QuoteOutcome::Fields) {
        if (stock.failures > 0)
            qCInfo(lcQuotes, "start-up list: %s added at attempt %d", key.constData(),
                   stock.failures + 1);
        return Attempt::Added;
    }
    if (outcome == QuoteOutcome::TooShort) {
        window_.setStatusText(QStringLiteral("行情服务不认识 %1，已从启动列表略过").arg(stock.key));
        qCWarning(lcQuotes,
                  "start-up list: the quote service does not know %s (its answer is too short "
                  "for a quote); left out",
                  key.constData());
        return Attempt::Unknown;
    }

    ++stock.failures;
    QString reason;
    if (outcome) {
        // No current date: "Add"'s own text for it is in the status bar already.
        reason = QStringLiteral("no answer with a current date in five requests");
    } else {
        // Where "Add" would open the error box.
        reason = error.isEmpty() ? QStringLiteral("unknown error") : error;
        window_.setStatusText(
            QStringLiteral("%1 暂未加入列表，%2 秒后再试：%3")
                .arg(stock.key)
                .arg(std::chrono::duration_cast<std::chrono::seconds>(intervals_.retry).count())
                .arg(errorBoxText(error)));
    }
    // One warning a stock; the attempts after it only with debug output on.
    if (stock.failures == 1)
        qCWarning(lcQuotes, "start-up list: %s not added yet: %s; trying again every %s",
                  key.constData(), qPrintable(reason), intervalText(intervals_.retry).constData());
    else
        qCDebug(lcQuotes, "start-up list: %s not added at attempt %d: %s", key.constData(),
                stock.failures, qPrintable(reason));
    return Attempt::Failed;
}

void UnattendedStart::startRotation() {
    // As "Auto" does, but a closed port is no reason for a box here: the port keeper sees to it.
    window_.runGuarded([this] { window_.startRotation(); });
}

void startUnattended(UnattendedCommands& window, const StartupSection& settings, QObject* parent) {
    if (settings.any())
        new UnattendedStart(window, settings, {}, parent); // the parent deletes it
}
