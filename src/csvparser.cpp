#include "csvparser.h"

#include "filestamp.h"
#include "keptfilecontents.h"
#include "utils.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace {

const QString csvExt = QStringLiteral(".csv");
const QString productsMark = QStringLiteral("Products/");

// The catalogues were made on a case-insensitive file system, so a file or
// folder named in data may differ in case from what is on disk. Each
// missing element is matched in its folder, exact name first.
QString caseAwarePath(const QString &path)
{
    // The stamp, unlike a plain existence check, is taken once in a
    // pricing pass, which asks for the same few files again and again.
    if (path.isEmpty() || FileStamp::of(path).exists())
        return path;
    const QFileInfo fi(path);
    const QString parent = fi.path();
    if (parent == path || fi.fileName().isEmpty())
        return path;
    const QString folder = caseAwarePath(parent);
    const QString found = Utils::findCaseAware(folder, fi.fileName());
    return found.isEmpty() ? path : found;
}

QString afterLastProducts(const QString &path)
{
    const int at = path.lastIndexOf(productsMark);
    return at < 0 ? path : path.mid(at + productsMark.size());
}

} // namespace

csvParser::csvParser(const QString &path, bool quiet)
{
    QString filePath = path.endsWith(csvExt) ? path : path + csvExt;
    QString error;
    Parsed parsed;
    if (!readFile(filePath, &parsed, &error)) {
        if (!path.contains(QLatin1String("V3VelaData"))) {
            if (!quiet)
                qDebug() << "Failed to open csv file:" << filePath << error;
            return;
        }
        // Partner products live in their own tree, below a folder of the
        // product's unprefixed name with "__" in front.
        QString partnerPath = filePath;
        partnerPath.replace(QLatin1String("V3VelaData"), QLatin1String("Vela Partners"));
        QStringList parts = partnerPath.split(productsMark);
        if (parts.size() < 2) {
            if (!quiet)
                qDebug() << "Failed to open csv file:" << partnerPath << error;
            return;
        }
        Utils::removePartnerPrefix(parts[1]);
        partnerPath = parts.join(productsMark + QLatin1String("__"));
        if (!partnerPath.endsWith(csvExt))
            partnerPath += csvExt;
        if (!readFile(partnerPath, &parsed, &error)) {
            if (!quiet)
                qDebug() << "Failed to open csv file:" << partnerPath << error;
            return;
        }
    }
    if (parsed.textTooShort)
        qCritical() << "csv file:" << path << "is empty or invalid";
    report(parsed);
    fileName = parsed.fileName;
    header = parsed.header;
    rows = parsed.rows;
}

namespace {

// The catalogue tables, parsed: pricing reads the same grids, range tables
// and extras lists for every item and option, and they change only with a
// catalogue download.
KeptFileContents<csvParser::Parsed> &keptTables()
{
    static KeptFileContents<csvParser::Parsed> kept;
    return kept;
}

} // namespace

bool csvParser::readFile(const QString &path, Parsed *parsed, QString *errorText)
{
    const QString found = caseAwarePath(path);
    const FileStamp stamp = FileStamp::of(found);
    if (stamp.isFile() && keptTables().find(found, stamp, parsed))
        return true;
    QFile f(found);
    if (!f.open(QIODevice::ReadOnly)) {
        *errorText = f.errorString();
        return false;
    }
    const qint64 size = f.size();
    if (size > maxFileSize) {
        *errorText = QStringLiteral("File too large");
        return false;
    }
    // What the file holds and a byte more, to see it grow: asking for the
    // whole limit at once sets aside 16 MB for every file read.
    QByteArray bytes = f.read(size + 1);
    if (bytes.size() > size && bytes.size() <= maxFileSize)
        bytes += f.read(maxFileSize + 1 - bytes.size());
    if (bytes.size() > maxFileSize) { // grew while being read, or not a plain file
        *errorText = QStringLiteral("File too large");
        return false;
    }
    if (stamp.isFile() && keptTables().findSame(found, stamp, bytes, parsed))
        return true;
    const QString text = decodeText(bytes);
    *parsed = Parsed();
    parsed->textTooShort = text.size() < 2;
    parse(text, found, parsed);
    if (stamp.isFile())
        keptTables().keep(found, stamp, bytes, *parsed);
    return true;
}

