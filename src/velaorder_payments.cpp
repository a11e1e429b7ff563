/*
 * Payment entries live as an array in the order's JSON document, which updatePayment copies, edits
 * and stores back and the total is worked out from; paid-in-full is a separate order property.
 */
#include "velaorder.h"

#include "appsettings.h"
#include "payments.h"

#include <QJsonArray>

void VelaOrder::updatePayment(int index, QVariantMap value)
{
    QJsonObject doc = json();
    QJsonArray arr = doc.value(Payments::key).toArray();
    const QJsonObject entry = QJsonObject::fromVariantMap(value);
    // An empty map removes the entry at a valid index; an index such as -1 appends.
    if (index >= 0 && index < arr.size()) {
        if (entry.isEmpty())
            arr.removeAt(index);
        else
            arr.replace(index, entry);
    } else {
        arr.append(entry);
    }
    doc.insert(Payments::key, arr);
    update_json(doc);
    m_changed = true; // no signal: the payments dialog saves when it closes
}

double VelaOrder::totalPayments()
{
    return Payments::totalPayments(json());
}

QStringList VelaOrder::paymentTypes()
{
    return Payments::paymentTypes();
}

bool VelaOrder::paidInFull() const
{
    return AppSettings::toBool(m_properties.value(QStringLiteral("pif")), false);
}
