/*
 * Writes typed values into JSON objects and reads them back from JSON in which a number may arrive
 * as a number or as text. Money, decimals and some integers are stored as strings, so their digits
 * are fixed at the time of writing. On the way back jsonDouble and jsonInt go through figure,
 * which accepts finite numbers only and reports the outcome in an optional flag.
 */
#include "utils.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

void Utils::setJsonString(QJsonObject &obj, const QString &key, const QString &value)
{
    // A text of blanks only is no value either: the key goes.
    const QString t = value.trimmed();
    if (t.isEmpty())
        obj.remove(key);
    else
        obj.insert(key, t);
}

void Utils::setJsonDate(QJsonObject &obj, const QString &key, const QDateTime &value)
{
    // An invalid date removes the key, so an older date cannot stay behind.
    if (!value.isValid()) {
        obj.remove(key);
        return;
    }
    obj.insert(key, value.toString(Qt::ISODateWithMs));
}

void Utils::setJsonStringList(QJsonObject &obj, const QString &key, const QStringList &value)
{
    // An empty list is stored as an empty array; unlike an empty string or date, it does not
    // remove the key.
    obj.insert(key, QJsonArray::fromStringList(value));
}

void Utils::setJsonInt(QJsonObject &obj, const QString &key, int value)
{
    obj.insert(key, value);
}

void Utils::setJsonMoney(QJsonObject &obj, const QString &key, double value)
{
    obj.insert(key, moneyText(value));
}

void Utils::setJsonIntText(QJsonObject &obj, const QString &key, qint64 value)
{
    // Kept as text because a JSON number read as a double is exact only up to 2^53, which a qint64
    // can exceed.
    obj.insert(key, QString::number(value));
}

void Utils::setJsonBool(QJsonObject &obj, const QString &key, bool value)
{
    obj.insert(key, value);
}

QString Utils::numberText(double value)
{
    // Five decimals, then the zeros at the end go: 2.5 is "2.50000" and becomes "2.5", 100 is
    // "100.00000" and becomes "100". The point stops the loop, so the zeros of 100 itself stay.
    QString t = QString::number(value, 'f', 5);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // A value that rounds to nothing is stored as 0, not "-0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

void Utils::setJsonNumber(QJsonObject &obj, const QString &key, double value)
{
    obj.insert(key, numberText(value));
}

bool Utils::jsonBool(const QJsonObject &obj, const QString &key, bool defaultValue)
{
    // The default covers a missing key only: a key that is present but null reads as false.
    if (!obj.contains(key))
        return defaultValue;
    return obj.value(key).toVariant().toBool();
}

double Utils::figure(const QString &text, bool *ok)
{
    bool good = false;
    const double d = text.toDouble(&good);
    good = good && std::isfinite(d);
    if (ok)
        *ok = good;
    return good ? d : 0.0;
}

double Utils::figure(const QVariant &value, bool *ok)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::QString:
        return figure(value.toString(), ok);
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        const bool good = std::isfinite(d);
        if (ok)
            *ok = good;
        return good ? d : 0.0;
    }
    // Null, arrays and objects end here: not a figure, so 0 with the flag false.
    default:
        if (ok)
            *ok = false;
        return 0.0;
    }
}

double Utils::workedFigure(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

double Utils::jsonDouble(const QJsonValue &value, bool *ok)
{
    return figure(value.toVariant(), ok);
}

int Utils::jsonInt(const QJsonValue &value, int defaultValue)
{
    if (value.isUndefined() || value.isNull())
        return defaultValue;
    bool ok = false;
    const double d = jsonDouble(value, &ok);
    // The range is tested before the cast, since casting a double beyond int is undefined. The
    // cast then cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (!ok || !(d <= 2147483647.0 && d >= -2147483648.0))
        return defaultValue;
    return static_cast<int>(d);
}

QString Utils::jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return numberText(value.toDouble());
    return QString();
}

QString Utils::jsonString(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Anything but text is forced into a number with two decimals: 5 gives "5.00", and null gives
    // "0.00" rather than an empty text.
    return QString::number(value.toVariant().toDouble(), 'f', 2);
}

QString Utils::jsonValueText(const QJsonObject &obj, const QString &key, const QString &defaultText)
{
    const QJsonValue v = obj.value(key);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // -989 marks "not a whole number", so -989 itself gets 2 decimals.
        const int whole = (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
                              ? static_cast<int>(d) : -989;
        if (whole != -989)
            return QString::number(whole);
        return QString::number(d, 'f', 2);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return defaultText;
    }
}

QDateTime Utils::parseDateTime(const QString &text)
{
    QString t = text.trimmed();
    // A blank right after the ten characters of yyyy-MM-dd becomes the "T" of the ISO form before
    // parsing.
    if (t.size() > 10 && t.at(10) == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODate);
    return d;
}
