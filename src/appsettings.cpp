#include "appsettings.h"

#include "filestamp.h"
#include "inifile.h"

#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The version check's store on its own thread writes the same file.
QMutex &oneWriterAtATime()
{
    static QMutex mutex;
    return mutex;
}

QString keptCopyName(const QString &path)
{
    return path + QStringLiteral(".before");
}

} // namespace

AppSettings::AppSettings(QObject *parent) : QSettings(parent)
{
    const QMutexLocker lock(&oneWriterAtATime());
    const QString path = fileName();
    if (!QFileInfo(path).isFile())
        return;
    bool readAgain = false;
    // A copy kept by a write that never finished its read-back (the program
    // was killed): what stands under the name may be cut, the copy is the
    // last file known whole.
    const QString before = keptCopyName(path);
    if (QFileInfo(before).isFile()) {
        qWarning().noquote() << "the settings of before an unfinished write are put back:" << path;
        // Both names may still be the same file, which a rename leaves as
        // it is.
        if (std::rename(QFile::encodeName(before).constData(), QFile::encodeName(path).constData()) != 0
            || QFileInfo::exists(before))
            QFile::remove(before);
        readAgain = true;
    }
    // The store's writer makes its lock file and then writes its owner into
    // it in the next call; killed between the two, it leaves an empty lock
    // that holds every later write for half a minute, as if the store had
    // hung. Only this instance writes the file (the single-instance guard),
    // and its other writers wait for this mutex.
    const QFileInfo lockFile(path + QStringLiteral(".lock"));
    if (lockFile.isFile() && lockFile.size() == 0)
        QFile::remove(lockFile.filePath());
    if (readAgain)
        QSettings::sync();
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    QSettings::setValue(key, value);
}

void AppSettings::setList(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        QSettings::setValue(key, QString());
        return;
    }
    if (value.type() == QVariant::String) {
        QStringList parts;
        const QStringList raw = value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &p : raw)
            parts << p.trimmed();
        QSettings::setValue(key, parts);
        return;
    }
    QSettings::setValue(key, value.toStringList());
}

QVariant AppSettings::normalise(const QVariant &v)
{
    if (v.type() == QVariant::Bool)
        return v;
    if (v.type() == QVariant::String) {
        const QString lower = v.toString().toLower();
        if (lower == QLatin1String("false") || lower == QLatin1String("no"))
            return false;
        if (lower == QLatin1String("true") || lower == QLatin1String("yes"))
            return true;
    }
    if (v.isNull() && v.type() != QVariant::String)
        return QString(QLatin1String(""));
    return v;
}

QVariant AppSettings::value(const QString &key, const QVariant &defaultValue) const
{
    return normalise(QSettings::value(key, defaultValue));
}

QVariant AppSettings::value(const QString &key) const
{
    return value(key, QVariant());
}

QVariant AppSettings::getList(const QString &key, const QVariant &defaultValue) const
{
    if (!QSettings::contains(key))
        return defaultValue;
    const QVariant v = QSettings::value(key);
    if (v.type() == QVariant::StringList)
        return v;
    if (v.type() == QVariant::String)
        return v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (v.isValid())
        return v;
    return defaultValue;
}

QVariant AppSettings::getList(const QString &key) const
{
    return getList(key, QVariant());
}

bool AppSettings::contains(const QString &key) const
{
    return QSettings::contains(key);
}

void AppSettings::sync()
{
    const QMutexLocker lock(&oneWriterAtATime());
    m_cutShort = false;
    const QString path = fileName();
    // The platform's INI writer puts its new file in place even when the
    // last of it could not be written (a full disk) and reports no error:
    // the settings would be cut short. The file before is kept under a
    // second name, which needs no room, until the new one reads back whole.
    const QString before = keptCopyName(path);
    QFile::remove(before);
    bool kept = false;
#ifdef Q_OS_UNIX
    kept = QFileInfo(path).isFile()
        && ::link(QFile::encodeName(path).constData(), QFile::encodeName(before).constData()) == 0;
#endif
    const FileStamp stamp = FileStamp::of(path);
    QSettings::sync();
    // Nothing written, or not to a file (the registry).
    if (FileStamp::of(path) == stamp || !QFileInfo(path).isFile()) {
        if (kept)
            QFile::remove(before);
        return;
    }
    // This file alone, without the fallbacks the store also reads; it shares
    // the store's content of the file, which is what should be written.
    const QSettings own(path, QSettings::IniFormat);
    const QStringList keys = own.allKeys();
    if (status() != NoError || IniFile::isWrittenWhole(path, keys)) {
        if (kept)
            QFile::remove(before);
        return;
    }

    m_cutShort = true;
    qCritical().noquote() << "settings not saved, the file could not be written whole:" << path;
    QStringList keysBefore;
    if (kept) {
        keysBefore = IniFile(before).keys();
        if (std::rename(QFile::encodeName(before).constData(), QFile::encodeName(path).constData()) != 0)
            qCritical().noquote() << "the settings before could not be put back:" << before;
    } else {
        QFile::remove(path);
    }
    // The next sync reads the file put back and writes every value again,
    // as after a write the store saw fail.
    for (const QString &key : keysBefore) {
        if (!keys.contains(key))
            QSettings::remove(key);
    }
    for (const QString &key : keys)
        QSettings::setValue(key, own.value(key));
}

QSettings::Status AppSettings::status() const
{
    return m_cutShort ? AccessError : QSettings::status();
}

bool AppSettings::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest) {
        sync();
        return true;
    }
    return QSettings::event(event);
}

void AppSettings::remove(const QString &key)
{
    QSettings::remove(key);
}

bool AppSettings::toBool(const QVariant &v, bool defaultValue)
{
    if (!v.isValid() || v.isNull())
        return defaultValue;
    if (v.type() == QVariant::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    if (s.isEmpty())
        return defaultValue;
    if (s == QLatin1String("true") || s == QLatin1String("yes"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("no"))
        return false;
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok)
        return d != 0.0;
    return defaultValue;
}

int AppSettings::intValue(const QString &key, int defaultValue) const
{
    bool ok = false;
    const QVariant v = QSettings::value(key);
    if (v.type() == QVariant::Bool)
        return v.toBool() ? 1 : 0;
    const int i = v.toString().trimmed().toInt(&ok);
    if (ok)
        return i;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? static_cast<int>(d) : defaultValue;
}

double AppSettings::doubleValue(const QString &key, double defaultValue) const
{
    bool ok = false;
    const double d = QSettings::value(key).toString().trimmed().toDouble(&ok);
    return ok ? d : defaultValue;
}

bool AppSettings::boolValue(const QString &key, bool defaultValue) const
{
    return toBool(QSettings::value(key), defaultValue);
}

QString AppSettings::stringValue(const QString &key, const QString &defaultValue) const
{
    const QVariant v = QSettings::value(key);
    if (!v.isValid())
        return defaultValue;
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}
