// The selection chain of the item being edited: product, supplier, range,
// colour and price band, each list built from the level above, and the
// choices written into the item before it is priced again.

#include "velaorder.h"

#include "appglobals.h"
#include "appsettings.h"
#include "csvparser.h"
#include "inifile.h"
#include "productdb.h"
#include "utils.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

namespace {

// The product's own list from prod.ini (measure or control types), with the
// standard list behind it when the product asks for both; the standard list
// alone when the product has none of its own.
QStringList productList(const IniFile &ini, const QString &key, const QString &includeKey, const QStringList &standard)
{
    QStringList list = ini.list(key);
    list.removeAll(QString());
    if (list.isEmpty())
        return standard;
    list.prepend(QString());
    if (AppSettings::toBool(ini.value(includeKey), false)) {
        for (const QString &s : standard) {
            if (!s.isEmpty() && s != comboBlankEntry)
                list.append(s);
        }
    }
    return list;
}

// Fills a model and picks its current entry: `keep` when it is offered and
// is a real value, else the one real choice of a short list. Gives the entry
// that became current.
QString fillAndSelect(ComboBoxModel &model, const QStringList &list, const QString &keep)
{
    model.set_comboList(list);
    const int kept = keep.trimmed().isEmpty() ? -1 : list.indexOf(keep);
    model.set_currentIndex(kept >= 0 ? kept : model.topElementIndex());
    return model.elementAt(model.currentIndex());
}

} // namespace

bool VelaOrder::_productDbExists() const
{
    return AppGlobals::productDb != nullptr;
}

QStringList VelaOrder::_productDbProducts() const
{
    return AppGlobals::productDb ? AppGlobals::productDb->products() : QStringList();
}

void VelaOrder::_productDbSuppliers(const QString &product, QStringList &list) const
{
    if (AppGlobals::productDb)
        AppGlobals::productDb->suppliers(product, list);
}

void VelaOrder::_productDbRanges(const QString &product, const QString &supplier, QStringList &list) const
{
    if (AppGlobals::productDb)
        AppGlobals::productDb->ranges(product, supplier, list);
}

void VelaOrder::_productDbColours(const QString &product, const QString &supplier, const QString &range,
                                  QStringList &list) const
{
    if (AppGlobals::productDb)
        AppGlobals::productDb->colours(product, supplier, range, list);
}

void VelaOrder::_loadMeasuresAndControls(const QString &product, const QString &keepMeasure, const QString &keepControls)
{
    const IniFile ini(_prodIniPath(product));
    const QString measure = fillAndSelect(
        m_measureTypeCBModel,
        productList(ini, QStringLiteral("measures"), QStringLiteral("incStdMeasures_b"),
                    populateCBModel(QStringLiteral("measuretype"))),
        keepMeasure);
    const QString controls = fillAndSelect(m_controlsCBModel,
                                           productList(ini, QStringLiteral("controls"), QStringLiteral("incStdControls_b"),
                                                       _controlsList(product)),
                                           keepControls);
    _currentOrderItem->set_bl_measureType(measure);
    _currentOrderItem->set_bl_controls(controls);
}

void VelaOrder::productSelected(int index)
{
    const Utils::PartnerLookupScope partnerLookups; // the selection and its pricing are one pass
    if (!_currentOrderItem || index >= m_productCBModel.count())
        return;
    VelaOrderItem *item = _currentOrderItem;
    item->clearFrom(3);

    QString text = m_productCBModel.elementAt(index);
    if (text == comboAddEntry)
        return; // the screen opens its own dialog for a new product
    if (Utils::isPartnerProduct(text))
        Utils::addPartnerPrefix(text);

    // The previous choices survive a product change when the new product
    // offers them too (a fitter measuring a row of windows alike).
    _loadMeasuresAndControls(text, m_measureTypeCBModel.elementAt(m_measureTypeCBModel.currentIndex()),
                             m_controlsCBModel.elementAt(m_controlsCBModel.currentIndex()));

    item->set_bl_product(text);
    loadSuppliers(text);
    item->set_bl_supplier(m_supplierCBModel.getTopElement());
    loadRanges(item->bl_supplier());
    item->set_bl_range(m_rangeCBModel.getTopElement());
    loadColours(item->bl_range());
    item->set_bl_color(m_colourCBModel.getTopElement());

    if (!text.trimmed().isEmpty()) {
        set_changed(true);
        processOrderItem(true);
    }
}

