/*
 * Turns one --fault option into a FaultRule and decides, request by request, whether that rule
 * fires. parse strips the suffixes from the right in a fixed order: ~SKIP, then #COUNT, then @KEY.
 * It then splits KIND from ARG at the first colon and looks KIND up in kKinds, and a switch reads
 * the argument or fills in the kind's default. claim is called once per quote request and spends
 * the skip count before the firing count.
 */
#include "FaultRule.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

// One row of the kind table; parse checks only None and argumentRequired, and the switch in parse
// decides how an argument is read.
struct KindName {
    FaultRule::Kind kind;
    const char* name;
    enum { None, Number, Text } argument;
    bool argumentRequired;
};

using Kind = FaultRule::Kind;
constexpr std::array kKinds{
    KindName{Kind::Status, "status", KindName::Number, true},
    KindName{Kind::Delay, "delay", KindName::Number, true},
    KindName{Kind::Drop, "drop", KindName::None, false},
    KindName{Kind::Truncate, "truncate", KindName::None, false},
    KindName{Kind::Redirect, "redirect", KindName::Text, false},
    KindName{Kind::OldDate, "old-date", KindName::Text, false},
    KindName{Kind::BadDate, "bad-date", KindName::Text, false},
    KindName{Kind::ExtraField, "extra-field", KindName::None, false},
    KindName{Kind::NoQuotes, "no-quotes", KindName::None, false},
    KindName{Kind::BadGbk, "bad-gbk", KindName::None, false},
    KindName{Kind::Huge, "huge", KindName::Number, false},
    KindName{Kind::ManyFields, "many-fields", KindName::Number, false},
    KindName{Kind::BadCurrent, "bad-current", KindName::Text, false},
    KindName{Kind::BadPrevious, "bad-previous", KindName::Text, false},
    KindName{Kind::ZeroPrevious, "zero-previous", KindName::None, false},
};

// Each parse error names the whole option, so the user can tell which of several --fault options
// failed.
std::invalid_argument badOption(const QString& option, const QString& why) {
    return std::invalid_argument(QStringLiteral("--fault %1: %2").arg(option, why).toStdString());
}

// toInt fails on empty or non-numeric text, so "status:" and "status:abc" get the same message as
// an out-of-range value; both bounds are inclusive.
int parseNumber(const QString& option, const QString& text, int minimum, int maximum) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw badOption(option, QStringLiteral("'%1' is not a number from %2 to %3")
                                    .arg(text)
                                    .arg(minimum)
                                    .arg(maximum));
    return value;
}

} // namespace

