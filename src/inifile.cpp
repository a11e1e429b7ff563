#include "inifile.h"

#include <QFileInfo>
#include <QSettings>

IniFile::IniFile(const QString &path) : m_path(path)
{
    m_exists = QFileInfo(path).isFile();
    if (!m_exists)
        return;
    QSettings ini(path, QSettings::IniFormat);
    m_keys = ini.allKeys();
    for (const QString &k : qAsConst(m_keys)) {
        const QString lower = k.toLower();
        if (!m_values.contains(lower))
            m_values.insert(lower, ini.value(k));
    }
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
