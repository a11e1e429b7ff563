#include "inifile.h"

#include "keptfilecontents.h"

#include <QAtomicInt>
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

struct IniContent
{
    QStringList keys;
    QHash<QString, QVariant> values; // by lower-case key
    quint64 revision = 0;
};

// Pricing opens the same few settings files for every item and option; the
// files change only with a catalogue download.
KeptFileContents<IniContent> &keptFiles()
{
    static KeptFileContents<IniContent> kept;
    return kept;
}

// Reads the bytes as the platform's settings reader reads an INI file. The
// bytes are read through a copy under a name never used before: the settings
// reader keeps what it read of a path and takes it again while the file's
// size and modification time look the same, so a file written again without
// changing either (the same size, its old time put back by an archive's
// extraction) would read as it was.
IniContent parse(const QByteArray &bytes)
{
    static QAtomicInt copies;
    static QAtomicInteger<quint64> revisions;
    const QString copy = QDir::tempPath()
                         + QStringLiteral("/vela-ini-%1-%2.ini").arg(QCoreApplication::applicationPid()).arg(copies.fetchAndAddRelaxed(1));
    IniContent c;
    c.revision = revisions.fetchAndAddRelaxed(1) + 1;
    {
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return c;
    }
    {
        QSettings ini(copy, QSettings::IniFormat);
        c.keys = ini.allKeys();
        for (const QString &k : qAsConst(c.keys)) {
            const QString lower = k.toLower();
            if (!c.values.contains(lower))
                c.values.insert(lower, ini.value(k));
        }
    }
    QFile::remove(copy);
    return c;
}

} // namespace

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
            c = parse(bytes);
            keptFiles().keep(path, stamp, bytes, c);
        }
    }
    m_keys = c.keys;
    m_values = c.values;
    m_revision = c.revision;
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
