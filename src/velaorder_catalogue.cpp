// The catalogue of the open order: which catalogue folder is current, the
// combo lists built from it (rooms, products, controls, fixing and measure
// types) and the per-supplier notes of a product.

#include "velaorder.h"

#include "appglobals.h"
#include "cloudcomms.h"
#include "inifile.h"
#include "ordersortfilterproxymodel.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// setCatalogue treats this name and an empty one alike: both stand for kMainCatalogue below the
// data folder and skip the account check and the refresh.
const QString kLocal = QStringLiteral("Local");
// This name and kPartnerCatalogue are folder names and also text swapped inside whole paths.
// _prodIniPath and populateModels reach the partner tree by replacing one with the other, so both
// trees must lie side by side with the same layout below them.
const QString kMainCatalogue = QStringLiteral("V3VelaData");
const QString kPartnerCatalogue = QStringLiteral("Vela Partners");

// The folder must come without a trailing slash: "/data/V3VelaData" gives "V3VelaData", but
// "/data/V3VelaData/" gives an empty string and the comparisons with kMainCatalogue would fail.
QString lastPathElement(const QString &folder)
{
    return QFileInfo(folder).fileName();
}

void trimAll(QStringList &list)
{
    for (QString &s : list)
        s = s.trimmed();
}

// Several entries make a real choice, so the blank placeholder leads.
void withBlankLead(QStringList &list)
{
    // Duplicates go before the count, so "A,A" is one entry and gets no placeholder.
    list.removeDuplicates();
    if (list.size() > 1)
        list.prepend(comboBlankEntry);
}

// Promoted partner products come first; within each kind the names compare
// after their display prefix.
bool partnerProductLess(const QString &a, const QString &b)
{
    // Every string starts with an empty one, so without the isEmpty tests an empty promoted prefix
    // would make all names count as promoted.
    const QString promoted = Utils::promotedPrefix();
    const QString unpromoted = Utils::unpromotedPrefix();
    const bool pa = !promoted.isEmpty() && a.startsWith(promoted);
    const bool pb = !promoted.isEmpty() && b.startsWith(promoted);
    if (pa != pb)
        return pa;
    // Both names are of the same kind here, so one length serves for both. It is cut without
    // checking that the prefix is there, which is why populateModels runs addPromotedPrefix over
    // the list before it sorts.
    const int cut = pa ? promoted.size() : unpromoted.size();
    return a.mid(cut) < b.mid(cut);
}

} // namespace

// Resolves one element at a time against the path found so far, so the case of a folder is settled
// before its content is looked up. An empty result means a refused name; a non-empty one does not
// promise that the file exists, so callers test it with QFileInfo.
QString VelaOrder::_catalogueFilePath(const QString &folder, const QStringList &elements)
{
    QString path = folder;
    for (const QString &e : elements) {
        // Names come from catalogue and order files: each must stay one
        // element below its folder.
        if (!Utils::isSafePathElement(e))
            return QString();
        path = Utils::findCaseAware(path, e);
    }
    return path;
}

QString VelaOrder::_prodIniPath(const QString &product)
{
    const QString p = Utils::partnerProductName(product);
    QString path = _catalogueFilePath(Utils::productsFolder, {p, QStringLiteral("prod.ini")});
    if (path.isEmpty())
        return path;
    // For a product "X" without a prod.ini in the main tree, the path becomes ".../Vela
    // Partners/Products/__X/prod.ini". Any partner prefix is stripped before "__" is added, so it
    // cannot be doubled. The partner path is returned whether or not its file exists.
    if (!QFileInfo(path).isFile() && Utils::productsFolder.contains(kMainCatalogue)) {
        // Partner products live in their own tree, under "__" and the name.
        QString partnerRoot = Utils::productsFolder;
        partnerRoot.replace(kMainCatalogue, kPartnerCatalogue);
        const QString partnerPath = _catalogueFilePath(
            partnerRoot, {QStringLiteral("__") + Utils::withoutPartnerPrefix(p), QStringLiteral("prod.ini")});
        if (!partnerPath.isEmpty())
            path = partnerPath;
    }
    return path;
}

void VelaOrder::_refreshCatalogue(const QString &catalogue)
{
    // A supplier catalogue is brought up to date before it is read; without
    // the cloud job object (tests, tools) the folder is used as it is.
    if (AppGlobals::cloudComms)
        AppGlobals::cloudComms->checkForNewEDIData(catalogue);
}

