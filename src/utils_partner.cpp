#include "utils.h"

#include <QDebug>

QString Utils::s_promotedPrefix;
QString Utils::s_unpromotedPrefix;

QString Utils::promotedPrefix()
{
    return s_promotedPrefix;
}

QString Utils::unpromotedPrefix()
{
    return s_unpromotedPrefix;
}

void Utils::setPromotedPrefix(const QString &tag)
{
    s_promotedPrefix = tag + QLatin1Char(' ');
}

void Utils::setUnpromotedPrefix(const QString &tag)
{
    s_unpromotedPrefix = tag + QLatin1Char(' ');
}

void Utils::removePartnerPrefix(QString &product)
{
    if (product.isEmpty())
        return;
    while (product.startsWith(QLatin1String("__")))
        product.remove(0, 2);
    if (s_promotedPrefix.isEmpty() || s_unpromotedPrefix.isEmpty()) {
        qInfo() << "removing partner prefix whilst a prefix is empty!";
        return;
    }
    while (product.startsWith(s_promotedPrefix))
        product.remove(0, s_promotedPrefix.size());
    while (product.startsWith(s_unpromotedPrefix))
        product.remove(0, s_unpromotedPrefix.size());
}

QString Utils::withoutPartnerPrefix(const QString &product)
{
    QString p = product;
    removePartnerPrefix(p);
    return p;
}
