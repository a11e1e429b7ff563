#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The payments of an order, kept in its document under "payments": each entry
// has "a" (amount, text with 2 decimals), "d" (ISO date-time), "m" (method)
// and "n" (note). Plain functions over the document; the order object calls
// them when it reads and writes its document.
namespace Payments {

extern const QString key; // "payments"

// Builds or repairs the payments and dates of a document just read; returns
// messages for the user joined by "<br>" (empty when none).
QString initPayments(QJsonObject &doc);

// Keeps the payment made from the deposit equal to the deposit. The entry is
// the earliest one, and only while it still holds `previousDeposit` (the
// deposit it was made from): a part payment that happens to come first is
// never overwritten. Nothing changes while the deposit is 0 or less.
void applyDeposit(QJsonObject &doc, double previousDeposit);

// Adds (index < 0) or replaces (index >= 0) one payment. An empty amount or
// one below 0.005 does nothing. Returns "" or "setPayment: invalid index".
QString setPayment(QJsonObject &doc, const QString &amount, const QString &method, const QDateTime *date,
                   const QString &note, int index);

double totalPayments(const QJsonObject &doc);

// The account's payment types (setting payments_sl) or the built-in list.
QStringList paymentTypes();

} // namespace Payments
