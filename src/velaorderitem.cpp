/*
 * Holds one item of the order, with its product choices, sizes, prices and option groups, and
 * copies, clears and describes them. The option groups sit in one list model as children of the
 * item, and the lookups, the discount total and the copy read them from there. Rows coming or
 * going in that model mark the item changed; copying and clearing write some fields directly and
 * so mark it themselves. Clearing works down from product to colour and resets the prices and band
 * at whatever level it starts.
 */
#include "velaorderitem.h"

#include "qqmlobjectlistmodel.h"
#include "settings.h"
#include "utils.h"

#include <QJsonArray>
#include <QSortFilterProxyModel>

namespace {
// The blank combo entry: a placeholder on the band list, never a choice.
const QString blankEntry = QStringLiteral(" ");
// Older order files kept at most this many options per item.
const int legacyOptionSlots = 8;
} // namespace

VelaOrderItem::VelaOrderItem(QObject *parent)
    : QObject(parent)
{
    // Must exist before clearFrom(3) below, which empties the option groups through it.
    m_optionsModel = new QQmlObjectListModel<OptionGroup>(this);
    // Groups coming, going or moving change the saved item.
    const auto changed = [this] { markChanged(); };
    connect(m_optionsModel, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_optionsModel, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_optionsModel, &QAbstractItemModel::rowsMoved, this, changed);
    connect(m_optionsModel, &QAbstractItemModel::modelReset, this, changed);

    clearFrom(3);
    const bool inches = Settings::documentsInInches();
    m_bl_inches = inches;
    m_bl_inchesJob = inches;
    m_bl_multiple = 1;
    m_copyTo = true;
}

// The model, the sorting proxy and the option groups are children of the item, so QObject frees
// them with it.
VelaOrderItem::~VelaOrderItem() = default;

// Built on first use and kept. It sorts by "seq" for display and leaves the order of the groups in
// the source model as it is.
QSortFilterProxyModel *VelaOrderItem::optionsProxy()
{
    if (!m_optionsProxy) {
        m_optionsProxy = new QSortFilterProxyModel(this);
        m_optionsProxy->setSourceModel(m_optionsModel);
        m_optionsProxy->setSortRole(m_optionsModel->roleForName(QByteArrayLiteral("seq")));
        m_optionsProxy->sort(0, Qt::AscendingOrder);
    }
    return m_optionsProxy;
}

// Takes over the choices and options of another item, but not its width, drop or item price. The
// options become new groups owned by this item, so the two items can be edited and deleted
// independently.
VelaOrderItem &VelaOrderItem::copyFrom(const VelaOrderItem &source)
{
    // Copying onto itself would first free the very groups it copies.
    if (&source == this)
        return *this;
    markChanged(); // some fields below are copied without their setters

    set_bl_catalogue(source.m_bl_catalogue);
    set_bl_product(source.m_bl_product);
    set_bl_supplier(source.m_bl_supplier);
    set_bl_range(source.m_bl_range);
    set_bl_color(source.m_bl_color);
    turn = source.turn;
    // A hand-entered price stays until the caller re-prices; a priced source
    // means this item is priced from the catalogue again.
    if (!source.m_manualPrice)
        m_manualPrice = false;
    set_bl_band(source.m_bl_band);
    // A blank override in the source is no choice, so this item's own override is left standing.
    if (source.m_bl_bandOverride != blankEntry)
        set_bl_bandOverride(source.m_bl_bandOverride);
    m_bl_inches = source.m_bl_inches;
    m_bl_inchesJob = source.m_bl_inchesJob;
    // The worked-out figures belong to the old choices and are dropped, while the source's data
    // map is taken over whole.
    m_calcMap.clear();
    m_dataMap = source.m_dataMap;

    clearOptionGroups();
    QList<OptionGroup *> groups;
    for (const OptionGroup *from : source.optionGroups()) {
        auto *group = new OptionGroup(this);
        group->update_descList(from->descList());
        group->set_description(from->description());
        group->m_optionCode = from->m_optionCode;
        // Catalogue prices depend on this item's sizes and are worked out
        // again; only a price the user gave an added option travels.
        if (from->isAdded()) {
            group->set_manualPrice(from->manualPrice());
            group->set_price(from->price());
        }
        group->update_notes(from->notes());
        group->set_multiple(from->multiple());
        group->set_optionGroup(from->optionGroup());
        group->m_codeToDescription = from->m_codeToDescription;
        group->m_codeOrder = from->m_codeOrder;
        group->update_isMulti(from->isMulti());
        group->update_isAdded(from->isAdded());
        group->update_isReqd(from->isReqd());
        group->set_optsCalcMap(from->optsCalcMap());
        groups.append(group);
    }
    // Appended together once they are filled in, so listeners do not see half-copied groups.
    m_optionsModel->append(groups);
    return *this;
}

// The level says where in the chain of product, supplier, range and colour the clearing begins,
// and the cases fall through to those that depend on it. Level 1 clears range and colour and keeps
// product and supplier. The option groups go with the product at level 3.
void VelaOrderItem::clearFrom(int level)
{
    markChanged(); // silent: the fields are cleared without their setters
    switch (level) {
    case 3:
        m_bl_product.clear();
        clearOptionGroups();
        Q_FALLTHROUGH();
    case 2:
        m_bl_supplier.clear();
        Q_FALLTHROUGH();
    case 1:
        m_bl_range.clear();
        Q_FALLTHROUGH();
    case 0:
        m_bl_color.clear();
        break;
    default:
        break;
    }
    // Reached from whichever level was given, since prices, band and codes rest on the full set of
    // choices.
    m_item_price = 0.0;
    m_extras_price = 0.0;
    m_bl_bandOverride.clear();
    m_bl_band.clear();
    m_manualPrice = false;
    btypeCode.clear();
    fabricCode.clear();
    m_calcMap.clear();
    m_dataMap.clear();
}

