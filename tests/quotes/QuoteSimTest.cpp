/*
 * Runs the quote simulator as a child process. It checks that the same seed gives the same price
 * answers, that bad options exit with 2 and a message naming the value, and the exit codes of
 * version, help, unknown options and a busy port. It also checks a zero exit on TERM, INT and HUP.
 * `answersWithoutTime` starts one simulator per call and fetches answers over HTTP, `runToEnd`
 * runs short invocations to completion, and `ChildProcess` drives the signal test.
 */
#include "ChildProcess.h"
#include "HttpClient.h"
#include "QuoteSimProcess.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The answers of a few requests without their time field, which follows the clock.
QList<QByteArray> answersWithoutTime(const QStringList& simArgs, int count) {
    // Each call starts its own simulator, so every price sequence begins from the seed.
    QuoteSimProcess sim;
    EXPECT_TRUE(sim.start(simArgs)) << sim.errorString().toStdString();
    HttpClient client;
    QList<QByteArray> answers;
    for (int i = 0; i < count; ++i) {
        const QByteArray body =
            client.get(QUrl(sim.baseUrl().toString() + QStringLiteral("list=sh600519")));
        // The time is the last field, so cutting at the last comma removes it.
        answers << body.left(body.lastIndexOf(','));
    }
    return answers;
}

TEST(QuoteSim, PricesMoveTheSameWayForTheSameSeed) {
    const QList<QByteArray> first = answersWithoutTime({"--seed", "42"}, 12);
    EXPECT_EQ(first, answersWithoutTime({"--seed", "42"}, 12));
    EXPECT_NE(first, answersWithoutTime({"--seed", "43"}, 12));
    // At least two of the 12 answers differ, so prices do move.
    EXPECT_GT(QSet<QByteArray>(first.begin(), first.end()).size(), 1);
}

TEST(QuoteSim, RefusesBadOptionsWithAMessage) {
    for (const QStringList& args :
         {QStringList{"--fault", "status"}, QStringList{"--fault", "status:700"},
          QStringList{"--fault", "boom"}, QStringList{"--fault", "drop:1"},
          QStringList{"--quote", "sh600010=name,1"}, QStringList{"--port", "70000"}}) {
        const FinishedRun run = runToEnd(QuoteSimProcess::executable(), args, 10000);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        // Standard error must contain the last argument, the value that was refused.
        EXPECT_TRUE(run.standardError.contains(args.last().toUtf8()))
            << args.join(' ').toStdString();
    }
}

TEST(QuoteSim, ExitCodesFollowTheConvention) {
    // Holding a localhost port here makes the simulator's listen on it fail, which must give exit
    // code 1.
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
        const FinishedRun run = runToEnd(QuoteSimProcess::executable(), row.arguments, 10000);
        EXPECT_EQ(run.exitCode, row.exitCode);
        const QByteArray all = run.standardOutput + run.standardError;
        EXPECT_TRUE(all.contains(row.output)) << all.constData();
    }
}

TEST(QuoteSim, EndsWithZeroOnTermIntAndHup) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("output"));
        ChildProcess process(QStringLiteral("tickerlum-quotesim"));
        // Standard output goes to a file, so the test can poll it for the "port " line.
        process.setOutputFiles(output, {});
        ASSERT_TRUE(process.start(QuoteSimProcess::executable(), {"--port", "0"}))
            << process.errorString().toStdString();
        // The handlers are in place once it has told its port.
        ASSERT_TRUE(QTest::qWaitFor([&] { return readOutputFile(output).contains('\n'); }, 10000));
        ASSERT_TRUE(readOutputFile(output).startsWith("port "));
        process.signal(signalNumber);
        EXPECT_EQ(process.waitForExit(10000), 0);
    }
}

} // namespace
