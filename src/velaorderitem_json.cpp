#include "velaorderitem.h"

#include "qqmlobjectlistmodel.h"
#include "strictcompare.h"
#include "utils.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>

#include <cmath>

namespace {

// A text field as write() stores it (Utils::setJsonString trims), so that an
// item is looked up in the catalogue and grouped into its room by the texts
// its file will hold, from the first load on.
QString fieldOf(const QJsonValue &v)
{
    return Utils::jsonText(v).trimmed();
}

qint64 idOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().trimmed().toLongLong();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) && std::fabs(d) < 9.0e18 ? static_cast<qint64>(d) : 0;
    }
    return 0;
}

// The kept copies of texts nobody set again still share their data with
// the item's own, so most comparisons at a save end at the pointer.
bool sameText(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

} // namespace

void VelaOrderItem::write(QJsonObject &doc)
{
    Utils::setJsonString(doc, QStringLiteral("room"), m_room);
    Utils::setJsonInt(doc, QStringLiteral("width"), m_bl_width);
    Utils::setJsonInt(doc, QStringLiteral("drop"), m_bl_drop);
    Utils::setJsonInt(doc, QStringLiteral("fixheight"), m_bl_fixheight);
    Utils::setJsonBool(doc, QStringLiteral("inches"), m_bl_inches);
    Utils::setJsonBool(doc, QStringLiteral("inchesJ"), m_bl_inchesJob);
    Utils::setJsonString(doc, QStringLiteral("controls"), m_bl_controls);
    Utils::setJsonString(doc, QStringLiteral("fixType"), m_bl_fixType);
    Utils::setJsonString(doc, QStringLiteral("measureType"), m_bl_measureType);
    Utils::setJsonBool(doc, QStringLiteral("turn"), turn);
    Utils::setJsonString(doc, QStringLiteral("notes"), m_bl_notes);
    Utils::setJsonBool(doc, QStringLiteral("notesInc"), m_bl_notesInc);
    Utils::setJsonString(doc, QStringLiteral("notesCust"), m_bl_notesCust);
    if (m_bl_multiple > 1)
        Utils::setJsonInt(doc, QStringLiteral("mult"), m_bl_multiple);
    else
        doc.remove(QStringLiteral("mult"));
    Utils::setJsonString(doc, QStringLiteral("catalogue"), m_bl_catalogue);
    // The file names a partner product with its "__" prefix, so the posting
    // and the supplier export know to order it from the partner.
    Utils::setJsonString(doc, QStringLiteral("product"),
                         Utils::isPartnerProduct(m_bl_product) ? Utils::partnerProductName(m_bl_product)
                                                               : m_bl_product);
    Utils::setJsonString(doc, QStringLiteral("supplier"), m_bl_supplier);
    Utils::setJsonString(doc, QStringLiteral("range"), m_bl_range);
    Utils::setJsonString(doc, QStringLiteral("color"), m_bl_color);
    Utils::setJsonMoney(doc, QStringLiteral("extras_price"), m_extras_price);
    Utils::setJsonMoney(doc, QStringLiteral("item_price"), m_item_price);
    Utils::setJsonBool(doc, QStringLiteral("man_price"), m_manualPrice);
    Utils::setJsonBool(doc, QStringLiteral("excl"), m_bl_exclude);
    Utils::setJsonString(doc, QStringLiteral("bandOverride"), m_bl_bandOverride);
    Utils::setJsonString(doc, QStringLiteral("band"), m_bl_band);
    Utils::setJsonString(doc, QStringLiteral("poInfo"), m_bl_poInfo);
    Utils::setJsonIntText(doc, QStringLiteral("itemID"), itemID);
    Utils::setJsonStringList(doc, QStringLiteral("warnings"), m_m_warnings);
    Utils::setJsonString(doc, QStringLiteral("btypeCode"), btypeCode);
    Utils::setJsonString(doc, QStringLiteral("fabricCode"), fabricCode);
    // A map cleared on screen must not come back from the old key on the
    // next load.
    if (m_calcMap.isEmpty())
        doc.remove(QStringLiteral("calc"));
    else
        doc.insert(QStringLiteral("calc"), m_calcObject.of(m_calcMap));
    if (m_dataMap.isEmpty())
        doc.remove(QStringLiteral("data"));
    else
        doc.insert(QStringLiteral("data"), m_dataObject.of(m_dataMap));

    QJsonArray options;
    const QList<OptionGroup *> groups = optionGroups();
    for (int i = 0; i < groups.size(); ++i) {
        OptionGroup *g = groups.at(i);
        if (!g->description().isEmpty() && !g->m_codeToDescription.isEmpty() && g->m_optionCode.isEmpty()) {
            // Groups chosen before the catalogue carried codes: the supplier
            // export needs the code, so take it from the group's table.
            QString code;
            for (auto it = g->m_codeToDescription.cbegin(); it != g->m_codeToDescription.cend(); ++it) {
                if (it.value() == g->description()) {
                    code = it.key();
                    break;
                }
            }
            g->m_optionCode = code;
            qWarning().noquote() << "Item #" << i << "add missing option code  " << code << " to "
                                 << g->description();
        }
        if (const QJsonObject *o = g->savedObject())
            options.append(*o);
    }
    doc.insert(QStringLiteral("options"), options);
    Utils::setJsonString(doc, QStringLiteral("origwidth"), m_origwidth);
    Utils::setJsonString(doc, QStringLiteral("origdrop"), m_origdrop);
    Utils::setJsonString(doc, QStringLiteral("origfixheight"), m_origfixheight);
}

