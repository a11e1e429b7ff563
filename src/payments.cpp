/*
 * Keeps the payment list inside an order's JSON document and fills in what a loaded document
 * lacks. QJson values are copies, so a change takes the array out, edits it and inserts it again.
 * initPayments() weighs the recorded total against the deposit and final price, then adds entries,
 * reports a mismatch or leaves the deposit's entry to applyDeposit().
 */
#include "payments.h"

#include "clock.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QJsonArray>
#include <QVariantMap>

#include <cmath>

namespace Payments {

const QString key = QStringLiteral("payments");

namespace {

// Text goes to figure() as it stands; a missing amount or one of another type becomes empty text,
// and `ok` reports on that.
double amountOf(const QJsonObject &entry, bool *ok = nullptr)
{
    const QJsonValue a = entry.value(QStringLiteral("a"));
    // A number counts as the cents it would be written with.
    bool number = false;
    const double d = a.isDouble() ? Utils::jsonDouble(a, &number) : 0.0;
    const QString text = a.isString() ? a.toString() : (number ? Utils::moneyText(d) : QString());
    return Utils::figure(text, ok);
}

QDateTime entryDate(const QJsonObject &entry)
{
    return QDateTime::fromString(entry.value(QStringLiteral("d")).toString(), Qt::ISODateWithMs);
}

QJsonObject makePayment(const QString &amount, const QString &method, const QDateTime &date)
{
    QJsonObject p;
    p.insert(QStringLiteral("a"), amount);
    Utils::setJsonString(p, QStringLiteral("m"), method);
    Utils::setJsonDate(p, QStringLiteral("d"), date);
    return p;
}

} // namespace

double totalPayments(const QJsonObject &doc)
{
    if (!doc.contains(key))
        return 0.0;
    double total = 0.0;
    const QJsonArray arr = doc.value(key).toArray();
    for (const QJsonValue &v : arr)
        total += amountOf(v.toObject());
    return Utils::workedFigure(total);
}

void applyDeposit(QJsonObject &doc, double previousDeposit)
{
    QJsonArray arr = doc.value(key).toArray();
    if (arr.isEmpty())
        return;
    const double deposit = Utils::jsonDouble(doc.value(QStringLiteral("deposit")));
    if (!(deposit > 0.0))
        return;

    // The earliest dated entry; an entry without a readable date ranks after
    // every dated one, and the first of equal dates wins.
    int best = -1;
    QDateTime bestDate;
    for (int i = 0; i < arr.size(); ++i) {
        const QDateTime d = entryDate(arr.at(i).toObject());
        // Entries with no date, 5 May and 3 May move the pick from 0 to 1 to 2; the strict `<`
        // keeps the earlier entry on a tie.
        if (best < 0 || (d.isValid() && (!bestDate.isValid() || d < bestDate))) {
            if (best < 0 || d.isValid()) {
                best = i;
                bestDate = d;
            }
        }
    }
    QJsonObject entry = arr.at(best).toObject();
    // With a previous deposit of 50 and a new one of 80, an entry of 50.00 becomes 80.00, while
    // one of 30.00 stays.
    if (std::fabs(amountOf(entry) - previousDeposit) > 0.005)
        return; // not the deposit's own entry
    entry.insert(QStringLiteral("a"), Utils::moneyText(deposit));
    arr.replace(best, entry);
    doc.insert(key, arr);
}

// The size of the amount is tested, not its sign, so -20.00 is recorded while 0.004 is ignored. An
// ignored amount returns the same empty string as success.
QString setPayment(QJsonObject &doc, const QString &amount, const QString &method, const QDateTime *date,
                   const QString &note, int index)
{
    // An amount that is no finite number ("nan" typed or pasted) is none.
    if (amount.isEmpty() || std::fabs(Utils::figure(amount)) < 0.005)
        return QString();
    QJsonArray arr = doc.value(key).toArray();
    QJsonObject entry;
    if (index >= 0) {
        // Checked before anything is written, so a bad index leaves the document as it was.
        if (index >= arr.size())
            return QStringLiteral("setPayment: invalid index");
        // Starting from the stored entry keeps its date when `date` is null, along with any key
        // not set below.
        entry = arr.at(index).toObject();
    }
    entry.insert(QStringLiteral("a"), amount);
    if (date)
        Utils::setJsonDate(entry, QStringLiteral("d"), *date);
    Utils::setJsonString(entry, QStringLiteral("m"), method.trimmed());
    Utils::setJsonString(entry, QStringLiteral("n"), note.trimmed());
    if (index < 0)
        arr.append(entry);
    else
        arr.replace(index, entry);
    doc.insert(key, arr);
    return QString();
}

QString initPayments(QJsonObject &doc)
{
    QStringList messages;
    const QJsonValue dateValue = doc.value(QStringLiteral("date"));
    const QDateTime date = Utils::parseDateTime(dateValue.toString());
    const QVariantMap props = doc.value(QStringLiteral("props")).toObject().toVariantMap();
    // These figures are read before any entry is added, so the branches below judge the payments
    // as loaded. The final price is what remains after the deposit.
    const double total = totalPayments(doc);
    const double deposit = Utils::jsonDouble(doc.value(QStringLiteral("deposit")));
    const double balance = Utils::jsonDouble(doc.value(QStringLiteral("finalPrice")));
    const bool pif = props.value(QStringLiteral("pif")).toBool();
    const QString pifMethod = props.value(QStringLiteral("pif_pt")).toString();

    if (doc.value(QStringLiteral("discount")).toString() == QLatin1String("-inf"))
        doc.insert(QStringLiteral("discount"), 0);

    QJsonArray arr = doc.value(key).toArray();
    // Also true when entries exist but cancel out; new ones then go after them. With a deposit of
    // 50 and a balance of 150, a paid-in-full order gets 50.00 and 150.00, any other order only
    // the 50.00.
    if (total == 0.0) {
        if (deposit > 0.0)
            arr.append(makePayment(Utils::moneyText(deposit), doc.value(QStringLiteral("paytype")).toString(), date));
        // Money is compared to a half penny: a balance that rounds to 0.00
        // was not left to pay, so no payment of nothing is recorded.
        if (balance > 0.005 && pif)
            arr.append(makePayment(Utils::moneyText(balance), pifMethod, date));
        if (!arr.isEmpty())
            doc.insert(key, arr);
    } else if (pif) {
        // Only the deposit has been recorded, so the balance is still to be entered: total 50,
        // deposit 50 and balance 150 add a payment of 150.
        if (std::fabs(total - deposit) < 0.005) {
            if (balance > 0.005) {
                const QJsonValue stored = doc.value(QStringLiteral("finalPrice"));
                arr.append(makePayment(stored.isString() ? stored.toString() : Utils::moneyText(balance), pifMethod, date));
                doc.insert(key, arr);
            }
        } else if (std::fabs(total - (balance + deposit)) > 0.005) {
            qInfo() << "paid in full discrepancy" << balance << deposit << total << (balance + deposit - total);
            messages << QStringLiteral("Paid in full order %1 discrepency.\nThe order value is different to the Vela Track value\n"
                                       "Vela Mobile value = %2\nVela Track value = %3\nCheck in payments for correct values")
                            .arg(doc.value(QStringLiteral("orderID")).toString())
                            .arg(balance + deposit)
                            .arg(total);
        }
    } else {
        // The current deposit also serves as the previous one, so only an entry already within
        // 0.005 of it is rewritten, as money text.
        applyDeposit(doc, deposit);
    }

    // Missing dates are filled in and existing ones kept; an order without "items" gets neither
    // date_conf nor date_quote.
    if (doc.contains(QStringLiteral("date"))) {
        const bool confirmed = doc.value(QStringLiteral("confirm")).toBool();
        const bool hasItems = doc.contains(QStringLiteral("items"));
        if (!doc.contains(QStringLiteral("date_conf")) && confirmed && hasItems)
            doc.insert(QStringLiteral("date_conf"), dateValue);
        if (!doc.contains(QStringLiteral("date_quote")) && !confirmed && hasItems)
            doc.insert(QStringLiteral("date_quote"), dateValue);
        if (!doc.contains(QStringLiteral("date_created"))) {
            // A daily-form ID carries the day it was made; an own number may
            // begin with the same digits without being a date, and then
            // takes "date" like any other ID.
            const QString id = doc.value(QStringLiteral("orderID")).toString();
            QDateTime created;
            // The seventh character must be the hyphen: "240315-12" gives "20240315-", read as 15
            // March 2024. A first digit of 2 or 3 limits this to the years 2020 to 2039.
            if (id.startsWith(QLatin1Char('2')) || id.startsWith(QLatin1Char('3')))
                created = QDateTime::fromString(QStringLiteral("20") + id.left(7), QStringLiteral("yyyyMMdd-"));
            if (created.isValid() && created < Clock::now())
                doc.insert(QStringLiteral("date_created"), created.toString(Qt::ISODateWithMs));
            else
                doc.insert(QStringLiteral("date_created"), dateValue);
        }
    }
    return messages.join(QStringLiteral("<br>"));
}

QStringList paymentTypes()
{
    QStringList list = Settings::stringValue(QStringLiteral("payments_sl")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &s : list)
        s = s.trimmed();
    // Fewer than two entries count as no setting, so "cash" alone still gives the built-in list.
    if (list.size() < 2)
        list = QStringList{QStringLiteral("cash"), QStringLiteral("debit card"), QStringLiteral("credit card"),
                           QStringLiteral("cheque"), QStringLiteral("bank transfer"), QStringLiteral("online"),
                           QStringLiteral("paypal")};
    return list;
}

} // namespace Payments
