#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// The text of an INI file, as people write one by hand:
//
//     # a comment: a line whose first non-blank character is '#' or ';'
//     [section]
//     key = value
//
// UTF-8, with or without a byte order mark; lines end in LF, CR LF or CR. Blanks (spaces and
// tabs) around section names, keys and values are dropped; names and keys keep their case. A
// value is the rest of its line, ';' and '#' included. A part in double quotes keeps its blanks
// and commas, as QSettings has it; a backslash takes the next character as it is, so \" and
// \\ read as QSettings reads them (its C escapes such as \n and \x41 are not decoded). After a
// section's "]" only a comment may follow.
class IniFile {
public:
    struct Entry {
        QString key;
        QString value;
        int line = 0; // of the value that counts
    };
    struct Section {
        QString name;         // empty for keys before the first section
        QList<Entry> entries; // each key once, in the order of its first line
    };
    // A key given again in its section: the value on line counts, not the one on earlierLine.
    struct Repeat {
        QString section;
        QString key;
        int earlierLine = 0;
        int line = 0;
    };

    // Reads the text up to its end or up to the first line that is none of the above.
    explicit IniFile(QByteArrayView text);

    // That line, counted from 1; 0 when every line could be read.
    int badLine() const { return badLine_; }
    // In the order of their first header; a section given twice is one section.
    const QList<Section>& sections() const { return sections_; }
    const QList<Repeat>& repeats() const { return repeats_; }

private:
    bool readLine(QStringView line, int number);
    void add(const QString& key, const QString& value, int number);

    QList<Section> sections_;
    QList<Repeat> repeats_;
    qsizetype current_ = -1; // the section a key line goes to
    int badLine_ = 0;
};
