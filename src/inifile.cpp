#include "inifile.h"

#include "keptfilecontents.h"
#include "platform.h"

#include <QAtomicInt>
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryFile>
#include <QtEndian>

namespace {

struct IniContent
{
    QStringList keys;
    QHash<QString, QVariant> values; // by lower-case key
    quint64 revision = 0;
    bool formatError = false;
    // False when the bytes could not be handed to the settings reader (a
    // full disk); such a read is not kept, so the next one tries again.
    bool complete = true;
};

// Pricing opens the same few settings files for every item and option; the
// files change only with a catalogue download.
KeptFileContents<IniContent> &keptFiles()
{
    static KeptFileContents<IniContent> kept;
    return kept;
}

// A value of the settings reader that starts with "@" names a value of
// another type: "@ByteArray(...)", "@Rect(1 2 3 4)", "@@" for a plain "@",
// "@Variant(...)" for a value in the binary stream form (a partner's band
// map is written so). The stream reader trusts the counts in that form: it
// makes room for a list's entries before it reads one, so a few bytes of a
// downloaded file could make it allocate without end. So the settings reader
// never sees an "@" in a value. Each one, written or escaped, reaches it as a
// stand-in control character that occurs nowhere else in the file, and the
// named values are made here: a stream form only once its counts are found
// within its bytes, and only of the plain kinds (numbers, texts, lists and
// maps of them).
struct StandIn
{
    QByteArray bytes;
    char mark = 0; // 0: the file holds no "@" or backslash, nothing to restore
};

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The end of the numeric escape ("\x" and hex digits, or "\" and octal
// digits) that starts at `at`, and the character it stands for; the reader
// takes every digit that follows and keeps the low 16 bits. -1 for another
// escape.
int numericEscapeEnd(const QByteArray &in, int at, ushort *ch)
{
    const int n = in.size();
    if (at + 1 >= n)
        return -1;
    quint32 v = 0;
    int i = at + 1;
    if (in.at(i) == 'x') {
        for (++i; i < n && hexDigit(in.at(i)) >= 0; ++i)
            v = (v * 16 + quint32(hexDigit(in.at(i)))) & 0xffff;
        if (i == at + 2)
            return -1; // "\x" without digits stands for nothing
    } else if (isOctal(in.at(i))) {
        for (; i < n && isOctal(in.at(i)); ++i)
            v = (v * 8 + quint32(in.at(i) - '0')) & 0xffff;
    } else {
        return -1;
    }
    *ch = ushort(v);
    return i;
}

bool lineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// False when every stand-in is taken.
bool withStandInForAt(const QByteArray &in, StandIn *standIn)
{
    StandIn &out = *standIn;
    if (!in.contains('@') && !in.contains('\\')) {
        out.bytes = in;
        return true;
    }
    // The stand-in: a control character that is no white space (the reader
    // trims that) and that the file neither holds nor escapes ("\a" and "\b"
    // are two of them).
    bool used[32] = {};
    const int n = in.size();
    for (int i = 0; i < n; ++i) {
        const uchar c = uchar(in.at(i));
        ushort ch = 0;
        if (c < 32)
            used[c] = true;
        else if (c != '\\' || i + 1 >= n)
            continue;
        else if (in.at(i + 1) == 'a')
            used[7] = true;
        else if (in.at(i + 1) == 'b')
            used[8] = true;
        else if (numericEscapeEnd(in, i, &ch) > 0 && ch < 32)
            used[ch] = true;
    }
    for (char c = 1; c < 32 && !out.mark; ++c) {
        if (!used[int(c)] && !(c >= '\t' && c <= '\r'))
            out.mark = c;
    }
    if (!out.mark)
        return false;

    out.bytes.reserve(n);
    int i = 0;
    while (i < n) {
        // A line: a comment or a group's name is taken as it stands, and so
        // is a key; its value is from the first "=" to the end of the line,
        // or further while a line ends in "\".
        int j = i;
        while (j < n && (in.at(j) == ' ' || in.at(j) == '\t'))
            ++j;
        const bool plain = j < n && (in.at(j) == ';' || in.at(j) == '[');
        int eq = j;
        while (eq < n && !lineEnd(in.at(eq)) && in.at(eq) != '=')
            ++eq;
        if (plain || eq >= n || in.at(eq) != '=') {
            while (i < n && !lineEnd(in.at(i)))
                out.bytes.append(in.at(i++));
            while (i < n && lineEnd(in.at(i)))
                out.bytes.append(in.at(i++));
            continue;
        }
        out.bytes.append(in.constData() + i, eq + 1 - i);
        i = eq + 1;
        while (i < n && !lineEnd(in.at(i))) {
            const char c = in.at(i);
            ushort ch = 0;
            int end = -1;
            if (c == '@') {
                out.bytes.append(out.mark);
                ++i;
            } else if (c != '\\') {
                out.bytes.append(c);
                ++i;
            } else if ((end = numericEscapeEnd(in, i, &ch)) > 0) {
                if (ch == '@')
                    out.bytes.append(out.mark);
                else
                    out.bytes.append(in.constData() + i, end - i);
                i = end;
            } else if (i + 1 < n && lineEnd(in.at(i + 1))) {
                // The value goes on in the next line.
                out.bytes.append(in.constData() + i, 2);
                i += 2;
                if (in.at(i - 1) == '\r' && i < n && in.at(i) == '\n')
                    out.bytes.append(in.at(i++));
            } else {
                // An escaped character ("\\", "\"", "\@" ...) or a "\" at the
                // end: as it stands.
                out.bytes.append(in.constData() + i, qMin(2, n - i));
                i += 2;
            }
        }
    }
    return true;
}

// The arguments of "@Rect(1 2 3 4)" from the "(" at `at`, as the settings
// reader splits them: at each space, so two spaces make an empty one.
QStringList namedArguments(const QString &s, int at)
{
    QStringList args;
    QString arg;
    for (int i = at + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(')')) {
            args.append(arg);
        } else if (c == QLatin1Char(' ')) {
            args.append(arg);
            arg.clear();
        } else {
            arg.append(c);
        }
    }
    return args;
}

// Whether `bytes` begin with one value in the stream form of the settings
// reader (stream version 4.0) of the plain kinds, nested at most 16 deep,
// with every count and length within the bytes there.
class StreamCheck
{
public:
    explicit StreamCheck(const QByteArray &bytes) : m_bytes(bytes) {}
    bool variant(int depth = 0)
    {
        quint32 type = 0;
        if (depth > 16 || !number(&type))
            return false;
        switch (type) {
        case QMetaType::UnknownType:
            return text(); // this stream version writes an empty text after it
        case QMetaType::Bool:
            return skip(1);
        case QMetaType::QChar:
            return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return skip(8);
        case QMetaType::QString:
            return text();
        case QMetaType::QByteArray:
            return bytes();
        case QMetaType::QStringList:
            return entries([this] { return text(); });
        case QMetaType::QVariantList:
            return entries([this, depth] { return variant(depth + 1); });
        case QMetaType::QVariantMap:
            return entries([this, depth] { return text() && variant(depth + 1); });
        default:
            return false;
        }
    }

private:
    bool skip(quint32 n)
    {
        if (quint32(m_bytes.size() - m_at) < n)
            return false;
        m_at += int(n);
        return true;
    }
    bool number(quint32 *v)
    {
        if (m_bytes.size() - m_at < 4)
            return false;
        *v = qFromBigEndian<quint32>(m_bytes.constData() + m_at);
        m_at += 4;
        return true;
    }
    // A count of entries, each of at least four bytes, and the entries.
    template<typename Entry>
    bool entries(Entry entry)
    {
        quint32 n = 0;
        if (!number(&n) || n > quint32(m_bytes.size() - m_at) / 4)
            return false;
        for (quint32 i = 0; i < n; ++i) {
            if (!entry())
                return false;
        }
        return true;
    }
    bool bytes()
    {
        quint32 n = 0;
        return number(&n) && (n == 0xffffffff || skip(n));
    }
    bool text()
    {
        quint32 n = 0;
        return number(&n) && (n == 0xffffffff || (n % 2 == 0 && skip(n)));
    }

