#pragma once

#include "inifile.h"

#include <QString>

// The account's supplier export settings, {cfg}/edi.cfg, delivered with
// the account's configuration archive. Every key and its default lives
// here; the gate and the exporters read them through these accessors.
class EdiConfig
{
public:
    EdiConfig();

    static QString path();

    bool exists() const { return m_ini.exists(); }

    bool enabled() const;
    // The supplier's order system; an exporter exists for "Blindata...".
    QString remote() const;
    QString address() const;
    QString scheme() const;
    QString userName() const;
    // Base64 of the scrambler cipher text of the password.
    QString userPassCipher() const;
    QString accountCode() const;
    QString accountName() const;
    // Prefix of the file name on the supplier's server.
    QString remotePrefix() const;

    bool sendQuote() const;
    bool sendReceipt() const;
    bool sendJobNotes() const;
    // Order totals with VAT; by default the device's totPrices_b.
    bool totalsWithVat() const;
    bool totalsExVat() const;
    // Item prices; itemPricesExVat() also strips the VAT.
    bool itemPrices() const;
    bool itemPricesExVat() const;
    bool salesperson() const;

private:
    bool flag(const QString &key, bool defaultValue = false) const;
    QString text(const QString &key, const QString &defaultValue = QString()) const;

    IniFile m_ini;
};