QString csvParser::decodeText(const QByteArray &bytes)
{
    if (QTextCodec *bom = QTextCodec::codecForUtfText(bytes, nullptr))
        return bom->toUnicode(bytes); // the converter drops the mark itself
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString asUtf8 = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return asUtf8;
    if (QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252"))
        return cp1252->toUnicode(bytes);
    return QString::fromLatin1(bytes);
}

void csvParser::loadData(const QString &text, const QString &path)
{
    Parsed parsed;
    parse(text, path, &parsed);
    report(parsed);
    fileName = parsed.fileName;
    header = parsed.header;
    rows = parsed.rows;
}

void csvParser::report(const Parsed &parsed)
{
    if (parsed.problem == Parsed::NoLines)
        qCritical() << "Empty csv file:" << afterLastProducts(parsed.fileName);
    else if (parsed.problem == Parsed::NoData)
        qInfo() << "No data in csv file:" << afterLastProducts(parsed.fileName);
}

void csvParser::parse(const QString &text, const QString &path, Parsed *parsed)
{
    parsed->fileName = path;
    QStringList &header = parsed->header;
    QList<QStringList> &rows = parsed->rows;

    // Lines end at every CR and every LF; empty lines are dropped, so CR LF,
    // LF and CR files all read alike.
    QVector<QStringRef> lines;
    const QChar *chars = text.constData();
    const int length = text.size();
    for (int i = 0, begin = 0; i <= length; ++i) {
        if (i == length || chars[i] == QLatin1Char('\r') || chars[i] == QLatin1Char('\n')) {
            if (i > begin)
                lines.append(text.midRef(begin, i - begin));
            begin = i + 1;
        }
    }
    if (lines.isEmpty()) {
        parsed->problem = Parsed::NoLines;
        return;
    }
    const bool keepBareHeader = path.contains(QLatin1String("/_"));
    if (lines.size() == 1 && !keepBareHeader) {
        parsed->problem = Parsed::NoData;
        return;
    }

    // Header names are not quoted in catalogue files: split at every comma.
    const QVector<QStringRef> names = lines.at(0).split(QLatin1Char(','));
    header.reserve(names.size());
    for (const QStringRef &n : names)
        header.append(n.toString().simplified().toLower());

    // A quote toggles quoting and is dropped; there is no escaped quote, so
    // "say ""hi""" reads as say hi. Cells are kept untrimmed.
    rows.reserve(lines.size() - 1);
    QString cellText;
    cellText.reserve(64);
    for (int l = 1; l < lines.size(); ++l) {
        const QStringRef line = lines.at(l);
        QStringList row;
        row.reserve(header.size());
        const QChar *p = line.constData();
        const int n = line.size();
        int segment = 0; // start of the text since the last quote or comma
        bool hadQuote = false;
        bool quoted = false;
        for (int i = 0; i <= n; ++i) {
            const bool end = (i == n);
            if (!end && p[i] == QLatin1Char('"')) {
                if (!hadQuote)
                    cellText.clear();
                cellText.append(p + segment, i - segment);
                segment = i + 1;
                hadQuote = true;
                quoted = !quoted;
            } else if (end || (p[i] == QLatin1Char(',') && !quoted)) {
                if (hadQuote) {
                    cellText.append(p + segment, i - segment);
                    row.append(cellText);
                } else {
                    row.append(QString(p + segment, i - segment));
                }
                hadQuote = false;
                segment = i + 1;
            }
        }
        while (row.size() < header.size())
            row.append(QString());
        rows.append(row);
    }
}

QStringList csvParser::selectWhere(const QStringList &selectColumns, const QStringList &whereColumns,
                                   const QStringList &whereValues) const
{
    if (whereColumns.isEmpty() || whereValues.size() < whereColumns.size())
        return {};
    QVector<int> where;
    where.reserve(whereColumns.size());
    for (const QString &w : whereColumns) {
        const int i = header.indexOf(w);
        if (i < 0) {
            // Only some catalogues price by colour; its absence is normal.
            if (w != QLatin1String("colour"))
                qDebug() << "selectWhere. No such column:" << w;
            return {};
        }
        where.append(i);
    }
    for (const QStringList &row : rows) {
        bool match = true;
        for (int k = 0; k < where.size() && match; ++k)
            match = row.at(where.at(k)) == whereValues.at(k);
        if (!match)
            continue;
        QStringList out;
        out.reserve(selectColumns.size());
        for (const QString &s : selectColumns) {
            const int i = header.indexOf(s);
            out.append(i < 0 ? QString() : row.at(i));
        }
        return out;
    }
    return {};
}

QString csvParser::lookup(const QString &whereColumn, const QString &value, const QString &selectColumn) const
{
    const int w = header.indexOf(whereColumn);
    const int s = header.indexOf(selectColumn);
    if (w < 0 || s < 0)
        return QString();
    for (const QStringList &row : rows) {
        if (row.at(w) == value)
            return row.at(s);
    }
    return QString();
}

QStringList csvParser::distinctWhere(const QString &whereColumn, const QString &value,
                                     const QString &selectColumn) const
{
    if (value.trimmed().isEmpty())
        return {};
    const int w = header.indexOf(whereColumn);
    const int s = header.indexOf(selectColumn);
    if (w < 0 || s < 0)
        return {};
    QStringList out;
    for (const QStringList &row : rows) {
        if (row.at(w) != value)
            continue;
        const QString &c = row.at(s);
        if (!c.isEmpty() && !out.contains(c))
            out.append(c);
    }
    return out;
}

QStringList csvParser::columnByName(const QString &name) const
{
    const int i = header.indexOf(name);
    if (i < 0)
        return {};
    return column(i);
}

QStringList csvParser::column(int index) const
{
    QStringList out;
    if (index < 0)
        return out;
    for (const QStringList &row : rows) {
        if (row.size() > index)
            out.append(row.at(index));
    }
    return out;
}

QString csvParser::cell(int row, int index) const
{
    if (row < 0 || row >= rows.size())
        return QString();
    const QStringList &r = rows.at(row);
    if (index < 0 || index >= r.size())
        return QString();
    return r.at(index);
}