    const QByteArray &m_bytes;
    int m_at = 0;
};

// The value of a stream form of the plain kinds; *refused is set for any
// other.
QVariant streamValue(const QString &s, int from, bool *refused)
{
    const QByteArray bytes = s.midRef(from).toLatin1();
    QVariant v;
    if (StreamCheck(bytes).variant()) {
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_4_0);
        stream >> v;
        if (stream.status() == QDataStream::Ok)
            return v;
    }
    *refused = true;
    return QVariant();
}

// The value a text of the settings reader names, as the reader makes it;
// what is not read is left invalid (*refused is set): a stream form of
// another kind and a date (its stream form is of a later version).
QVariant namedValue(const QString &s, bool *refused)
{
    if (!s.startsWith(QLatin1Char('@')))
        return s;
    if (s.endsWith(QLatin1Char(')'))) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QByteArray(s.midRef(11, s.size() - 12).toLatin1());
        if (s.startsWith(QLatin1String("@String(")))
            return s.mid(8, s.size() - 9);
        if (s.startsWith(QLatin1String("@Variant(")))
            return streamValue(s, 9, refused);
        if (s.startsWith(QLatin1String("@DateTime("))) {
            *refused = true;
            return QVariant();
        }
        if (s.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = namedArguments(s, 5);
            if (a.size() == 4)
                return QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
        } else if (s.startsWith(QLatin1String("@Size("))) {
            const QStringList a = namedArguments(s, 5);
            if (a.size() == 2)
                return QSize(a.at(0).toInt(), a.at(1).toInt());
        } else if (s.startsWith(QLatin1String("@Point("))) {
            const QStringList a = namedArguments(s, 6);
            if (a.size() == 2)
                return QPoint(a.at(0).toInt(), a.at(1).toInt());
        } else if (s == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (s.startsWith(QLatin1String("@@")))
        return s.mid(1);
    return s;
}

// The value the settings reader gave for a text with stand-ins, as it would
// have made it of the text with "@": a list with an entry that names a value
// is a list of values.
QVariant restoredValue(const QVariant &v, QChar mark, bool *refused)
{
    if (v.type() == QVariant::String)
        return namedValue(v.toString().replace(mark, QLatin1Char('@')), refused);
    if (v.type() != QVariant::StringList)
        return v;
    QStringList texts = v.toStringList();
    for (QString &t : texts)
        t.replace(mark, QLatin1Char('@'));
    QStringList plain = texts;
    for (QString &t : plain) {
        if (!t.startsWith(QLatin1Char('@')))
            continue;
        if (t.size() < 2 || t.at(1) != QLatin1Char('@')) {
            QVariantList values;
            for (const QString &each : qAsConst(texts))
                values.append(namedValue(each, refused));
            return values;
        }
        t.remove(0, 1);
    }
    return plain;
}

// Reads the bytes as the platform's settings reader reads an INI file. The
// bytes are read through a copy under a name never used before: the settings
// reader keeps what it read of a path and takes it again while the file's
// size and modification time look the same, so a file written again without
// changing either (the same size, its old time put back by an archive's
// extraction) would read as it was. The copy is made in memory where the
// system offers that, so that a full disk does not keep the catalogue's
// settings from being read, and it is a new file of our own (never a name
// somebody else put in the shared folder first).
IniContent parse(const QString &path, const QByteArray &bytes)
{
    static QAtomicInt copies;
    static QAtomicInteger<quint64> revisions;
    QTemporaryFile copy(Platform::memoryFolder()
                        + QStringLiteral("/vela-ini-%1-%2-XXXXXX.ini")
                              .arg(QCoreApplication::applicationPid())
                              .arg(copies.fetchAndAddRelaxed(1)));
    IniContent c;
    c.revision = revisions.fetchAndAddRelaxed(1) + 1;
    StandIn standIn;
    if (!withStandInForAt(bytes, &standIn)) {
        qWarning().noquote() << path << "cannot be read: it holds every control character";
        c.formatError = true;
        return c;
    }
    {
        // A copy cut short by a full disk would read as a file with fewer
        // values; the file is then unreadable for now, never read as less.
        if (!copy.open() || copy.write(standIn.bytes) != standIn.bytes.size() || !copy.flush()) {
            qWarning().noquote() << path << "cannot be read now:" << copy.errorString();
            c.formatError = true;
            c.complete = false;
            return c;
        }
    }
    {
        QSettings ini(copy.fileName(), QSettings::IniFormat);
        c.keys = ini.allKeys();
        c.formatError = ini.status() == QSettings::FormatError;
        const QChar mark = QLatin1Char(standIn.mark);
        for (const QString &k : qAsConst(c.keys)) {
            const QString lower = k.toLower();
            if (c.values.contains(lower))
                continue;
            bool refused = false;
            c.values.insert(lower, standIn.mark ? restoredValue(ini.value(k), mark, &refused) : ini.value(k));
            if (refused)
                qWarning().noquote() << path << k << "holds a value in a form that is not read";
        }
    }
    return c;
}

} // namespace

