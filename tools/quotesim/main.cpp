// tickerlum-quotesim: a local quote service for tests, scripts/run and anyone without one.

#include "FaultRule.h"
#include "ProgramCommandLine.h"
#include "QuoteServer.h"
#include "RequestLineTap.h"
#include "StockTable.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

// Splits KEY=NAME,PREVIOUS,CURRENT at the first '=' and then at commas, so
// sh600010=包钢股份,2.180,2.170 pins sh600010 with previous 2.180 and current 2.170. A missing '='
// gives -1 and a leading '=' gives 0, and both are rejected. So are a name containing a comma,
// which yields more than three parts, and any double quote, since the answer wraps its fields in
// double quotes.
void pinQuote(StockTable& stocks, const QString& option) {
    const qsizetype equals = option.indexOf(QLatin1Char('='));
    const QStringList parts = option.mid(equals + 1).split(QLatin1Char(','));
    if (equals <= 0 || parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() ||
        parts[2].isEmpty() || option.contains(QLatin1Char('"')))
        throw std::invalid_argument(QStringLiteral("--quote %1: expected KEY=NAME,PREVIOUS,CURRENT")
                                        .arg(option)
                                        .toStdString());
    // The figures are passed on as UTF-8 bytes without numeric checks, so they reach the answers
    // exactly as typed.
    stocks.pin(option.left(equals).toUtf8(), parts[0], parts[1].toUtf8(), parts[2].toUtf8());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tickerlum-quotesim"));

    ProgramCommandLine commandLine(
        QStringLiteral("tickerlum-quotesim"),
        QStringLiteral(
            "A local quote service on 127.0.0.1. GET <prefix>/list=<key> answers in GBK:\n"
            "  var q_<key>=\"<name>,<open>,<previous close>,<current>,...,<date>,<time>\";\n"
            "with 32 fields, today's date second to last. Unknown keys get var q_<key>=\"\";\n"
            "Prices have three decimals for sh keys and two for sz keys, and move a little on\n"
            "every request. Every answer sets the cookie tlsession=<n>.\n"
            "On start it prints \"port <n>\" and \"base http://127.0.0.1:<n>/\" on standard "
            "output.\n\n") +
            FaultRule::help());
    QCommandLineParser& parser = commandLine.parser();
    parser.addOptions({
        {QStringLiteral("port"),
         QStringLiteral("Port to listen on; 0 picks a free one (default 18330)."),
         QStringLiteral("n"), QStringLiteral("18330")},
        {QStringLiteral("seed"),
         QStringLiteral("Seed of the price moves, for the same answers every run (default: "
                        "random)."),
         QStringLiteral("n")},
        {QStringLiteral("quote"),
         QStringLiteral("Answer KEY with exactly these figures, e.g. "
                        "sh600010=包钢股份,2.180,2.170. Repeatable."),
         QStringLiteral("KEY=NAME,PREVIOUS,CURRENT")},
        {QStringLiteral("fault"), QStringLiteral("A fault, see above. Repeatable."),
         QStringLiteral("KIND[:ARG][@KEY][#COUNT]")},
        {QStringLiteral("log-requests"),
         QStringLiteral("Write each request to standard error as one JSON line: n, method, "
                        "target, version, key, headers.")},
        {QStringLiteral("list"), QStringLiteral("Print the built-in stocks and exit.")},
    });
    commandLine.setSignalsText(QStringLiteral("SIGTERM, SIGINT and SIGHUP stop the service; the "
                                              "exit status is then 0."));
    commandLine.setFailureMeaning(QStringLiteral("the port cannot be listened on"));
    // A value means parsing has already settled the outcome, and main returns that status without
    // starting the service.
    if (const std::optional<int> exitCode = commandLine.parse(QCoreApplication::arguments()))
        return *exitCode;

    bool ok = false;
    // toUInt rejects negative and non-numeric text. A value of 0 is accepted and lets the system
    // pick a port, which the startup line then reports.
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port > 65535)
        return commandLine.usageError(QStringLiteral("--port %1: not a port number")
                                          .arg(parser.value(QStringLiteral("port"))));
    // Without --seed, each run draws a fresh seed, so price moves differ between runs.
    quint32 seed = std::random_device{}();
    if (parser.isSet(QStringLiteral("seed"))) {
        seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            return commandLine.usageError(QStringLiteral("--seed %1: not a number")
                                              .arg(parser.value(QStringLiteral("seed"))));
    }

    // Pins are applied after the built-ins are loaded, so a --quote for a built-in key overrides
    // it.
    StockTable stocks(seed);
    QList<FaultRule> faults;
    // Quotes are applied in command-line order, so a later one for the same key wins. A malformed
    // --quote or --fault becomes a usage error carrying the message that names the option.
    try {
        for (const QString& option : parser.values(QStringLiteral("quote")))
            pinQuote(stocks, option);
        for (const QString& option : parser.values(QStringLiteral("fault")))
            faults << FaultRule::parse(option);
    } catch (const std::invalid_argument& error) {
        return commandLine.usageError(QString::fromUtf8(error.what()));
    }
    // --list is handled after quotes and faults are checked, so a bad option still fails and newly
    // pinned keys appear in the list.
    if (parser.isSet(QStringLiteral("list"))) {
        for (const QString& line : stocks.describe())
            std::printf("%s\n", line.toUtf8().constData());
        return 0;
    }

    // The server takes the listening socket as its child: made after the server, the socket
    // also goes first when a signal ends the loop, and is not freed twice.
    QuoteServer server(stocks, faults, parser.isSet(QStringLiteral("log-requests")));
    RequestLineTap tap;
    // Listens only on the loopback address. A failure here gives exit status 1, the failure
    // meaning set above.
    if (!tap.listen(QHostAddress::LocalHost, quint16(port))) {
        std::fprintf(stderr, "tickerlum-quotesim: cannot listen on 127.0.0.1:%u: %s\n", port,
                     tap.errorString().toLocal8Bit().constData());
        return 1;
    }
    // The server is bound only after listening has succeeded.
    server.bind(&tap);

    TerminationSignals terminationSignals;
    // Any of the termination signals ends the event loop with status 0.
    QObject::connect(&terminationSignals, &TerminationSignals::received,
                     [] { QCoreApplication::exit(0); });

    // The port lines are printed only once the socket is listening and bound. They are flushed at
    // once because standard output is buffered when piped, so a script reading them can connect as
    // soon as they appear.
    std::printf("port %u\nbase http://127.0.0.1:%u/\n", tap.serverPort(), tap.serverPort());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
