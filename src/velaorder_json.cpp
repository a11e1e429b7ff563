#include "velaorder.h"

#include "clock.h"
#include "payments.h"
#include "settings.h"
#include "utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QJsonValue>

namespace {

// The order date is local wall-clock time without a zone, as the documents
// and the tracking service show it.
const QString orderDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QDateTime dateOf(const QJsonValue &v)
{
    return v.isString() ? Utils::parseDateTime(v.toString()) : QDateTime();
}

bool boolOf(const QJsonObject &doc, const QString &key)
{
    return doc.value(key).toBool(false);
}

} // namespace

QStringList VelaOrder::localProductList()
{
    // The products of the local catalogue, whatever catalogue is being
    // browsed: a partner product is one that is not among them.
    const QString browsed = Utils::catalogueFolder;
    Utils::catalogueFolder = Utils::dataFolder + QStringLiteral("/V3VelaData");
    QStringList list = populateCBModel(QStringLiteral("product"));
    Utils::catalogueFolder = browsed;
    list.removeAll(QString());
    list.removeAll(comboBlankEntry);
    list.removeAll(comboAddEntry);
    return list;
}

void VelaOrder::write(QJsonObject &doc)
{
    // The deposit's own payment entry is the one still holding the deposit
    // of the last write; it follows the deposit set now.
    const double previousDeposit = Utils::jsonDouble(doc.value(QStringLiteral("deposit")));

    Utils::setJsonInt(doc, QStringLiteral("v"), Utils::buildVersionNumber());
    doc.insert(QStringLiteral("orderID"), m_orderID.trimmed());
    Utils::setJsonString(doc, QStringLiteral("manOrderID"), m_manOrderID);
    Utils::setJsonDate(doc, QStringLiteral("sentDate"), m_sentDate);
    Utils::setJsonString(doc, QStringLiteral("custAddr"), m_custAddress);
    Utils::setJsonString(doc, QStringLiteral("custName"), m_custName);
    Utils::setJsonString(doc, QStringLiteral("custAdd"), m_custAdd);
    Utils::setJsonString(doc, QStringLiteral("custPcode"), m_custPcode);
    Utils::setJsonString(doc, QStringLiteral("custPhone"), m_custPhone);
    Utils::setJsonString(doc, QStringLiteral("custEmail"), m_custEmail);
    Utils::setJsonString(doc, QStringLiteral("jobNotes"), m_jobNotes);
    Utils::setJsonString(doc, QStringLiteral("orderNotes"), m_orderNotes);
    Utils::setJsonString(doc, QStringLiteral("quoteNotes"), m_quoteNotes);
    Utils::setJsonNumber(doc, QStringLiteral("fitting"), m_fittingCost);
    Utils::setJsonMoney(doc, QStringLiteral("partsPrice"), m_partsPrice);
    Utils::setJsonNumber(doc, QStringLiteral("discount"), m_discount);
    Utils::setJsonMoney(doc, QStringLiteral("deposit"), m_deposit);
    if (m_deposit > 0)
        Utils::setJsonString(doc, QStringLiteral("paytype"), m_paytype);
    else
        doc.remove(QStringLiteral("paytype"));
    Utils::setJsonMoney(doc, QStringLiteral("finalPrice"), m_balance);
    Utils::setJsonString(doc, QStringLiteral("sig"), m_signature);
    Utils::setJsonBool(doc, QStringLiteral("confirm"), m_confirmed);
    if (m_date.isValid())
        doc.insert(QStringLiteral("date"), m_date.toString(orderDateFormat));
    else
        doc.remove(QStringLiteral("date"));
    if (m_appointment.isValid()) {
        Utils::setJsonDate(doc, QStringLiteral("apmnt"), m_appointment);
        Utils::setJsonInt(doc, QStringLiteral("apmins"), m_apmins);
        Utils::setJsonString(doc, QStringLiteral("apType"), m_apType);
    } else {
        doc.remove(QStringLiteral("apmnt"));
        doc.remove(QStringLiteral("apmins"));
        doc.remove(QStringLiteral("apType"));
    }
    Utils::setJsonBool(doc, QStringLiteral("toCust"), m_sendEmailToCustomer);
    Utils::setJsonBool(doc, QStringLiteral("itmPrc"), m_perItemPrice);
    Utils::setJsonBool(doc, QStringLiteral("itmDsc"), m_perItemDiscShow);
    Utils::setJsonBool(doc, QStringLiteral("hideDiscount"), m_hideDiscount);
    Utils::setJsonInt(doc, QStringLiteral("hideExtra"), m_hideExtra);
    if (m_exVat)
        Utils::setJsonBool(doc, QStringLiteral("exVat"), true);
    else
        doc.remove(QStringLiteral("exVat"));
    if (m_zeroVat)
        Utils::setJsonBool(doc, QStringLiteral("zeroVat"), true);
    else
        doc.remove(QStringLiteral("zeroVat"));
    Utils::setJsonMoney(doc, QStringLiteral("vatRate"), Settings::vatPercent());
    Utils::setJsonBool(doc, QStringLiteral("agreeChk"), m_agreeChk);
    Utils::setJsonString(doc, QStringLiteral("xto"), m_xferTo);
    Utils::setJsonString(doc, QStringLiteral("xfrom"), m_xferFrom);
    Utils::setJsonString(doc, QStringLiteral("kvid"), m_kvid);
    Utils::setJsonInt(doc, QStringLiteral("staffID"), m_staffID);
    const QString accountCode = bdAccountCode(m_bdaccnt);
    if (!accountCode.isEmpty()) {
        Utils::setJsonString(doc, QStringLiteral("bdaccCode"), accountCode);
    } else if (m_bdaccnt.isEmpty() && !bdAccountName(Utils::jsonText(doc.value(QStringLiteral("bdaccCode")))).isEmpty()) {
        // The account was taken off the order.
        doc.remove(QStringLiteral("bdaccCode"));
    }
    // Otherwise a code this device does not list (an order made where the
    // account list differs) goes back as it came.
    Utils::setJsonString(doc, QStringLiteral("supplierRcpt"), m_supplierRcpt);
    if (m_properties.isEmpty())
        doc.remove(QStringLiteral("props"));
    else
        doc.insert(QStringLiteral("props"), QJsonObject::fromVariantMap(m_properties));

    Payments::applyDeposit(doc, previousDeposit);

    QJsonArray items;
    if (m_orderItemsModel && m_orderItemsModel->count() > 0) {
        const QStringList localProducts = localProductList();
        // Items of one product share one partner-folder lookup in this pass.
        const Utils::PartnerLookupScope partnerLookups;
        const qint64 now = Clock::now().toMSecsSinceEpoch();
        for (int i = 0; i < m_orderItemsModel->count(); ++i) {
            VelaOrderItem *item = m_orderItemsModel->at(i);
            if (item->itemID == 0)
                item->itemID = now + i;
            const bool partner = !localProducts.contains(item->bl_product()) && Utils::isPartnerProduct(item->bl_product());
            // Only an item that changed since the last write is written again.
            item->refreshSavedForm(partner);
            items.append(item->json);
        }
    }
    if (items.isEmpty())
        doc.remove(QStringLiteral("items"));
    else
        doc.insert(QStringLiteral("items"), items);
}

