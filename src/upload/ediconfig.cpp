/*
 * Gives typed access to the supplier export settings in edi.cfg. The accessors go through flag()
 * or text(), which take a key and the default for it. A few flags combine two keys or fall back on
 * a device setting. Utils::cfgFolder must be set before an EdiConfig is constructed, because the
 * path is worked out then.
 */
#include "ediconfig.h"

#include "appsettings.h"
#include "settings.h"
#include "utils.h"

EdiConfig::EdiConfig() : m_ini(path()) {}

QString EdiConfig::path()
{
    return Utils::cfgFolder + QStringLiteral("/edi.cfg");
}

bool EdiConfig::flag(const QString &key, bool defaultValue) const
{
    return AppSettings::toBool(m_ini.value(key), defaultValue);
}

QString EdiConfig::text(const QString &key, const QString &defaultValue) const
{
    return m_ini.text(key, defaultValue);
}

bool EdiConfig::enabled() const
{
    return flag(QStringLiteral("ediEnabled"));
}

QString EdiConfig::remote() const
{
    return text(QStringLiteral("ediRemote"));
}

QString EdiConfig::address() const
{
    return text(QStringLiteral("ediAddress"));
}

QString EdiConfig::scheme() const
{
    return text(QStringLiteral("ediScheme"));
}

QString EdiConfig::userName() const
{
    return text(QStringLiteral("ediUserName"));
}

QString EdiConfig::userPassCipher() const
{
    // The text is returned still enciphered; decoding is left to the caller.
    return text(QStringLiteral("ediUserPass"));
}

QString EdiConfig::accountCode() const
{
    return text(QStringLiteral("ediAccntCode"));
}

QString EdiConfig::accountName() const
{
    return text(QStringLiteral("ediAccntName"));
}

QString EdiConfig::remotePrefix() const
{
    return text(QStringLiteral("edipath"), QStringLiteral("EDI-"));
}

bool EdiConfig::sendQuote() const
{
    return flag(QStringLiteral("other/sendQuote"));
}

bool EdiConfig::sendReceipt() const
{
    return flag(QStringLiteral("other/sendReceipt"));
}

bool EdiConfig::sendJobNotes() const
{
    return flag(QStringLiteral("other/wsnotes_b"));
}

bool EdiConfig::totalsWithVat() const
{
    // The device's own setting is only the default, so a value in edi.cfg overrides it in either
    // direction.
    const bool deviceDefault = Settings::boolValue(QStringLiteral("totPrices_b"), false);
    return flag(QStringLiteral("other/totPrices_b"), deviceDefault);
}

bool EdiConfig::totalsExVat() const
{
    // Two spellings of the key are accepted, and either one turns the option on; a false under one
    // does not cancel a true under the other.
    return flag(QStringLiteral("other/totPricesExVat_b")) || flag(QStringLiteral("other/totPricesExVat"));
}

bool EdiConfig::itemPrices() const
{
    // Asking for prices without VAT implies asking for prices, so inc_pricesExVat alone is enough.
    return flag(QStringLiteral("other/inc_prices")) || itemPricesExVat();
}

bool EdiConfig::itemPricesExVat() const
{
    return flag(QStringLiteral("other/inc_pricesExVat"));
}

bool EdiConfig::salesperson() const
{
    return flag(QStringLiteral("other/salesperson_b"));
}
