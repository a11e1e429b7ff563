#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One catalogue CSV file (price grids, ranges, extras, account lists) read
// whole into a header and rows of text cells, with the simple queries the
// catalogue, pricing and order code ask of it. Made on the stack per use.
//
// Header names are simplified and lower-cased; rows are padded to the
// header's length; cells are never trimmed; every comparison is exact.
class csvParser
{
public:
    // `path` with or without ".csv". A file missing below "V3VelaData" is
    // looked for in the partner tree. `quiet` suppresses the open failures.
    explicit csvParser(const QString &path, bool quiet = false);

    void loadData(const QString &text, const QString &path);

    QStringList selectWhere(const QStringList &selectColumns, const QStringList &whereColumns,
                            const QStringList &whereValues) const;
    QString lookup(const QString &whereColumn, const QString &value, const QString &selectColumn) const;
    QStringList distinctWhere(const QString &whereColumn, const QString &value, const QString &selectColumn) const;
    QStringList columnByName(const QString &name) const;
    QStringList column(int index) const;
    QString cell(int row, int index) const;

    // Catalogue files have a few thousand lines; anything far beyond this
    // is not a catalogue file and is refused rather than read into memory.
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;

    // Decodes a catalogue file: a byte-order mark decides; otherwise valid
    // UTF-8; otherwise Windows-1252, the code page the catalogues were
    // made in.
    static QString decodeText(const QByteArray &bytes);

    QString fileName;
    QList<QStringList> rows;
    QStringList header;

    // A file as read: what the reader holds, and what was wrong with it (told
    // in the log on every use, as each reader tells it).
    struct Parsed
    {
        enum Problem { None, NoLines, NoData };
        QString fileName;
        QStringList header;
        QList<QStringList> rows;
        Problem problem = None;
        bool textTooShort = false;
    };

private:
    // Reads (or takes from what was kept of the unchanged file) the file at
    // path, found whatever the case of its elements.
    static bool readFile(const QString &path, Parsed *parsed, QString *errorText);
    static void parse(const QString &text, const QString &path, Parsed *parsed);
    static void report(const Parsed &parsed);
};
