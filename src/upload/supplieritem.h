#pragma once

#include "qmlproperty.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One supplier account of the business: who the supplier is and how its
// order system is reached. The supplier export fills one for each order it
// sends, from the account's edi.cfg.
class SupplierItem : public QObject
{
    Q_OBJECT
    VELA_PROPERTY(QString, ID)
    VELA_READONLY_PROPERTY(QString, name)
    VELA_READONLY_PROPERTY(QStringList, emails)
    VELA_READONLY_PROPERTY(QStringList, phones)
    VELA_READONLY_PROPERTY(QString, portal)
    VELA_PROPERTY(QString, info)
    // Server host (optionally host:port), "ftp" or "https", the login and
    // the deciphered password of the supplier's order system.
    VELA_READONLY_PROPERTY(QString, ediUrl)
    VELA_READONLY_PROPERTY(QString, ediScheme)
    VELA_READONLY_PROPERTY(QString, ediUser)
    VELA_READONLY_PROPERTY(QString, ediPass)
    // The business's account code and name at the supplier.
    VELA_READONLY_PROPERTY(QString, accntCode)
    VELA_READONLY_PROPERTY(QString, accntName)
public:
    explicit SupplierItem(QObject *parent = nullptr);

    // Further values of the supplier record.
    QVariantMap values() const { return m_values; }
    void setValues(const QVariantMap &values) { m_values = values; }

private:
    QVariantMap m_values;
};
