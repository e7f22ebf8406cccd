#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The command line of each of our programs, parsed with one convention: -h/--help and
// -v/--version print to standard output and end with 0; an unknown option, a missing or bad
// value and a stray argument are usage errors, printed on standard error with a pointer to
// --help, and end with 2. The help text closes with the sections the program adds (files,
// environment, ...) and the exit status, which is how help2man turns it into the man page.
//
// Works before any application object exists, so --help and --version need no display.
class ProgramCommandLine {
public:
    static constexpr int kUsageError = 2;

    // description: what the program does, in a few lines, for the top of the help text.
    ProgramCommandLine(QString program, const QString& description);

    // The program's own options go here; read them back through it after parse().
    QCommandLineParser& parser() { return parser_; }

    // What SIGTERM, SIGINT and SIGHUP do, for the help's "Signals" section.
    void setSignalsText(const QString& text) { signalsText_ = text; }
    // What exit code 1 means, for the help's "Exit status" section.
    void setFailureMeaning(const QString& text) { failureMeaning_ = text; }
    // A section after those, such as "Environment" or "Files" (help2man makes them sections of
    // the man page). Each line of text is indented by two spaces in the help; "TERM  text" lines,
    // with continuation lines indented to the text, become tagged paragraphs.
    void addHelpSection(const QString& title, const QString& text);

    // Parses the arguments (argv[0] included). An exit code when the program should end now
    // (0 after --help or --version, 2 after a usage error); nothing when it should go on.
    std::optional<int> parse(const QStringList& arguments);
    std::optional<int> parse(int argc, char** argv);

    // Reports a usage error the program found itself, such as an option value out of range,
    // the way the parser's own are reported. Returns kUsageError.
    int usageError(const QString& message) const;

    QString helpText() const;
    QString versionText() const;

private:
    QString program_;
    QCommandLineParser parser_;
    QList<std::pair<QString, QString>> sections_;
    QString signalsText_;
    QString failureMeaning_;
};