// Every property of the item and of each of its option groups, in order,
// with each group's code and code table: what write() makes the item's
// object from, besides the fields compared in savedFormIsCurrent. Read
// through the meta-objects, so a property added later is compared too.
void VelaOrderItem::keepInputs()
{
    QVariantList values;
    QVector<QHash<QString, QString>> tables;
    QVector<quint64> changes;
    const QMetaObject *mo = metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i)
        values.append(mo->property(i).read(this));
    for (const OptionGroup *g : m_optionsModel->toList()) {
        values.append(QVariant(qulonglong(quintptr(g))));
        const QMetaObject *gmo = g->metaObject();
        for (int i = 0; i < gmo->propertyCount(); ++i)
            values.append(gmo->property(i).read(g));
        tables.append(g->m_codeToDescription);
        changes.append(g->changeCount());
    }
    m_savedFrom.inputs = values;
    m_savedFrom.codeTables = tables;
    m_savedFrom.groupChanges = changes;
}

bool VelaOrderItem::sameInputs() const
{
    const QVariantList &kept = m_savedFrom.inputs;
    const QList<OptionGroup *> &groups = m_optionsModel->toList();
    if (groups.size() != m_savedFrom.codeTables.size() || groups.size() != m_savedFrom.groupChanges.size())
        return false;
    int at = 0;
    auto same = [&](const QVariant &v) { return at < kept.size() && StrictCompare::same(kept.at(at++), v); };
    const QMetaObject *mo = metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        if (!same(mo->property(i).read(this)))
            return false;
    }
    for (int k = 0; k < groups.size(); ++k) {
        const OptionGroup *g = groups.at(k);
        if (!same(QVariant(qulonglong(quintptr(g)))))
            return false;
        const QMetaObject *gmo = g->metaObject();
        if (g->changeCount() == m_savedFrom.groupChanges.at(k)) {
            // No setter of the group changed it since the last save.
            at += gmo->propertyCount();
        } else {
            for (int i = 0; i < gmo->propertyCount(); ++i) {
                if (!same(gmo->property(i).read(g)))
                    return false;
            }
        }
        const QHash<QString, QString> &table = m_savedFrom.codeTables.at(k);
        if (!table.isSharedWith(g->m_codeToDescription) && table != g->m_codeToDescription)
            return false;
    }
    return at == kept.size();
}

QStringList VelaOrderItem::optionCodes() const
{
    QStringList codes;
    const QList<OptionGroup *> &groups = m_optionsModel->toList();
    codes.reserve(groups.size());
    for (const OptionGroup *g : groups)
        codes.append(g->m_optionCode);
    return codes;
}

bool VelaOrderItem::sameOptionCodes(const QStringList &codes) const
{
    // Asked of every item at every save: compared in place, no list made.
    const QList<OptionGroup *> &groups = m_optionsModel->toList();
    if (groups.size() != codes.size())
        return false;
    for (int i = 0; i < groups.size(); ++i) {
        if (!sameText(groups.at(i)->m_optionCode, codes.at(i)))
            return false;
    }
    return true;
}

bool VelaOrderItem::savedFormIsCurrent(bool partnerOrder, bool partnerProduct, bool marked) const
{
    const SavedFrom &s = m_savedFrom;
    // The object compares by its data pointer first, so an object nobody
    // touched since it was saved costs nothing here.
    return (marked || !m_changedSinceSaved) && !m_savedForm.isEmpty() && s.partnerOrder == partnerOrder
           && s.partnerProduct == partnerProduct && s.itemID == itemID && s.turn == turn
           && sameText(s.btypeCode, btypeCode) && sameText(s.fabricCode, fabricCode) && s.json == json
           && sameOptionCodes(s.optionCodes);
}