QByteArray VelaOrder::documentBytes(const QJsonObject &doc) const
{
    // What QJsonDocument(doc).toJson(Compact) gives, made from the items'
    // kept forms: the writer puts the members in key order, so the members
    // before "items" and those after it are written as they stand and the
    // items' texts go between them. Valid right after write(doc), whose
    // "items" are the item list's objects in order.
    const auto itemsAt = doc.constFind(QStringLiteral("items"));
    if (itemsAt == doc.constEnd() || !itemsAt.value().isArray() || !m_orderItemsModel
        || itemsAt.value().toArray().size() != m_orderItemsModel->count())
        return QJsonDocument(doc).toJson(QJsonDocument::Compact);
    QJsonObject before;
    QJsonObject after;
    bool passed = false;
    for (auto it = doc.constBegin(); it != doc.constEnd(); ++it) {
        if (it == itemsAt)
            passed = true;
        else
            (passed ? after : before).insert(it.key(), it.value());
    }
    const QByteArray head = QJsonDocument(before).toJson(QJsonDocument::Compact);
    const QByteArray tail = QJsonDocument(after).toJson(QJsonDocument::Compact);
    int size = head.size() + tail.size() + 12;
    for (const VelaOrderItem *item : m_orderItemsModel->toList())
        size += item->savedForm().size() + 1;
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append(head.constData(), head.size() - 1); // without its "}"
    if (!before.isEmpty())
        bytes.append(',');
    bytes.append("\"items\":[");
    bool first = true;
    for (const VelaOrderItem *item : m_orderItemsModel->toList()) {
        if (!first)
            bytes.append(',');
        first = false;
        bytes.append(item->savedForm());
    }
    bytes.append(']');
    if (!after.isEmpty()) {
        bytes.append(',');
        bytes.append(tail.constData() + 1, tail.size() - 1); // without its "{"
    } else {
        bytes.append('}');
    }
    return bytes;
}

