#pragma once

#include <QByteArray>
#include <QString>

// One --fault option: KIND[:ARG][@KEY][#COUNT][~SKIP]. Without @KEY it applies to every quote
// request, without #COUNT to every matching request; with #COUNT to the first COUNT matching
// ones only. ~SKIP lets the first SKIP matching requests through first, so a stock can be added
// and go wrong later.
class FaultRule {
public:
    enum class Kind {
        Status,       // status:N - answer with HTTP status N
        Delay,        // delay:MS - answer MS milliseconds late
        Drop,         // drop - close the connection without an answer
        Truncate,     // truncate - close the connection half-way through the body
        Redirect,     // redirect[:LOCATION] - 302 to LOCATION (default <prefix>/moved/list=<key>)
        OldDate,      // old-date[:DATE] - the date field reads DATE (default 2019-06-28)
        BadDate,      // bad-date[:TEXT] - the date field reads TEXT (default 2019/06/28)
        ExtraField,   // extra-field - one more field after the time
        NoQuotes,     // no-quotes - a body without any double quote
        BadGbk,       // bad-gbk - bytes that are not GBK in front of the name
        Huge,         // huge[:BYTES] - a body of BYTES bytes (default 10 MiB)
        ManyFields,   // many-fields[:N] - N fields in all, date still second to last (default 40)
        BadCurrent,   // bad-current[:TEXT] - the current price reads TEXT (default "n/a")
        BadPrevious,  // bad-previous[:TEXT] - the previous close reads TEXT (default "n/a")
        ZeroPrevious, // zero-previous - the previous close reads 0.000
    };

    // Throws std::invalid_argument with a message for the user.
    static FaultRule parse(const QString& option);
    static QString help();

    // Whether the rule applies to this request of key; counts the request if it does.
    bool claim(const QByteArray& key);

    Kind kind() const { return kind_; }
    int number() const { return number_; }
    const QByteArray& text() const { return text_; }

private:
    Kind kind_ = Kind::Status;
    int number_ = 0;
    QByteArray text_;
    QByteArray key_;     // empty: every key
    int remaining_ = -1; // -1: no limit
    int skip_ = 0;       // matching requests still to let through
};