// False means that the catalogue was refused or its folder is missing, and the former folders are
// still current. True also covers a catalogue that was current already.
bool VelaOrder::setCatalogue(const QString &catalogue)
{
    const bool local = catalogue.isEmpty() || catalogue == kLocal;
    // Catalogue names arrive from order files too: only the main catalogue
    // and the account's own catalogues may become the catalogue folder.
    if (!local && (!Utils::isSafePathElement(catalogue) || !Settings::catalogues().contains(catalogue))) {
        qCritical() << "setCatalogue: not a catalogue of this account:" << catalogue;
        return false;
    }
    const QString folder = local ? Utils::dataFolder + QLatin1Char('/') + kMainCatalogue
                                 : Utils::findCaseAware(Utils::dataFolder, catalogue);
    // Tested before the refresh, so choosing the current catalogue again neither updates it nor
    // rebuilds the lists.
    if (folder == Utils::catalogueFolder)
        return true;

    if (!local)
        _refreshCatalogue(catalogue);

    // The two paths belong together, so both are kept and both are put back on failure.
    const QString previousCatalogue = Utils::catalogueFolder;
    const QString previousProducts = Utils::productsFolder;
    Utils::catalogueFolder = folder;
    Utils::productsFolder = folder + QStringLiteral("/Products");
    qInfo() << "setCatalogue" << Utils::productsFolder;

    if (QFileInfo(Utils::productsFolder).isDir()) {
        // Must be set before populateModels, because initComboList reads it to decide whether the
        // product list gets the add entry.
        nonLocalCatalogue = !local;
        populateModels();
        return true;
    }
    qCritical() << "Failed to find the catalogue folder" << Utils::productsFolder;
    // Every reader works below these paths; pointing them at a folder that
    // is not there would empty every list of the item being edited.
    Utils::catalogueFolder = previousCatalogue;
    Utils::productsFolder = previousProducts;
    return false;
}

// A name that mentions both kinds or neither gets both lists: "Roller Blind" gets the roller
// controls alone, while "Vertical 89", or the empty name used when there is no current item, gets
// roller followed by venetian.
QStringList VelaOrder::_controlsList(const QString &product) const
{
    QStringList roller = Settings::commaText(QStringLiteral("cntlr_sl")).split(QLatin1Char(','));
    const QStringList venetian = Settings::commaText(QStringLiteral("cntlv_sl")).split(QLatin1Char(','));
    const bool isRoller = product.contains(QLatin1String("roller"), Qt::CaseInsensitive);
    const bool isVenetian = product.contains(QLatin1String("venetian"), Qt::CaseInsensitive);
    QStringList list;
    if (isRoller && !isVenetian)
        list = roller;
    else if (isVenetian && !isRoller)
        list = venetian;
    else
        list = roller + venetian;
    // Trimming has to come before the removal of duplicates: "L,R, L" holds "L" and " L", which
    // match only once the space is gone.
    trimAll(list);
    withBlankLead(list);
    return list;
}

// Builds one list by its name; an unknown name gives an empty list. The product list depends on
// Utils::catalogueFolder and the controls on the current item, so both must be set before the
// call.
QStringList VelaOrder::populateCBModel(const QString &name)
{
    if (name == QLatin1String("rooms")) {
        QStringList list = Settings::commaText(QStringLiteral("rms_sl")).split(QLatin1Char(','));
        list.append(comboAddEntry);
        return list;
    }
    if (name == QLatin1String("controls"))
        return _controlsList(_currentOrderItem ? _currentOrderItem->bl_product() : QString());
    if (name == QLatin1String("fixtype")) {
        QStringList list = Settings::commaText(QStringLiteral("fix_sl")).split(QLatin1Char(','));
        trimAll(list);
        withBlankLead(list);
        return list;
    }
    // Unlike the fixing types, these get no blank placeholder and keep any duplicates.
    if (name == QLatin1String("measuretype")) {
        QStringList list = Settings::commaText(QStringLiteral("msr_sl")).split(QLatin1Char(','));
        trimAll(list);
        return list;
    }
    if (name != QLatin1String("product"))
        return {};

    const QString folder = Utils::catalogueFolder;
    const bool partnerFolder = folder.contains(kPartnerCatalogue, Qt::CaseInsensitive);
    QStringList list;
    const QVariantList centralOnly = Utils::accountTag(QStringLiteral("central_only"));
    // Both flags of the tag must be true. value() yields an invalid variant past the end of the
    // list, which reads as false, so an absent or short tag hides nothing. The partner folder is
    // never hidden this way.
    const bool hideOwn = !partnerFolder && centralOnly.value(0).toBool() && centralOnly.value(1).toBool();
    if (!hideOwn && !folder.isEmpty())
        list = Utils::keptEntryList(folder + QStringLiteral("/Products"), {}, QDir::Dirs | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase);

    const QString catalogueName = lastPathElement(folder);
    if (!folder.isEmpty() && catalogueName != kMainCatalogue) {
        // An account offers only the products it has adjusted of a supplier
        // catalogue, when it adjusts that catalogue at all.
        const QString adjFolder = Utils::dataFolder + QLatin1Char('/') + catalogueName + QStringLiteral("_adj");
        // Without an adjustment folder the whole supplier list stays.
        if (QFileInfo(adjFolder).isDir()) {
            const QString adjProducts = adjFolder + QStringLiteral("/Products");
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const QString &product) {
                                          // An empty path here is a name that _catalogueFilePath
                                          // refused; such an entry is dropped like one without an
                                          // adjustment folder of its own.
                                          const QString p = _catalogueFilePath(adjProducts, {product});
                                          return p.isEmpty() || !QFileInfo(p).isDir();
                                      }),
                       list.end());
        }
    }
    // Has to run before initComboList, which puts the blank, and perhaps the add entry, ahead of
    // these favourites.
    Utils::moveToFront(list, {QStringLiteral("Roller"), QStringLiteral("Vertical 89"), QStringLiteral("Vertical 127")});
    initComboList(list, partnerFolder ? 0 : -1);
    return list;
}

