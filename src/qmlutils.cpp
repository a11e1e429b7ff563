/*
 * Passes calls from the QML pages on to Utils, Settings and Clock, adding only small conversions
 * of its own: fallbacks for unusable input, date text and a wide enough number type.
 */
#include "qmlutils.h"

#include "clock.h"
#include "settings.h"
#include "utils.h"

#include <QLocale>

QMLUtils::QMLUtils(QObject *parent) : QObject(parent) {}

bool QMLUtils::validEmail(const QString &in) const
{
    return Utils::emailRegex.match(in).hasMatch();
}

int QMLUtils::strtoint(const QString &in) const
{
    // The whole text must be a base 10 int: "12" gives 12, while "", "12a" and "3000000000" give
    // 0, just as "0" does.
    bool ok = false;
    const int v = in.toInt(&ok, 10);
    return ok ? v : 0;
}

bool QMLUtils::anyFailWarnings(const QStringList &in) const
{
    return Utils::anyFailWarnings(in);
}

QString QMLUtils::user2Uid(const QString &user) const
{
    return Utils::user2Uid(user);
}

void QMLUtils::updateLastLaunch()
{
    Utils::updateLastLaunch();
}

QString QMLUtils::dateDisplay(const QDateTime &in) const
{
    if (!in.isValid())
        return QString();
    // Shown on documents and lists: English names whatever the machine's
    // language.
    return QLocale::c().toString(in, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) + QLatin1Char(' ')
           + in.timeZoneAbbreviation();
}

int QMLUtils::indexOfCaseAware(const QStringList &search, const QString &find, Qt::CaseSensitivity sens) const
{
    return Utils::indexOfCaseAware(search, find, sens);
}

QString QMLUtils::getVersion() const
{
    return Utils::getVersion();
}

QString QMLUtils::getLastVersion() const
{
    return Settings::lastLaunchVersion();
}

double QMLUtils::baseVATrate() const
{
    return Utils::vatRate;
}

bool QMLUtils::partnerOrderEnabled() const
{
    // Reading past the end gives an invalid QVariant, which is false, so a list of fewer than two
    // entries means not enabled.
    const QVariantList tag = Utils::accountTag(QStringLiteral("quick_partner_orders"));
    return tag.value(0).toBool() && tag.value(1).toBool();
}

double QMLUtils::currentMSecsSinceEpoch() const
{
    // A double holds whole milliseconds exactly up to 2^53, where a 32-bit int would overflow.
    return double(Clock::now().toMSecsSinceEpoch());
}