void VelaOrder::supplierSelected(int index)
{
    const Utils::PartnerLookupScope partnerLookups; // the selection and its pricing are one pass
    if (!_currentOrderItem || index >= m_supplierCBModel.count())
        return;
    VelaOrderItem *item = _currentOrderItem;
    const QString supplier = m_supplierCBModel.elementAt(index);
    if (supplier == comboAddEntry || supplier == item->bl_supplier())
        return;
    item->clearFrom(2);
    item->set_bl_supplier(supplier);
    loadRanges(supplier);
    loadColours(m_rangeCBModel.getTopElement());
    item->set_bl_range(m_rangeCBModel.getTopElement());
    item->set_bl_color(m_colourCBModel.getTopElement());
    item->set_bl_band(m_bandCBModel.getTopElement());
    set_changed(true);
    processOrderItem(false);
}

void VelaOrder::rangeSelected(int index)
{
    const Utils::PartnerLookupScope partnerLookups; // the selection and its pricing are one pass
    if (!_currentOrderItem || index >= m_rangeCBModel.count())
        return;
    VelaOrderItem *item = _currentOrderItem;
    QString range = m_rangeCBModel.elementAt(index);
    if (range == comboAddEntry)
        range.clear();
    item->clearFrom(1);
    item->set_bl_range(range);
    loadColours(range);
    item->set_bl_color(m_colourCBModel.getTopElement());
    set_changed(true);
    processOrderItem(false);
}

void VelaOrder::colourSelected(int index)
{
    const Utils::PartnerLookupScope partnerLookups; // the selection and its pricing are one pass
    if (!_currentOrderItem)
        return;
    if (index < 0)
        index = 0;
    if (index >= m_colourCBModel.count()) {
        qCritical() << "m_colourCBModel.count() < index" << m_colourCBModel.count() << index;
        return;
    }
    VelaOrderItem *item = _currentOrderItem;
    const QString colour = m_colourCBModel.elementAt(index);
    if (colour == comboAddEntry || colour == item->bl_color())
        return;
    item->clearFrom(0);
    item->set_bl_color(colour);
    set_changed(true);
    processOrderItem(false);
}

void VelaOrder::loadSuppliers(const QString &product)
{
    QStringList list;
    const bool partner = product.startsWith(QLatin1String("__"));
    if (product.isEmpty() || !_currentOrderItem) {
        if (_currentOrderItem)
            processOrderItem(false);
    } else {
        VelaOrderItem *item = _currentOrderItem;
        const QString p = Utils::partnerProductName(item->bl_product());
        if (_productDbExists() && m_productCBModel.index(product) < 0) {
            if (partner)
                item->set_bl_product(Utils::promotedProductName(item->bl_product()));
            else
                m_productCBModel.addElement(product);
        }
        const QString ranges = _catalogueFilePath(Utils::productsFolder, {p, QStringLiteral("Ranges")});
        if (!ranges.isEmpty())
            list = Utils::csvTableNames(ranges);
        if (partner) {
            const IniFile adjustments(_catalogueFilePath(Utils::dataFolder + QStringLiteral("/Vela Partners_adj/Products"),
                                                         {p, QStringLiteral("customise.ini")}));
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const QString &s) {
                                          return AppSettings::toBool(adjustments.value(QStringLiteral("exc_") + s), false);
                                      }),
                       list.end());
        }
        if (!item->bl_supplier().isEmpty() && !list.contains(item->bl_supplier()))
            list.append(item->bl_supplier());
        _productDbSuppliers(item->bl_product(), list);
    }
    loadOptions();
    loadPriceBands(product);
    initComboList(list, partner ? 0 : -1);
    m_supplierCBModel.set_comboList(list);
}

