/*
 * Wraps QCommandLineParser with fixed help and version options and turns a parse into an exit
 * decision. The help text is assembled from Qt's option list, a rewritten usage line and the
 * sections the program registered. Sections added after parse still appear, since the text is
 * built when it is printed.
 */
#include "ProgramCommandLine.h"

#include "ProgramVersion.h"

#include <cstdio>

namespace {

const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

// The text is encoded with the local 8-bit codec and flushed, so it is out before an early exit
// and keeps its order against the other stream.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

ProgramCommandLine::ProgramCommandLine(QString program, const QString& description)
    : program_(std::move(program)) {
    parser_.setApplicationDescription(description);
    // kHelp and kVersion are the long names that parse later queries with isSet.
    parser_.addOption({{QStringLiteral("h"), kHelp}, QStringLiteral("Show this help and exit.")});
    parser_.addOption(
        {{QStringLiteral("v"), kVersion}, QStringLiteral("Show the version and exit.")});
}

void ProgramCommandLine::addHelpSection(const QString& title, const QString& text) {
    sections_.push_back({title, text});
}

// Every argv entry is decoded, argv[0] included, because the parser takes the first element as the
// program name.
std::optional<int> ProgramCommandLine::parse(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parse(arguments);
}

std::optional<int> ProgramCommandLine::parse(const QStringList& arguments) {
    if (!parser_.parse(arguments))
        return usageError(parser_.errorText());
    // Help and version win over everything else on the line, as in GNU programs.
    if (parser_.isSet(kHelp)) {
        print(stdout, helpText());
        return 0;
    }
    if (parser_.isSet(kVersion)) {
        print(stdout, versionText());
        return 0;
    }
    // Only the first stray argument is named: "prog foo bar" reports "Unexpected argument 'foo'.".
    if (!parser_.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("Unexpected argument '%1'.").arg(parser_.positionalArguments().first()));
    return std::nullopt;
}

int ProgramCommandLine::usageError(const QString& message) const {
    // %1 appears twice and is filled with the program both times: program "ticker", message "x"
    // gives "ticker: x" and "Try 'ticker --help' for more information.".
    print(stderr,
          QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program_, message));
    return kUsageError;
}

QString ProgramCommandLine::versionText() const {
    return QStringLiteral("%1 %2\n").arg(program_, QLatin1String(kProgramVersion));
}

QString ProgramCommandLine::helpText() const {
    // Qt's text names the executable as it was typed, or not at all before the application
    // object exists: the usage line names the program instead.
    QString text = parser_.helpText();
    // Everything up to Qt's first newline, its usage line, is replaced; the newline itself is
    // kept.
    text = QStringLiteral("Usage: %1 [options]").arg(program_) + text.mid(text.indexOf(u'\n'));
    // Empty lines get no indent, so a body ending in '\n' ends with one blank line.
    const auto indent = [](const QString& body) {
        QString out;
        for (const QString& line : body.split(u'\n'))
            out += line.isEmpty() ? QStringLiteral("\n") : QStringLiteral("  ") + line + u'\n';
        return out;
    };
    if (!signalsText_.isEmpty())
        text += QStringLiteral("\nSignals:\n") + indent(signalsText_);
    QString status = QStringLiteral("0  success\n");
    if (!failureMeaning_.isEmpty())
        status += QStringLiteral("1  ") + failureMeaning_ + u'\n';
    // No trailing newline here, since indent ends each line with one.
    status += QStringLiteral("2  usage error: an unknown option, a missing or bad value");
    text += QStringLiteral("\nExit status:\n") + indent(status);
    for (const auto& [title, body] : sections_)
        text += u'\n' + title + QStringLiteral(":\n") + indent(body);
    return text;
}
