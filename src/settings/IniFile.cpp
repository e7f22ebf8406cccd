/*
 * Parses INI text line by line into sections of key entries and stops at the first line it cannot
 * read. The constructor splits and trims the lines, and readLine sorts each into blank, comment,
 * header or key line. add puts each key into the section that current_ points at, so lines must be
 * read in file order.
 */
#include "IniFile.h"

#include <algorithm>
#include <optional>

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView withoutBlanks(QStringView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool isComment(QStringView text) {
    return text.startsWith(u'#') || text.startsWith(u';');
}

// The value without its quotes and escapes; nothing when a quote is left open.
std::optional<QString> valueOf(QStringView text) {
    QString value;
    bool quoted = false;
    // Each quote toggles and is dropped; blanks and commas inside quotes stay, because only the
    // ends were trimmed before; a backslash at the very end is kept, so "a, b"\"c reads as a, b"c.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            quoted = !quoted;
            continue;
        }
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    if (quoted)
        return std::nullopt;
    return value;
}

} // namespace

IniFile::IniFile(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = QString::fromUtf8(bytes);
    int number = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        ++number;
        if (!readLine(withoutBlanks(QStringView(text).sliced(start, end - start)), number)) {
            badLine_ = number;
            return;
        }
        // CR LF is one line end and a lone CR or LF is one too, so a CR LF b gives two lines and a
        // CR CR b gives three.
        const bool crLf = end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n';
        start = end + (crLf ? 2 : 1);
    }
}

bool IniFile::readLine(QStringView line, int number) {
    if (line.isEmpty() || isComment(line))
        return true;
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        if (close < 0)
            return false;
        const QString name = withoutBlanks(line.sliced(1, close - 1)).toString();
        const QStringView rest = withoutBlanks(line.sliced(close + 1));
        // A name of only blanks, or text after the first "]" that is not a comment, makes the line
        // bad.
        if (name.isEmpty() || !(rest.isEmpty() || isComment(rest)))
            return false;
        current_ = std::find_if(sections_.cbegin(), sections_.cend(),
                                [&](const Section& section) { return section.name == name; }) -
                   sections_.cbegin();
        if (current_ == sections_.size())
            sections_.append(Section{name, {}});
        return true;
    }
    const qsizetype equals = line.indexOf(u'=');
    // No "=", or "=" as the first character, makes the line bad; the line is already trimmed, so a
    // key is never empty.
    if (equals <= 0)
        return false;
    const std::optional<QString> value = valueOf(withoutBlanks(line.sliced(equals + 1)));
    if (!value)
        return false;
    add(withoutBlanks(line.first(equals)).toString(), *value, number);
    return true;
}

void IniFile::add(const QString& key, const QString& value, int number) {
    // Keys before any header go to an unnamed section; sections_ is still empty here, so that
    // section is index 0.
    if (current_ < 0) {
        sections_.append(Section{});
        current_ = 0;
    }
    Section& section = sections_[current_];
    for (Entry& entry : section.entries) {
        // A repeated key keeps its place from its first line but takes the later value and line
        // number, and the repeat is recorded.
        if (entry.key == key) {
            repeats_.append(Repeat{section.name, key, entry.line, number});
            entry.value = value;
            entry.line = number;
            return;
        }
    }
    section.entries.append(Entry{key, value, number});
}
