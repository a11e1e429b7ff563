#include "appsettings.h"

#include <QStringList>

AppSettings::AppSettings(QObject *parent) : QSettings(parent) {}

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
    QSettings::sync();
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