void VelaOrderItem::refreshSavedForm(bool partnerOrder)
{
    // The file names a partner product with its prefix, so the folders of
    // the partner catalogue are part of what the item's form is made from.
    const bool partnerProduct = Utils::isPartnerProduct(m_bl_product);
    if (savedFormIsCurrent(partnerOrder, partnerProduct, false))
        return;
    // An item marked changed often ends as it was (a re-pricing clears its
    // price and warnings and sets them again): when everything its form is
    // made from is as it was, the form stands.
    if (savedFormIsCurrent(partnerOrder, partnerProduct, true) && sameInputs()) {
        m_changedSinceSaved = false;
        return;
    }
    json.insert(QStringLiteral("partnerOrder"), partnerOrder);
    write(json);
    m_savedForm = QJsonDocument(json).toJson(QJsonDocument::Compact);
    keepInputs();
    m_savedFrom.btypeCode = btypeCode;
    m_savedFrom.fabricCode = fabricCode;
    m_savedFrom.itemID = itemID;
    m_savedFrom.turn = turn;
    m_savedFrom.partnerOrder = partnerOrder;
    m_savedFrom.partnerProduct = partnerProduct;
    m_savedFrom.json = json;
    m_savedFrom.optionCodes = optionCodes();
    m_changedSinceSaved = false;
}

void VelaOrderItem::read(const QJsonObject &doc)
{
    set_room(fieldOf(doc.value(QStringLiteral("room"))));
    set_bl_width(Utils::jsonInt(doc.value(QStringLiteral("width")), 0));
    set_bl_drop(Utils::jsonInt(doc.value(QStringLiteral("drop")), 0));
    set_bl_fixheight(Utils::jsonInt(doc.value(QStringLiteral("fixheight")), 0));
    set_bl_inches(doc.value(QStringLiteral("inches")).toBool(false));
    set_bl_inchesJob(doc.value(QStringLiteral("inchesJ")).toBool(false));
    set_bl_controls(fieldOf(doc.value(QStringLiteral("controls"))));
    set_bl_fixType(fieldOf(doc.value(QStringLiteral("fixType"))));
    set_bl_measureType(fieldOf(doc.value(QStringLiteral("measureType"))));
    turn = doc.value(QStringLiteral("turn")).toBool(false);
    set_bl_notes(fieldOf(doc.value(QStringLiteral("notes"))));
    set_bl_notesInc(doc.value(QStringLiteral("notesInc")).toBool(false));
    set_bl_notesCust(fieldOf(doc.value(QStringLiteral("notesCust"))));
    const int mult = Utils::jsonInt(doc.value(QStringLiteral("mult")), 1);
    set_bl_multiple(mult < 1 ? 1 : mult);
    set_bl_catalogue(fieldOf(doc.value(QStringLiteral("catalogue"))));
    set_bl_product(fieldOf(doc.value(QStringLiteral("product"))));
    set_bl_supplier(fieldOf(doc.value(QStringLiteral("supplier"))));
    set_bl_range(fieldOf(doc.value(QStringLiteral("range"))));
    set_bl_color(fieldOf(doc.value(QStringLiteral("color"))));
    update_extras_price(Utils::jsonDouble(doc.value(QStringLiteral("extras_price"))));
    set_item_price(Utils::jsonDouble(doc.value(QStringLiteral("item_price"))));
    set_manualPrice(doc.value(QStringLiteral("man_price")).toBool(false));
    set_bl_exclude(doc.value(QStringLiteral("excl")).toBool(false));
    set_bl_bandOverride(fieldOf(doc.value(QStringLiteral("bandOverride"))));
    set_bl_band(fieldOf(doc.value(QStringLiteral("band"))));
    set_bl_poInfo(fieldOf(doc.value(QStringLiteral("poInfo"))));
    itemID = idOf(doc.value(QStringLiteral("itemID")));
    btypeCode = fieldOf(doc.value(QStringLiteral("btypeCode")));
    fabricCode = fieldOf(doc.value(QStringLiteral("fabricCode")));

    QStringList warnings = m_m_warnings;
    const QJsonArray warningArray = doc.value(QStringLiteral("warnings")).toArray();
    for (const QJsonValue &w : warningArray)
        warnings.append(Utils::jsonText(w));
    update_m_warnings(warnings);

    const QJsonValue calc = doc.value(QStringLiteral("calc"));
    if (calc.isObject())
        set_calcMap(calc.toObject().toVariantMap());
    const QJsonValue data = doc.value(QStringLiteral("data"));
    if (data.isObject())
        set_dataMap(data.toObject().toVariantMap());

    // An item rewritten by this version keeps the legacy arrays it was read
    // from (unknown keys survive), so "options" is the newer truth whenever
    // it is there; only an item without it is converted.
    const QJsonValue options = doc.value(QStringLiteral("options"));
    if (options.isArray() || !doc.contains(QStringLiteral("extras"))) {
        const QJsonArray arr = options.toArray();
        for (const QJsonValue &v : arr) {
            auto *g = new OptionGroup(this);
            g->read(v.toObject());
            appendOptionGroup(g);
        }
    } else {
        extrasToOptionGroups(doc);
    }
    set_origwidth(fieldOf(doc.value(QStringLiteral("origwidth"))));
    set_origdrop(fieldOf(doc.value(QStringLiteral("origdrop"))));
    set_origfixheight(fieldOf(doc.value(QStringLiteral("origfixheight"))));
}
