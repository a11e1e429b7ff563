/*
 * Puts typed reads and writes in front of an AppSettings store. Each call works on the store it
 * was given or, for null, on Utils::settings; if that is null as well, reads fall back to the
 * default or an empty result and writes do nothing. The accessors generated by VELA_SETTING end
 * here, in the read overloads, which forward to the typed readers, and in setValue.
 */
#include "settings.h"

#include "appsettings.h"
#include "utils.h"

namespace {

// Looked up on each call and not kept, so a store created later is used from then on.
const AppSettings *readStore(const AppSettings *store)
{
    return store ? store : Utils::settings;
}

AppSettings *writeStore(AppSettings *store)
{
    return store ? store : Utils::settings;
}

} // namespace

bool Settings::boolValue(const QString &key, bool defaultValue, const AppSettings *store)
{
    const AppSettings *s = readStore(store);
    return s ? s->boolValue(key, defaultValue) : defaultValue;
}

int Settings::intValue(const QString &key, int defaultValue, const AppSettings *store)
{
    const AppSettings *s = readStore(store);
    return s ? s->intValue(key, defaultValue) : defaultValue;
}

double Settings::doubleValue(const QString &key, double defaultValue, const AppSettings *store)
{
    const AppSettings *s = readStore(store);
    return s ? s->doubleValue(key, defaultValue) : defaultValue;
}

QString Settings::stringValue(const QString &key, const QString &defaultValue, const AppSettings *store)
{
    const AppSettings *s = readStore(store);
    return s ? s->stringValue(key, defaultValue) : defaultValue;
}

QString Settings::nameValue(const QString &key, const QString &defaultValue, const AppSettings *store)
{
    // Read with an empty default so that a missing, empty or blank value meets the same test
    // below.
    const QString value = stringValue(key, QString(), store).trimmed();
    return value.isEmpty() ? defaultValue : value;
}

QStringList Settings::listValue(const QString &key, const QStringList &defaultValue, const AppSettings *store)
{
    const AppSettings *s = readStore(store);
    // The default stands in only for an absent key, not for a stored list that is empty.
    if (!s || !s->contains(key))
        return defaultValue;
    return s->getList(key).toStringList();
}

QString Settings::commaText(const QString &key, const AppSettings *store)
{
    const AppSettings *s = readStore(store);
    if (!s)
        return QString();
    const QVariant v = s->value(key);
    // QVariant turns a list of several texts into an empty string, so the parts are joined again:
    // "a" and "b" give "a,b".
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

bool Settings::contains(const QString &key, const AppSettings *store)
{
    const AppSettings *s = readStore(store);
    return s && s->contains(key);
}

void Settings::setValue(const QString &key, const QVariant &value, AppSettings *store)
{
    if (AppSettings *s = writeStore(store))
        s->setValue(key, value);
}

void Settings::remove(const QString &key, AppSettings *store)
{
    if (AppSettings *s = writeStore(store))
        s->remove(key);
}

void Settings::sync(AppSettings *store)
{
    if (AppSettings *s = writeStore(store))
        s->sync();
}

// The type of the default picks the overload. The macro's Type(...) cast matters here, as a bare
// text literal would convert to bool.
bool Settings::read(const QString &key, bool defaultValue, const AppSettings *store)
{
    return boolValue(key, defaultValue, store);
}

int Settings::read(const QString &key, int defaultValue, const AppSettings *store)
{
    return intValue(key, defaultValue, store);
}

double Settings::read(const QString &key, double defaultValue, const AppSettings *store)
{
    return doubleValue(key, defaultValue, store);
}

QString Settings::read(const QString &key, const QString &defaultValue, const AppSettings *store)
{
    return stringValue(key, defaultValue, store);
}

QStringList Settings::read(const QString &key, const QStringList &defaultValue, const AppSettings *store)
{
    return listValue(key, defaultValue, store);
}

void Settings::requestVerboseLogNextStart(AppSettings *store)
{
    // 0 and 1 both end as 1; a value of 2 or more is left, so lasting verbose logging is not cut
    // to one start.
    if (verboseLogRestart(store) <= 1)
        set_verboseLogRestart(1, store);
}

QStringList Settings::defaultAppointmentTypes()
{
    return {QStringLiteral("Survey"), QStringLiteral("Fitting"), QStringLiteral("Repair"), QStringLiteral("See notes")};
}

QString Settings::replyTo(const AppSettings *store)
{
    // The result is still empty when neither address is set.
    const QString device = deviceReplyTo(store);
    return device.isEmpty() ? accountReplyTo(store) : device;
}