void VelaOrder::loadRanges(const QString &supplier)
{
    QString s = supplier;
    if (s.trimmed().isEmpty())
        s = m_supplierCBModel.getTopElement();
    delete m_rangeCsv;
    m_rangeCsv = nullptr;

    QStringList list;
    const QString p = _currentOrderItem ? Utils::partnerProductName(_currentOrderItem->bl_product()) : QString();
    const bool partner = Utils::isPartnerProduct(p);
    if (!s.isEmpty() && !p.isEmpty()) {
        const QString file = _catalogueFilePath(Utils::productsFolder, {p, QStringLiteral("Ranges"), s + QStringLiteral(".csv")});
        if (!file.isEmpty()) {
            auto *csv = new csvParser(file, !m_reportCsvErrors);
            if (csv->rows.isEmpty()) {
                delete csv;
            } else {
                m_rangeCsv = csv;
                list = csv->columnByName(QStringLiteral("range"));
                list.removeDuplicates();
            }
        }
        if (partner) {
            const IniFile customise(_catalogueFilePath(Utils::dataFolder + QStringLiteral("/Vela Partners/Products"),
                                                       {p, QStringLiteral("customise.ini")}));
            const QStringList disabled = customise.list(QStringLiteral("rg_") + s + QStringLiteral("/disabled"));
            for (const QString &r : disabled)
                list.removeAll(r);
        }
    }
    if (_currentOrderItem) {
        const QString own = _currentOrderItem->bl_range();
        if (!own.isEmpty() && !list.contains(own))
            list.append(own);
        _productDbRanges(p, s, list);
    }
    initComboList(list, partner ? 0 : -1);
    m_rangeCBModel.set_comboList(list);
}

void VelaOrder::loadColours(const QString &range)
{
    QStringList list;
    if (m_rangeCsv)
        list = m_rangeCsv->distinctWhere(QStringLiteral("range"), range, QStringLiteral("colour"));
    const bool fileGaveNone = list.isEmpty();
    bool allowAdd = true;
    if (_currentOrderItem) {
        VelaOrderItem *item = _currentOrderItem;
        const QString own = item->bl_color();
        if (!own.isEmpty() && !list.contains(own))
            list.append(own);
        _productDbColours(item->bl_product(), item->bl_supplier(), item->bl_range(), list);
        // Partner ranges list their colours; a range without any still
        // needs a way to name one.
        allowAdd = !Utils::isPartnerProduct(item->bl_product())
                   || (fileGaveNone && !item->bl_range().isEmpty() && !item->bl_supplier().isEmpty());
    }
    initComboList(list, allowAdd ? -1 : 0);
    m_colourCBModel.set_comboList(list);
}

void VelaOrder::loadPriceBands(const QString &product)
{
    QStringList list;
    const QString prices = _catalogueFilePath(Utils::productsFolder, {product, QStringLiteral("Prices")});
    if (!prices.isEmpty())
        list = Utils::csvTableNames(prices + QLatin1Char('/'));
    list.prepend(comboBlankEntry);
    m_bandCBModel.set_comboList(list);
}

void VelaOrder::setBlind(const QString &room, int blindIndex)
{
    const Utils::PartnerLookupScope partnerLookups; // the selection and its pricing are one pass
    setRoomItemsModel(room);
    if (!m_roomItemsModel || blindIndex < 0 || blindIndex >= m_roomItemsModel->count())
        return;
    VelaOrderItem *item = m_roomItemsModel->at(blindIndex);
    if (_currentOrderItem != item)
        _currentOrderItem = item;
    set_currentItem(item);

    // The catalogue follows the item being edited; it is switched before the
    // product's own lists are read, as switching rebuilds the standard lists.
    if (!setCatalogue(item->bl_catalogue()))
        qWarning() << "setBlind: the item's catalogue is not available:" << item->bl_catalogue();

    const QString product = Utils::partnerProductName(item->bl_product());
    _loadMeasuresAndControls(product, item->bl_measureType(), item->bl_controls());
    loadSuppliers(product);
    loadRanges(item->bl_supplier());
    loadColours(item->bl_range());

    // Opening an item is not an edit of the order; the forced processing
    // below sets the flag itself before it saves.
    m_changed = false;
    processOrderItem(true);
}

void VelaOrder::addProductDbItem(const QString &itemName, const QString &itemType)
{
    ProductDb *db = AppGlobals::productDb;
    // Typed names are kept only while the user has the feature switched on.
    if (!db || !db->enabled)
        return;
    if (itemType == QLatin1String("product")) {
        db->addProduct(itemName);
        return;
    }
    const VelaOrderItem *item = _currentOrderItem;
    if (!item)
        return;
    if (itemType == QLatin1String("supplier"))
        db->addSupplier(item->bl_product(), itemName);
    else if (itemType == QLatin1String("range"))
        db->addRange(item->bl_product(), item->bl_supplier(), itemName);
    else if (itemType == QLatin1String("colour"))
        db->addColour(item->bl_product(), item->bl_supplier(), item->bl_range(), itemName);
}

QString VelaOrder::evalStr(const QString &expr)
{
    bool ok = false;
    const double value = Utils::evalStr(expr, ok);
    return ok ? Utils::moneyText(value) : expr;
}