// Mode 0 adds only the blank, mode 1 also the add entry, and any other value leaves the add entry
// to the settings and to nonLocalCatalogue. A second call on the same list doubles neither.
void VelaOrder::initComboList(QStringList &list, int mode)
{
    if (list.isEmpty() || !list.first().isEmpty())
        list.prepend(QString());
    if (mode == 0)
        return;
    const bool allowed = mode == 1 || (Settings::allowAdd() && !nonLocalCatalogue);
    if (!allowed || list.contains(comboAddEntry))
        return;
    // Index 1 is valid because the blank at index 0 is certain by now.
    if (Settings::addEntryFirst())
        list.insert(1, comboAddEntry);
    else
        list.append(comboAddEntry);
}

void VelaOrder::populateModels()
{
    m_roomNamesCBModel.set_comboList(populateCBModel(QStringLiteral("rooms")));
    QStringList products = populateCBModel(QStringLiteral("product"));

    const bool offerPartners = Settings::contains(kPartnerCatalogue)
                               && lastPathElement(Utils::catalogueFolder) == kMainCatalogue
                               && Settings::catalogues().contains(kPartnerCatalogue);
    if (offerPartners) {
        // populateCBModel takes no folder, so the shared path points at the partner tree for this
        // one call. It must be restored at once, since later readers work below it.
        const QString ownFolder = Utils::catalogueFolder;
        QString partnerFolder = ownFolder;
        partnerFolder.replace(kMainCatalogue, kPartnerCatalogue);
        Utils::catalogueFolder = partnerFolder;
        QStringList partners = populateCBModel(QStringLiteral("product"));
        Utils::catalogueFolder = ownFolder;

        // The partner list brings its own blank, and the merged list already has one from the own
        // products.
        partners.removeAll(QString());
        partners.removeAll(comboBlankEntry);
        partners.removeAll(QStringLiteral("__Prices"));
        // Partner products are offered only once the account has taken them
        // on (its adjustment tags say user_excluded false) and while the
        // partner has not hidden them.
        partners.erase(std::remove_if(partners.begin(), partners.end(),
                                      [](const QString &p) {
                                          return Utils::isPartnerHidden(p)
                                                 || Utils::partnerAdjTag(p, QStringLiteral("user_excluded"), true);
                                      }),
                       partners.end());
        // Done after the filter, which needs the plain folder names, and before the sort, which
        // cuts the prefixes off.
        for (QString &p : partners)
            Utils::addPromotedPrefix(p);
        std::sort(partners.begin(), partners.end(), partnerProductLess);

        // Keeps the leading entries ahead of the partners. With lead 1, "", "Roller" becomes "",
        // partners, "Roller"; with lead 2, "", add entry, "Roller" becomes "", add entry,
        // partners, "Roller".
        const int lead = std::min<int>(Settings::addEntryFirst() ? 2 : 1, products.size());
        QStringList merged = products.mid(0, lead);
        merged += partners;
        merged += products.mid(lead);
        products = merged;
    }

    if (_productDbExists()) {
        const QStringList manual = _productDbProducts();
        for (const QString &p : manual) {
            // Ignoring case keeps a database "roller" from joining a catalogue "Roller". Names
            // appended earlier in the loop are compared too, so repeats within the database also
            // drop out.
            if (!products.contains(p, Qt::CaseInsensitive))
                products.append(p);
        }
    }

    m_productCBModel.set_comboList(products);
    m_controlsCBModel.set_comboList(populateCBModel(QStringLiteral("controls")));
    m_fixtypeCBModel.set_comboList(populateCBModel(QStringLiteral("fixtype")));
    m_measureTypeCBModel.set_comboList(populateCBModel(QStringLiteral("measuretype")));

    if (m_orderItemsProxyModel)
        m_orderItemsProxyModel->sort(0, Qt::AscendingOrder);
}

// With a supplier set, the result is the text under "notes/" and that supplier. Without one, it is
// a prompt to select, given only if the product has a note for some supplier; otherwise it is
// empty.
QString VelaOrder::supplierNotes()
{
    if (!_currentOrderItem)
        return QString();
    const IniFile ini(_prodIniPath(_currentOrderItem->bl_product()));
    const QString supplier = _currentOrderItem->bl_supplier();
    if (!supplier.isEmpty())
        return ini.text(QStringLiteral("notes/") + supplier);
    const QStringList keys = ini.keys();
    const bool anyNote = std::any_of(keys.cbegin(), keys.cend(), [](const QString &k) {
        return k.startsWith(QLatin1String("notes/"), Qt::CaseInsensitive);
    });
    return anyNote ? QStringLiteral("Select ranges to view item notes") : QString();
}
