#include "HttpClient.h"
#include "QuoteSimProcess.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The answers of a few requests without their time field, which follows the clock.
QList<QByteArray> answersWithoutTime(const QStringList& simArgs, int count) {
    QuoteSimProcess sim;
    EXPECT_TRUE(sim.start(simArgs)) << sim.errorString().toStdString();
    HttpClient client;
    QList<QByteArray> answers;
    for (int i = 0; i < count; ++i) {
        const QByteArray body =
            client.get(QUrl(sim.baseUrl().toString() + QStringLiteral("list=sh600519")));
        answers << body.left(body.lastIndexOf(','));
    }
    return answers;
}

TEST(QuoteSim, PricesMoveTheSameWayForTheSameSeed) {
    const QList<QByteArray> first = answersWithoutTime({"--seed", "42"}, 12);
    EXPECT_EQ(first, answersWithoutTime({"--seed", "42"}, 12));
    EXPECT_NE(first, answersWithoutTime({"--seed", "43"}, 12));
    EXPECT_GT(QSet<QByteArray>(first.begin(), first.end()).size(), 1);
}

TEST(QuoteSim, RefusesBadOptionsWithAMessage) {
    for (const QStringList& args :
         {QStringList{"--fault", "status"}, QStringList{"--fault", "status:700"},
          QStringList{"--fault", "boom"}, QStringList{"--fault", "drop:1"},
          QStringList{"--quote", "sh600010=name,1"}, QStringList{"--port", "70000"}}) {
        QProcess process;
        process.start(QuoteSimProcess::executable(), args);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardError().contains(args.last().toUtf8()))
            << args.join(' ').toStdString();
    }
}

} // namespace