FaultRule FaultRule::parse(const QString& option) {
    FaultRule rule;
    QString rest = option;
    // Markers are found by their last occurrence, so a '~', '#' or '@' inside ARG or KEY is read
    // as a marker. For example, status:503@sh600010#2~1 gives skip 1, count 2, key sh600010 and
    // argument 503.
    if (const qsizetype tilde = rest.lastIndexOf(QLatin1Char('~')); tilde >= 0) {
        rule.skip_ = parseNumber(option, rest.mid(tilde + 1), 1, 1000000);
        rest.truncate(tilde);
    }
    if (const qsizetype hash = rest.lastIndexOf(QLatin1Char('#')); hash >= 0) {
        rule.remaining_ = parseNumber(option, rest.mid(hash + 1), 1, 1000000);
        rest.truncate(hash);
    }
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        rule.key_ = rest.mid(at + 1).toUtf8();
        if (rule.key_.isEmpty())
            throw badOption(option, QStringLiteral("the key after '@' is empty"));
        rest.truncate(at);
    }
    // The first colon splits, so an argument such as a URL may itself contain colons.
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? rest : rest.left(colon);
    const QString argument = colon < 0 ? QString() : rest.mid(colon + 1);

    const auto found = std::find_if(kKinds.begin(), kKinds.end(), [&](const KindName& k) {
        return name == QLatin1String(k.name);
    });
    if (found == kKinds.end())
        throw badOption(option, QStringLiteral("unknown kind '%1'").arg(name));
    rule.kind_ = found->kind;
    // A kind that needs an argument fails here when there is no colon, and a colon after a kind
    // that takes none fails below; an empty argument after a colon is left to the switch.
    if (colon < 0 && found->argumentRequired)
        throw badOption(option, QStringLiteral("%1 needs an argument").arg(name));
    if (colon >= 0 && found->argument == KindName::None)
        throw badOption(option, QStringLiteral("%1 takes no argument").arg(name));

    switch (rule.kind_) {
    case Kind::Status:
        rule.number_ = parseNumber(option, argument, 100, 599);
        break;
    case Kind::Delay:
        rule.number_ = parseNumber(option, argument, 0, 3600000);
        break;
    case Kind::Huge:
        // Without an argument, huge pads to 10485760 bytes and many-fields makes 40 fields; the
        // minimum of 2 leaves room for date and time.
        rule.number_ = colon < 0 ? 10 * 1024 * 1024 : parseNumber(option, argument, 1, 1 << 30);
        break;
    case Kind::ManyFields:
        rule.number_ = colon < 0 ? 40 : parseNumber(option, argument, 2, 100000);
        break;
    case Kind::OldDate:
        rule.text_ = colon < 0 ? QByteArray("2019-06-28") : argument.toUtf8();
        break;
    case Kind::BadDate:
        rule.text_ = colon < 0 ? QByteArray("2019/06/28") : argument.toUtf8();
        break;
    case Kind::BadCurrent:
    case Kind::BadPrevious:
        rule.text_ = colon < 0 ? QByteArray("n/a") : argument.toUtf8();
        break;
    // Without an argument, or with an empty one, text_ stays empty, and QuoteServer::plan then
    // keeps its default Location under the request's own prefix.
    case Kind::Redirect:
        rule.text_ = argument.toUtf8();
        break;
    default:
        break;
    }
    return rule;
}

// A request for another key spends neither the skip nor the count. With #2~1, the first matching
// request is let through, the second and third fire, and every later one is refused because
// remaining_ stays 0. The value -1 is never decremented, so it never runs out.
bool FaultRule::claim(const QByteArray& key) {
    if (!key_.isEmpty() && key_ != key)
        return false;
    if (skip_ > 0) {
        --skip_;
        return false;
    }
    if (remaining_ == 0)
        return false;
    if (remaining_ > 0)
        --remaining_;
    return true;
}

// The text repeats the defaults chosen in parse, so the two must change together.
QString FaultRule::help() {
    return QStringLiteral(
        "Faults (--fault KIND[:ARG][@KEY][#COUNT][~SKIP], repeatable; @KEY limits the fault to\n"
        "one stock key, #COUNT to the first COUNT matching requests, ~SKIP lets the first SKIP\n"
        "matching requests through unharmed):\n"
        "  status:N            answer with HTTP status N (100-599)\n"
        "  delay:MS            answer MS milliseconds late (adds up with other delays)\n"
        "  drop                close the connection without an answer\n"
        "  truncate            close the connection half-way through the body\n"
        "  redirect[:LOCATION] answer 302 with Location LOCATION (default: .../moved/list=KEY,\n"
        "                      which answers normally if a client follows it)\n"
        "  old-date[:DATE]     the date field reads DATE (default 2019-06-28); a date in the\n"
        "                      YYYY-MM-DD form passes the program's check however old it is\n"
        "  bad-date[:TEXT]     the date field reads TEXT (default 2019/06/28), which fails the\n"
        "                      program's date check\n"
        "  extra-field         one more field after the time, so the date is no longer second\n"
        "                      to last\n"
        "  no-quotes           a body without double quotes\n"
        "  bad-gbk             bytes that are not GBK in front of the stock name\n"
        "  huge[:BYTES]        a body of BYTES bytes (default 10485760)\n"
        "  many-fields[:N]     N fields in all, date and time still last (default 40)\n"
        "  bad-current[:TEXT]  the current price reads TEXT (default n/a)\n"
        "  bad-previous[:TEXT] the previous close reads TEXT (default n/a)\n"
        "  zero-previous       the previous close reads 0.000\n");
}