bool IniFile::isWrittenWhole(const QString &path, const QStringList &keys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys.isEmpty() && !file.exists();
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return keys.isEmpty();
    if (!bytes.endsWith('\n'))
        return false;
    const IniFile ini(path);
    if (ini.formatError())
        return false;
    QStringList written = ini.keys();
    QStringList wanted = keys;
    written.sort();
    wanted.sort();
    return written == wanted;
}

IniFile::IniFile(const QString &path) : m_path(path)
{
    const FileStamp stamp = FileStamp::of(path);
    m_exists = stamp.isFile();
    if (!m_exists)
        return;
    IniContent c;
    if (!keptFiles().find(path, stamp, &c)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return; // there, but nothing can be read from it
        const QByteArray bytes = f.readAll();
        if (!keptFiles().findSame(path, stamp, bytes, &c)) {
            c = parse(path, bytes);
            if (c.complete)
                keptFiles().keep(path, stamp, bytes, c);
        }
    }
    m_keys = c.keys;
    m_values = c.values;
    m_revision = c.revision;
    m_formatError = c.formatError;
}

bool IniFile::contains(const QString &key) const
{
    return m_values.contains(key.toLower());
}

QVariant IniFile::value(const QString &key, const QVariant &defaultValue) const
{
    const auto it = m_values.constFind(key.toLower());
    return it == m_values.constEnd() ? defaultValue : it.value();
}

QString IniFile::text(const QString &key, const QString &defaultValue) const
{
    const auto it = m_values.constFind(key.toLower());
    if (it == m_values.constEnd())
        return defaultValue;
    if (it.value().type() == QVariant::StringList)
        return it.value().toStringList().join(QStringLiteral(", "));
    return it.value().toString();
}

QStringList IniFile::list(const QString &key, const QStringList &defaultValue) const
{
    const auto it = m_values.constFind(key.toLower());
    if (it == m_values.constEnd())
        return defaultValue;
    if (it.value().type() == QVariant::StringList)
        return it.value().toStringList();
    return QStringList{it.value().toString()};
}
