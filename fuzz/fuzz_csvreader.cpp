// The catalogue CSV reader: any bytes as a downloaded catalogue file, read
// from disk (decode, then parse) and queried as the pricing code does.
//
// Always: the rows are the file's non-empty lines after the header, each at
// least as long as the header and cut at the commas outside quotes, with
// the quotes gone; every query agrees with a plain scan of those rows; and
// the rows written back as CSV read back the same.

#include "fuzzsupport.h"

#include "csvparser.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace {

QString s_folder;

QString show(const QStringList &list)
{
    return QLatin1Char('[') + list.join(QStringLiteral("|")) + QLatin1Char(']');
}

// The reading rule in its plainest form: a quote switches quoting and is
// dropped, a comma outside quotes ends a cell, the line's end ends the last.
QStringList referenceCells(const QString &line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
            cells.append(std::exchange(cell, QString()));
        else
            cell.append(c);
    }
    cells.append(cell);
    return cells;
}

void checkReader(const csvParser &csv, const QString &text, const QString &path)
{
    // Split by hand: a regular expression gives up on text that is not
    // valid UTF-16, which a file with a byte-order mark can decode to.
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!line.isEmpty())
                lines.append(std::exchange(line, QString()));
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    const bool keepBareHeader = path.contains(QLatin1String("/_"));

    if (lines.isEmpty() || (lines.size() == 1 && !keepBareHeader)) {
        FUZZ_CHECK(csv.header.isEmpty() && csv.rows.isEmpty(), show(csv.header));
        return;
    }

    QStringList header;
    for (const QString &name : lines.first().split(QLatin1Char(',')))
        header.append(name.simplified().toLower());
    FUZZ_CHECK(csv.header == header, show(csv.header) + QStringLiteral(" vs ") + show(header));
    FUZZ_CHECK(csv.rows.size() == lines.size() - 1, QString::number(csv.rows.size()));
    for (int r = 0; r < csv.rows.size(); ++r) {
        QStringList expected = referenceCells(lines.at(r + 1));
        while (expected.size() < header.size())
            expected.append(QString());
        FUZZ_CHECK(csv.rows.at(r) == expected, show(csv.rows.at(r)) + QStringLiteral(" vs ") + show(expected));
    }
}

// The first row whose cells in `where` equal `values`, by plain scan.
int firstMatch(const csvParser &csv, const QList<int> &where, const QStringList &values)
{
    for (int r = 0; r < csv.rows.size(); ++r) {
        bool match = true;
        for (int k = 0; k < where.size() && match; ++k)
            match = csv.rows.at(r).at(where.at(k)) == values.at(k);
        if (match)
            return r;
    }
    return -1;
}