void VelaOrder::read(const QJsonObject &doc)
{
    set_orderID(Utils::jsonText(doc.value(QStringLiteral("orderID"))));
    set_manOrderID(Utils::jsonText(doc.value(QStringLiteral("manOrderID"))));
    set_date(dateOf(doc.value(QStringLiteral("date"))));
    set_sentDate(dateOf(doc.value(QStringLiteral("sentDate"))));
    set_custAddress(Utils::jsonText(doc.value(QStringLiteral("custAddr"))));
    set_custName(Utils::jsonText(doc.value(QStringLiteral("custName"))));
    set_busName(Utils::jsonText(doc.value(QStringLiteral("busName"))));
    set_custAdd(Utils::jsonText(doc.value(QStringLiteral("custAdd"))));
    set_custPcode(Utils::jsonText(doc.value(QStringLiteral("custPcode"))));
    set_custPhone(Utils::jsonText(doc.value(QStringLiteral("custPhone"))));
    set_custEmail(Utils::jsonText(doc.value(QStringLiteral("custEmail"))));
    set_jobNotes(Utils::jsonText(doc.value(QStringLiteral("jobNotes"))));
    set_orderNotes(Utils::jsonText(doc.value(QStringLiteral("orderNotes"))));
    set_quoteNotes(Utils::jsonText(doc.value(QStringLiteral("quoteNotes"))));

    set_fittingCost(Utils::jsonDouble(doc.value(QStringLiteral("fitting"))));
    set_discount(Utils::jsonDouble(doc.value(QStringLiteral("discount"))));
    set_deposit(Utils::jsonDouble(doc.value(QStringLiteral("deposit"))));
    set_balance(Utils::jsonDouble(doc.value(QStringLiteral("finalPrice"))));
    update_partsPrice(Utils::jsonDouble(doc.value(QStringLiteral("partsPrice"))));
    set_paytype(Utils::jsonText(doc.value(QStringLiteral("paytype"))));
    set_signature(Utils::jsonText(doc.value(QStringLiteral("sig"))));

    set_confirmed(boolOf(doc, QStringLiteral("confirm")));
    set_appointment(dateOf(doc.value(QStringLiteral("apmnt"))));
    set_apmins(Utils::jsonInt(doc.value(QStringLiteral("apmins")), 0));
    set_apType(Utils::jsonText(doc.value(QStringLiteral("apType"))));

    m_xferTo = Utils::jsonText(doc.value(QStringLiteral("xto")));
    m_xferFrom = Utils::jsonText(doc.value(QStringLiteral("xfrom")));
    m_kvid = Utils::jsonText(doc.value(QStringLiteral("kvid")));
    m_staffID = Utils::jsonInt(doc.value(QStringLiteral("staffID")), 0);
    set_sendEmailToCustomer(boolOf(doc, QStringLiteral("toCust")));
    set_perItemPrice(boolOf(doc, QStringLiteral("itmPrc")));
    set_perItemDiscShow(boolOf(doc, QStringLiteral("itmDsc")));
    set_hideDiscount(boolOf(doc, QStringLiteral("hideDiscount")));
    set_hideExtra(Utils::jsonInt(doc.value(QStringLiteral("hideExtra")), 0));

    set_exVat(boolOf(doc, QStringLiteral("exVat")));
    set_zeroVat(boolOf(doc, QStringLiteral("zeroVat")));
    set_agreeChk(boolOf(doc, QStringLiteral("agreeChk")));

    set_bdaccnt(bdAccountName(Utils::jsonText(doc.value(QStringLiteral("bdaccCode")))));
    m_supplierRcpt = Utils::jsonText(doc.value(QStringLiteral("supplierRcpt")));

    const QJsonValue props = doc.value(QStringLiteral("props"));
    if (props.isObject())
        set_properties(props.toObject().toVariantMap());

    const QJsonArray items = doc.value(QStringLiteral("items")).toArray();
    if (!m_orderItemsModel)
        return;
    // The items enter the list in one insertion: a view (and the sorted
    // proxy) taking them one at a time made a large order's load quadratic.
    QList<VelaOrderItem *> loaded;
    loaded.reserve(items.size());
    QSet<QString> rooms;
    for (const QVariant &r : m_roomsModel ? m_roomsModel->list() : QVariantList())
        rooms.insert(r.toString());
    for (const QJsonValue &v : items) {
        auto *item = new VelaOrderItem(this);
        item->json = v.toObject();
        item->read(item->json);
        loaded.append(item);
        if (m_roomsModel && !rooms.contains(item->room())) {
            rooms.insert(item->room());
            m_roomsModel->append(item->room());
        }
    }
    // Rows show each item's place in its room from the start, not only
    // after the item is next processed. Into an empty list the items come
    // numbered, so the list has nothing to hear of that after the insertion
    // and the first processing finds the numbers current.
    if (m_orderItemsModel->count() == 0) {
        numberInRooms(loaded);
        m_orderItemsModel->append(loaded);
        m_roomNumbersStale = false;
    } else {
        m_orderItemsModel->append(loaded);
        setItemRoomIndexes();
    }
    if (!items.isEmpty() && m_orderItemsModel->count() > 0)
        setRoomItemsModel(m_orderItemsModel->at(0)->room());
}
