#include "HttpClient.h"
#include "QuoteSimProcess.h"

#include <QProcess>
#include <QTcpServer>
#include <csignal>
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

TEST(QuoteSim, ExitCodesFollowTheConvention) {
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress::LocalHost));
    const struct {
        QStringList arguments;
        int exitCode;
        const char* output;
    } rows[] = {
        {{"--version"}, 0, "tickerlum-quotesim 0."},
        {{"--help"}, 0, "Exit status:"},
        {{"--bogus"}, 2, "Unknown option 'bogus'"},
        {{"stray"}, 2, "Unexpected argument 'stray'"},
        {{"--port", QString::number(occupied.serverPort())}, 1, "cannot listen"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        QProcess process;
        process.start(QuoteSimProcess::executable(), row.arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), row.exitCode);
        const QByteArray all = process.readAllStandardOutput() + process.readAllStandardError();
        EXPECT_TRUE(all.contains(row.output)) << all.constData();
    }
}

TEST(QuoteSim, EndsWithZeroOnTermIntAndHup) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QProcess process;
        process.start(QuoteSimProcess::executable(), {"--port", "0"});
        ASSERT_TRUE(process.waitForStarted(10000));
        // The handlers are in place once it has told its port.
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        ASSERT_TRUE(process.readLine().startsWith("port "));
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

} // namespace