void checkQueries(const csvParser &csv, uint seed)
{
    const QStringList &header = csv.header;
    if (csv.rows.isEmpty() || header.isEmpty())
        return;
    const int r = int(seed % uint(csv.rows.size()));
    const QStringList &row = csv.rows.at(r);

    // A query made from one row's own cells finds that row or an earlier
    // one with the same cells.
    const QString w1 = header.at(int(seed % uint(header.size())));
    const QString w2 = header.at(int((seed / 7) % uint(header.size())));
    const QStringList whereNames{w1, w2};
    const QList<int> where{header.indexOf(w1), header.indexOf(w2)};
    const QStringList values{row.at(where.at(0)), row.at(where.at(1))};
    const int found = firstMatch(csv, where, values);
    FUZZ_CHECK(found >= 0 && found <= r, QString::number(found));
    QStringList expected;
    for (const QString &name : header)
        expected.append(csv.rows.at(found).at(header.indexOf(name)));
    const QStringList selected = csv.selectWhere(header, whereNames, values);
    FUZZ_CHECK(selected == expected, show(selected) + QStringLiteral(" vs ") + show(expected));
    FUZZ_CHECK(csv.selectWhere(header, whereNames, values.mid(0, 1)).isEmpty(), show(whereNames));
    FUZZ_CHECK(csv.selectWhere(header, QStringList(), QStringList()).isEmpty(), QString());

    const QString s = header.at(int((seed / 3) % uint(header.size())));
    const int first = firstMatch(csv, {where.at(0)}, {values.at(0)});
    FUZZ_CHECK(csv.lookup(w1, values.at(0), s) == csv.rows.at(first).at(header.indexOf(s)), w1 + QLatin1Char('/') + s);

    QStringList distinct;
    if (!values.at(0).trimmed().isEmpty()) {
        for (const QStringList &other : csv.rows) {
            const QString &c = other.at(header.indexOf(s));
            if (other.at(where.at(0)) == values.at(0) && !c.isEmpty() && !distinct.contains(c))
                distinct.append(c);
        }
    }
    FUZZ_CHECK(csv.distinctWhere(w1, values.at(0), s) == distinct, show(distinct));

    const int index = int(seed % uint(row.size() + 2)) - 1;
    QStringList column;
    for (const QStringList &other : csv.rows) {
        if (index >= 0 && other.size() > index)
            column.append(other.at(index));
    }
    FUZZ_CHECK(csv.column(index) == column, QString::number(index));
    FUZZ_CHECK(csv.columnByName(s) == csv.column(header.indexOf(s)), s);
    FUZZ_CHECK(csv.cell(r, index) == (index >= 0 && index < row.size() ? row.at(index) : QString()),
               QString::number(index));
    FUZZ_CHECK(csv.cell(csv.rows.size(), 0).isEmpty() && csv.cell(-1, 0).isEmpty(), QString());
}

// The reader's rows written out as CSV, every cell in quotes.
QString written(const csvParser &csv)
{
    QString header = csv.header.join(QLatin1Char(','));
    if (header.isEmpty())
        header = QStringLiteral(" "); // one nameless column, on a line that is not dropped
    QString out = header + QLatin1Char('\n');
    for (const QStringList &row : csv.rows) {
        QStringList quoted;
        for (const QString &cell : row)
            quoted.append(QLatin1Char('"') + cell + QLatin1Char('"'));
        out += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    s_folder = FuzzSupport::scratchFolder();
    QDir().mkpath(s_folder + QStringLiteral("/V3VelaData/Products/Roller/Prices"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QString text = csvParser::decodeText(bytes);
    if (!bytes.startsWith("\xef\xbb\xbf") && QString::fromUtf8(bytes).toUtf8() == bytes)
        FUZZ_CHECK(text == QString::fromUtf8(bytes), text);

    uint seed = 0;
    for (size_t i = 0; i < size && i < 4; ++i)
        seed = seed * 251 + data[i];

    // As the text of a catalogue file; for one input in eight also read
    // from disk (each read reserves the reader's whole size allowance, which
    // the address sanitizer makes costly); and as the text of a template
    // folder ("/_"), whose header-only files keep their header.
    const QString path = s_folder + QStringLiteral("/V3VelaData/Products/Roller/Prices/A.csv");
    csvParser catalogue(QString(), true);
    catalogue.loadData(text, path);
    checkReader(catalogue, text, path);
    checkQueries(catalogue, seed);
    if (size % 8 == 0) {
        {
            QFile f(path);
            FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), path);
        }
        const csvParser fromFile(path, true);
        FUZZ_CHECK(fromFile.fileName == path, fromFile.fileName);
        FUZZ_CHECK(fromFile.header == catalogue.header && fromFile.rows == catalogue.rows, path);
    }

    const QString templatePath = s_folder + QStringLiteral("/VelaCfg/_templates/rooms.csv");
    csvParser bare(QString(), true);
    bare.loadData(text, templatePath);
    checkReader(bare, text, templatePath);
    checkQueries(bare, seed);

    if (!bare.header.isEmpty()) {
        csvParser again(QString(), true);
        again.loadData(written(bare), templatePath);
        FUZZ_CHECK(again.header == bare.header, show(again.header) + QStringLiteral(" vs ") + show(bare.header));
        FUZZ_CHECK(again.rows == bare.rows, written(bare));
    }
    return 0;
}
