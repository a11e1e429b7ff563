#include "optiongroup.h"

#include "utils.h"

#include <QJsonObject>
#include <QJsonValue>

namespace {

// Prices are written as text; documents edited by other tools carry numbers.
QString priceText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    bool ok = false;
    const double d = v.isDouble() ? Utils::jsonDouble(v, &ok) : 0.0;
    return ok ? Utils::moneyText(d) : QString();
}

QString codeText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return Utils::numberText(v.toDouble());
    return QString();
}

} // namespace

bool OptionGroup::write(QJsonObject &doc)
{
    // A group without a choice, or one the catalogue marks as not ordered
    // (its name ends with "-", such as "Motor-"), is not part of the order.
    if (m_description.isEmpty() || m_optionGroup.endsWith(QLatin1Char('-')))
        return false;

    Utils::setJsonString(doc, QStringLiteral("group"), m_optionGroup);
    Utils::setJsonString(doc, QStringLiteral("description"), m_description);
    Utils::setJsonString(doc, QStringLiteral("price"), m_price);
    Utils::setJsonBool(doc, QStringLiteral("manualPrice"), m_manualPrice);
    if (m_multiple > 1)
        Utils::setJsonInt(doc, QStringLiteral("mult"), m_multiple);
    else
        doc.remove(QStringLiteral("mult"));
    Utils::setJsonBool(doc, QStringLiteral("added"), m_isAdded);
    Utils::setJsonString(doc, QStringLiteral("code"), m_optionCode);
    Utils::setJsonString(doc, QStringLiteral("defaultItem"), m_defaultItem);
    Utils::setJsonInt(doc, QStringLiteral("seq"), m_seq);

    // Calculator entries cleared on screen arrive as nulls; they are dropped
    // from the group itself so the next price run does not see them either.
    for (auto it = m_optsCalcMap.begin(); it != m_optsCalcMap.end();) {
        if (it.value().isNull())
            it = m_optsCalcMap.erase(it);
        else
            ++it;
    }
    if (m_optsCalcMap.isEmpty())
        doc.remove(QStringLiteral("calc"));
    else
        doc.insert(QStringLiteral("calc"), m_calcObject.of(m_optsCalcMap));
    return true;
}

void OptionGroup::read(const QJsonObject &doc)
{
    set_optionGroup(codeText(doc.value(QStringLiteral("group"))));
    set_description(codeText(doc.value(QStringLiteral("description"))));
    m_optionCode = codeText(doc.value(QStringLiteral("code")));
    set_price(priceText(doc.value(QStringLiteral("price"))));
    set_manualPrice(doc.value(QStringLiteral("manualPrice")).toBool(false));
    const double mult = Utils::jsonDouble(doc.value(QStringLiteral("mult")));
    // A count no int can hold (a damaged or hostile file) is no count at all.
    set_multiple(mult < 2 || !(mult <= 2147483647.0) ? 1 : static_cast<int>(mult));
    update_isAdded(doc.value(QStringLiteral("added")).toBool(false));
    update_isMulti(m_multiple > 1);
    const QJsonValue calc = doc.value(QStringLiteral("calc"));
    if (calc.isObject())
        set_optsCalcMap(calc.toObject().toVariantMap());
    update_defaultItem(codeText(doc.value(QStringLiteral("defaultItem"))));
}