// An option's discount counts once per piece, and a multiple below 2 counts as one piece. An item
// discount of 10 and an option discount of 2.50 with a multiple of 3 add up to 17.50.
double VelaOrderItem::totalCustDiscount() const
{
    const QString key = QStringLiteral("custDiscVal");
    double total = Utils::figure(m_calcMap.value(key));
    for (const OptionGroup *group : optionGroups()) {
        const int quantity = group->multiple() >= 2 ? group->multiple() : 1;
        total += Utils::figure(group->optsCalcMap().value(key)) * quantity;
    }
    return Utils::workedFigure(total);
}

// The four arrays are parallel: slot n of each describes the same option. An array that is short
// or absent yields undefined values, which read as empty text, so gaps are skipped. The groups are
// added to those already there.
void VelaOrderItem::extrasToOptionGroups(const QJsonObject &document)
{
    const QJsonArray descriptions = document.value(QStringLiteral("extras")).toArray();
    const QJsonArray groupNames = document.value(QStringLiteral("extrasGps")).toArray();
    const QJsonArray prices = document.value(QStringLiteral("extrasPrices")).toArray();
    const QJsonArray manual = document.value(QStringLiteral("extrasPricesMan")).toArray();

    QList<OptionGroup *> groups;
    for (int slot = 0; slot < legacyOptionSlots; ++slot) {
        const QString description = descriptions.at(slot).toString();
        if (description.isEmpty())
            continue;
        // The older form wrote its prices as numbers only.
        const QJsonValue p = prices.at(slot);
        const double price = p.isDouble() ? Utils::jsonDouble(p) : 0.0;
        auto *group = new OptionGroup(this);
        group->set_description(description);
        // A price of zero, or one that was not a number, becomes empty text and not a written
        // zero.
        group->set_price(price > 0 ? Utils::moneyText(price) : QString());
        group->set_optionGroup(groupNames.at(slot).toString());
        group->set_manualPrice(manual.at(slot).toBool());
        group->set_multiple(1);
        groups.append(group);
    }
    m_optionsModel->append(groups);
}

// The item takes ownership of the group, so it is freed with the item. Null is ignored.
void VelaOrderItem::appendOptionGroup(OptionGroup *group)
{
    if (!group)
        return;
    if (group->parent() != this)
        group->setParent(this);
    m_optionsModel->append(group);
}

void VelaOrderItem::clearOptionGroups()
{
    // The list is taken before the model is emptied, as the groups could not be found through it
    // afterwards.
    const QList<OptionGroup *> leaving = m_optionsModel->toList();
    m_optionsModel->clear();
    // Deferred: the options screen may be inside a handler of one of them.
    for (OptionGroup *group : leaving)
        group->deleteLater();
}

QList<OptionGroup *> VelaOrderItem::optionGroups() const
{
    return m_optionsModel->toList();
}

QString VelaOrderItem::sizeText(int mm) const
{
    return m_bl_inches ? QStringLiteral("%1in").arg(Utils::mmToInches(mm)) : QStringLiteral("%1mm").arg(mm);
}

// An index of -1 asks about the item itself and adds its current price, blue when entered by hand.
// With another index the price is left out.
QString VelaOrderItem::itemInfo(int optionIndex) const
{
    // Names come from catalogue files and the user's typing; the label shows
    // rich text, so they are escaped.
    QStringList parts;
    parts << Utils::joinNonEmpty({m_bl_product.toHtmlEscaped(), m_bl_range.toHtmlEscaped(),
                                  m_bl_color.toHtmlEscaped()},
                                 QStringLiteral(", "));
    const QString band = priceBand();
    // The band may be the single-space placeholder, which is trimmed away here so that no bare
    // "Band:" label appears.
    if (!band.trimmed().isEmpty())
        parts << QStringLiteral("<br>Band:") << band.toHtmlEscaped();
    if (m_bl_width > 0 || m_bl_drop > 0) {
        parts << QStringLiteral("<br>Width:") << sizeText(m_bl_width);
        if (m_bl_drop > 0)
            parts << QStringLiteral("Drop: ") << sizeText(m_bl_drop);
    }
    if (optionIndex == -1 && m_item_price > 0) {
        const QString price = Utils::moneyText(m_item_price);
        parts << (m_manualPrice ? QStringLiteral("<br>Current Price: <b><font color='blue'>%1</font></b>").arg(price)
                                : QStringLiteral("<br>Current Price: <b>%1</b>").arg(price));
    }
    return Utils::joinNonEmpty(parts, QStringLiteral(" "));
}

bool VelaOrderItem::isVelaProduct() const
{
    return Utils::isPartnerProduct(m_bl_product);
}

// The name must match exactly, including case, and the first match wins. The group still belongs
// to the item; null means there is none.
OptionGroup *VelaOrderItem::getOptionGroup(const QString &groupName) const
{
    for (OptionGroup *group : optionGroups()) {
        if (group->optionGroup() == groupName)
            return group;
    }
    return nullptr;
}

// Unlike getOptionGroup this ignores case. An empty list can mean either no such group or a group
// without descriptions.
QStringList VelaOrderItem::getDescList(const QString &optionGroup) const
{
    for (const OptionGroup *group : optionGroups()) {
        if (group->optionGroup().compare(optionGroup, Qt::CaseInsensitive) == 0)
            return group->descList();
    }
    return QStringList();
}
