// Processing of the current item after every change on the capture screen:
// its warnings, the band and codes from the range table, the fabric turning
// rules, its price and its options' prices, the order totals and the save.
// A warning that begins with "fail" blocks completing the order.

#include "velaorder.h"

#include "appglobals.h"
#include "appsettings.h"
#include "csvparser.h"
#include "inifile.h"
#include "pricegrid.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

namespace {

// The words are plain substrings, so a space at the start or end of a word is part of the match.
// An empty text matches none of the words.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char *w) { return text.contains(QLatin1String(w), Qt::CaseInsensitive); });
}

// Allowances and areas are shown as typed (300, 2.5), never padded.
QString shortNumber(double value)
{
    // The shortest form that reads back as the same double is used. The default of six significant
    // digits would turn 1234.567 into 1234.57.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A single space is the blank combo entry and counts as nothing chosen, so both it and an empty
// string come back empty. Other text is returned unchanged.
QString noEntryOrBlank(const QString &s)
{
    return s.isEmpty() || s == QLatin1String(" ") ? QString() : s;
}

} // namespace

// Works on _currentOrderItem in a fixed order: old warnings and band go first, then the product
// checks, the range table, the linked options, the prices, and last the totals and the save. The
// steps pass their results on through the item itself, so moving one ahead of another lets it read
// values from the previous pass.
void VelaOrder::processOrderItem(bool force)
{
    // One pricing pass asks the partner folders about the same few products
    // many times (item, options, settings beside each grid, the save).
    const Utils::PartnerLookupScope partnerLookups;
    // A whole order re-priced has its rooms numbered once, before its items.
    if (!m_batchPricing && m_roomNumbersStale)
        setItemRoomIndexes();
    VelaOrderItem *item = _currentOrderItem;
    if (!item) {
        qCritical() << "processOrderItem null _currentOrderItem";
        return;
    }
    // Force marks the order changed as well as running the pass. Without it an unchanged order
    // returns here, before the warnings are cleared, so the texts of the last pass stay on the
    // item.
    if (force)
        m_changed = true;
    else if (!m_changed)
        return;

    // The list must be emptied before the first check adds to it, or a warning whose cause is gone
    // would stay and go on blocking the order.
    item->update_m_warnings(QStringList());
    if (!item->manualPrice() && item->item_price() != 0)
        item->set_item_price(0);

    // A hand-priced item is not banded by the range table again, so it
    // keeps the band it was priced in.
    const QString savedBand = item->bl_band();
    // _processRangeProperties has several early returns that set no band. Blanking it here makes
    // such an item show no band instead of the one from its former range, while savedBand keeps
    // the old value for the pricing step.
    if (!item->manualPrice())
        item->set_bl_band(QStringLiteral(" "));

    // A required group without a description is a choice not yet made. The text begins with
    // "Fail", so the order cannot be completed until one is picked.
    for (OptionGroup *g : item->optionGroups()) {
        if (g->isReqd() && g->description().isEmpty())
            addItemWarning(QStringLiteral("Fail: You must select extra \"%1\"").arg(g->optionGroup()));
    }

    // Some products are exempt from the fixing height by one word, loose slats by two together.
    // "Vertical louvres only" is exempt because it has both " only" and "louvres"; "Roller fabric
    // only" has no slat word and still gets the warning.
    const QString product = Utils::partnerProductName(item->bl_product());
    const bool fixingExempt = containsAny(product, {"awning", "shutter", "perfect fit", "flooring", "curtain", "motor"})
                              || (product.contains(QLatin1String(" only"), Qt::CaseInsensitive)
                                  && containsAny(product, {"louvres", "louvers", "vanes", "slats"}));
    if (!fixingExempt && item->bl_fixheight() == 0)
        addItemWarning(QStringLiteral("No fixing height"));

    // The product's own measure and control types; a product that lists its
    // own and leaves out the standard ones cannot be made without one.
    QString prodIni = PriceGrid::catalogueFile(Utils::productsFolder, {product, QStringLiteral("prod.ini")});
    // A path that leads to no file is tried again under the other data folder, with the rest of
    // the path unchanged. An empty path is left as it is.
    if (!prodIni.isEmpty() && !QFileInfo(prodIni).isFile())
        prodIni.replace(QLatin1String("V3VelaData"), QLatin1String("Vela Partners"));
    const IniFile prod(prodIni);
    // Empty entries are dropped so that a list made up of blanks counts as no list of its own,
    // which would otherwise turn a plain warning into a blocking one.
    auto ownList = [&](const QString &key) {
        QStringList l = prod.list(key);
        l.removeAll(QString());
        return l;
    };
    // A missing measure type blocks the order when prod.ini lists measures of its own and
    // incStdMeasures_b is off or absent. With that flag on, or with no own list, the same gap
    // gives a plain warning. Controls follow the same rule below.
    if (noEntryOrBlank(item->bl_measureType()).isEmpty()) {
        const bool fail = !ownList(QStringLiteral("measures")).isEmpty()
                          && !AppSettings::toBool(prod.value(QStringLiteral("incStdMeasures_b")), false);
        addItemWarning(fail ? QStringLiteral("Fail: No measure type") : QStringLiteral("No measure type"));
    }
    if (noEntryOrBlank(item->bl_controls()).isEmpty()) {
        const bool fail = !ownList(QStringLiteral("controls")).isEmpty()
                          && !AppSettings::toBool(prod.value(QStringLiteral("incStdControls_b")), false);
        addItemWarning(fail ? QStringLiteral("Fail: No control type") : QStringLiteral("No control type"));
    }

    // Has to run before the pricing step, because it fills in the band that was blanked above and
    // sets the turn flag and the fabric codes.
    _processRangeProperties();

    // Supplier catalogues ("... EDI") link some options to others.
    if (item->bl_catalogue().endsWith(QLatin1String("EDI")) && item->optionGroups().size() > 1)
        _applyLinkOptions();

    _calcBlindPrice(savedBand);
    calcOptionsTotal();

    // Two checks can add the same text, for instance two required groups of one name. The first of
    // each stays in its place, and the count published below is taken after the repeats are gone.
    QStringList warnings = item->m_warnings();
    warnings.removeDuplicates();
    item->update_m_warnings(warnings);

    // The balance is worked out before the save so that the two follow the same prices. In a batch
    // both are left to recalcPrices.
    if (!m_batchPricing) {
        calcBalance();
        saveOrder(0);
    }

    update_numWarns(warnings.size());
    update_warning(warnings.join(QLatin1Char('\n')));
    update_warningfail(anyFailWarnings(warnings));
}

// Finds the item's row in the supplier's range file, copies its codes and band to the item, then
// tests the sizes against its limits. The codes and band are set before the width is looked at, so
// an item without a size is banded too.
void VelaOrder::_processRangeProperties()
{
    VelaOrderItem *item = _currentOrderItem;
    if (!item)
        return;
    const int width = item->bl_width();
    const int drop = item->bl_drop();
    const int fixHeight = item->bl_fixheight();
    const QString product = Utils::partnerProductName(item->bl_product());
    const bool partner = Utils::isPartnerProduct(product);

    // Products measured in another way, or not at all, skip the missing-size warnings. The spaces
    // in the words matter: "roof " is found in "Roof blind" but not in "Rooflight".
    const QString measure = item->bl_measureType().toLower();
    if (measure != QLatin1String("na") && measure != QLatin1String("n/a")
        && !containsAny(product, {"roof ", "velux", "headrail", " track"})) {
        if (width == 0)
            addItemWarning(QStringLiteral("No width set"));
        if (drop == 0)
            addItemWarning(QStringLiteral("No drop set"));
    }
    // Reset ahead of the early returns, so an item whose supplier or range has been taken away
    // does not keep the flag from its former fabric.
    item->turn = false;

    const QString supplier = item->bl_supplier();
    if (supplier.isEmpty() || supplier == comboAddEntry || item->bl_range().isEmpty())
        return;

    // The two lists run in parallel, each column with the value it must equal. Their length is
    // used again further down: one entry means that no colour has been chosen.
    QStringList whereColumns{QStringLiteral("range")};
    QStringList whereValues{item->bl_range()};
    if (!item->bl_color().isEmpty() && item->bl_color() != comboAddEntry) {
        whereColumns << QStringLiteral("colour");
        whereValues << item->bl_color();
    }

    // The cached reader belongs to the supplier the chain loaded last; an
    // item of another product or supplier must not be banded from it.
    const QString rangeFile =
        PriceGrid::catalogueFile(Utils::productsFolder, {product, QStringLiteral("Ranges"), supplier + QStringLiteral(".csv")});
    if (rangeFile.isEmpty())
        return;
    // The comparison uses the end of the path, as the root folder may differ. The leading slash
    // makes the whole folder name count: "/Roller/Ranges/North.csv" does not match a file under
    // "Day Roller".
    const QString expectedTail = QLatin1Char('/') + product + QStringLiteral("/Ranges/") + supplier + QStringLiteral(".csv");
    if (m_rangeCsv && !m_rangeCsv->fileName.endsWith(expectedTail, Qt::CaseInsensitive)) {
        delete m_rangeCsv;
        m_rangeCsv = nullptr;
    }
    if (!m_rangeCsv) {
        // The reader is kept for later passes once it has rows. An empty one is deleted and the
        // member stays null, so the next pass tries the file again.
        auto *ranges = new csvParser(rangeFile, !m_reportCsvErrors);
        if (ranges->rows.isEmpty()) {
            delete ranges;
            return;
        }
        m_rangeCsv = ranges;
    }

    // The order here fixes the indexes used on the row below, from 0 for the band to 11 for the
    // minimum installation height. A new column belongs at the end, or those indexes shift.
    static const QStringList columns{QStringLiteral("band"),
                                     QStringLiteral("max width"),
                                     QStringLiteral("min width"),
                                     QStringLiteral("max drop"),
                                     QStringLiteral("pattern direction"),
                                     QStringLiteral("turnable"),
                                     QStringLiteral("type code"),
                                     QStringLiteral("fabric code"),
                                     QStringLiteral("max area"),
                                     QStringLiteral("min drop"),
                                     QStringLiteral("max installation height"),
                                     QStringLiteral("min installation height")};
    QStringList row = m_rangeCsv->selectWhere(columns, whereColumns, whereValues);
    // A colour without a row of its own falls back to a row of its range, so the item still gets a
    // band and limits.
    if (row.size() < columns.size())
        row = m_rangeCsv->selectWhere(columns, {QStringLiteral("range")}, {item->bl_range()});
    if (row.isEmpty()) {
        qCritical().noquote() << QStringLiteral("selectWhere failed (%1)").arg(whereValues.join(QStringLiteral(", ")));
        return;
    }

    // Empty or non-numeric text becomes 0, and the tests below read 0 as no limit.
    const int minDrop = row.at(9).toInt();
    const int maxInstallationHeight = row.at(10).toInt();
    const int minInstallationHeight = row.at(11).toInt();
    item->btypeCode = row.at(6);
    // Without a colour the fabric is not known yet when the range comes in
    // several colours.
    if (whereValues.size() == 1
        && m_rangeCsv->distinctWhere(QStringLiteral("range"), item->bl_range(), QStringLiteral("colour")).size() > 1)
        item->fabricCode = QStringLiteral("ZZZ");
    else
        item->fabricCode = row.at(7);

    QString band = row.at(0);
    // For partner products a band mapped to the range in customise.ini replaces the one from the
    // range file. If the file cannot be read, or the range is not mapped, the range file's band
    // stands.
    if (partner) {
        const IniFile customise(Utils::dataFolder + QStringLiteral("/Vela Partners/Products/") + product
                                + QStringLiteral("/customise.ini"));
        if (!customise.exists() || customise.formatError()) {
            qInfo().noquote() << QStringLiteral("failed to access customise.ini for ") + product;
        } else {
            const QString mapped = customise.value(QStringLiteral("rg_") + supplier + QStringLiteral("/band_hash"))
                                       .toMap()
                                       .value(item->bl_range())
                                       .toString();
            if (!mapped.isEmpty())
                band = mapped;
        }
    }
    if (!item->manualPrice())
        item->set_bl_band(band);

    // The limits below are about a sized blind. The missing width itself was dealt with above,
    // depending on the measure type.
    if (width <= 0)
        return;
    const int maxWidth = row.at(1).toInt();
    const int minWidth = row.at(2).toInt();
    const int maxDrop = row.at(3).toInt();
    const QString pattern = row.at(4);
    const QString turnable = row.at(5);
    const QString dropWord = nonLocalCatalogue ? QStringLiteral("Height") : QStringLiteral("Drop");
    const QString widthBelow = QStringLiteral("Width is less than the range minimum of %1mm.").arg(minWidth);

    if (minDrop > 0 && drop < minDrop)
        addItemWarning(QStringLiteral("%1 below minimum of %2mm.").arg(dropWord).arg(minDrop));
    if (maxInstallationHeight > 0 && fixHeight > maxInstallationHeight)
        addItemWarning(QStringLiteral("Installation height exceeds maximum of %1mm.").arg(maxInstallationHeight));
    if (minInstallationHeight > 0 && fixHeight < minInstallationHeight)
        addItemWarning(QStringLiteral("Installation height below minimum of %1mm.").arg(minInstallationHeight));

    // The turning rules are for roller products, and for other products whose range fills in the
    // turnable column. The rest get the width limits alone, and those just where the slats text
    // speaks of a width.
    if (!product.contains(QLatin1String("roller"), Qt::CaseInsensitive) && turnable.isEmpty()) {
        // Fabric turning does not apply; louvre grids counting slats have no
        // width limits in millimetres.
        if (slatsOnlyText().startsWith(QLatin1String("width"), Qt::CaseInsensitive)) {
            if (maxWidth > 0 && width > maxWidth)
                addItemWarning(QStringLiteral("Width is greater than the range maximum of %1mm.").arg(maxWidth));
            if (minWidth > 0 && width < minWidth)
                addItemWarning(widthBelow);
        }
    } else {
        // The first letter decides, in either case, so "Y" and "yes" are the same. A roller range
        // with an empty turnable column counts as not turnable.
        const bool turnableYes = turnable.startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
        const bool horizontal = pattern.startsWith(QLatin1Char('h'), Qt::CaseInsensitive);
        const double rw = Settings::fabricAllowance();
        const bool shortTexts = Settings::boolValue(QStringLiteral("swarn_b"), false);
        if ((maxWidth > 0 && width > maxWidth) || horizontal) {
            // A turned fabric runs its width down the window, so the drop
            // must fit across the fabric roll less the making allowance. A
            // range without a width limit has no roll width to test.
            item->turn = true;
            if (maxWidth > 0) {
                // With a roll of 2000 and an allowance of 300, a turned fabric can cover a drop of
                // 1700. At width 2400 a drop of 1600 fits and the turning is announced; a drop of
                // 1800 does not fit and the warning is about the drop.
                if (maxWidth - rw >= drop) {
                    QString label;
                    if (pattern.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
                        label = QStringLiteral("Vertical fabric");
                    else if (!horizontal)
                        label = QStringLiteral("Fabric");
                    // The label stays empty for a horizontal pattern that fits: turning is normal
                    // for it, so there is nothing to tell the user.
                    if (!label.isEmpty()) {
                        addItemWarning(
                            turnableYes
                                ? label
                                      + QStringLiteral(
                                            " will be turned as range indicates turnable and width exceeds fabric width of %1mm.")
                                            .arg(maxWidth)
                                : label
                                      + QStringLiteral(
                                            " must be turned but range is not marked turnable. (Width exceeds fabric width of %1mm.)")
                                            .arg(maxWidth));
                    }
                } else if (horizontal) {
                    addItemWarning(shortTexts ? QStringLiteral("Drop exceeds maximum. Please select another fabric")
                                              : QStringLiteral("Drop exceeds horizontal fabric width of %1mm less %2mm.")
                                                    .arg(maxWidth)
                                                    .arg(shortNumber(rw)));
                } else {
                    QString text = shortTexts
                                       ? QStringLiteral("Drop exceeds maximum. Please select another fabric.")
                                       : QStringLiteral("Fabric must be turned but drop exceeds fabric width of %1mm less %2mm.")
                                             .arg(maxWidth)
                                             .arg(shortNumber(rw));
                    // Added to the same text rather than as a second warning, so the count of
                    // warnings goes up by one for this fabric.
                    if (!turnableYes)
                        text += QStringLiteral(" \nAlso range is not marked turnable.");
                    addItemWarning(text);
                }
            }
            if (minWidth > 0 && width < minWidth)
                addItemWarning(widthBelow);
        } else {
            if (minWidth > 0 && width < minWidth)
                addItemWarning(widthBelow);
            // An unturned fabric needs the allowance along its length. With a maximum of 3000 and
            // an allowance of 300, a drop of 2800 is over 2700 and warns here, though it passes
            // the plain limit further down; a drop of 3100 gets both warnings.
            if (maxDrop > 0 && drop > maxDrop - rw)
                addItemWarning(QStringLiteral("Drop exceeds maximum fabric drop of %1mm less %2mm.")
                                   .arg(maxDrop)
                                   .arg(shortNumber(rw)));
        }
    }

    // The plain drop limit holds whether or not the fabric is turned.
    if (maxDrop > 0 && drop > maxDrop)
        addItemWarning(QStringLiteral("%1 exceeds maximum of %2mm.").arg(dropWord).arg(maxDrop));
    // Sizes are in millimetres and the limit in square metres, hence the million: 2500 by 2000 is
    // 5 000 000, over a limit of 4.5. The product is taken in doubles because large sizes could
    // overflow an int.
    const double maxArea = Utils::figure(row.at(8));
    if (maxArea > 0 && double(width) * double(drop) > maxArea * 1000000.0)
        addItemWarning(QStringLiteral("Area exceeds maximum of %1sqm").arg(shortNumber(maxArea)));
}

// Reads the warnings stored on the items by their last pass and checks nothing anew, so an item
// not yet processed adds nothing. An order without items has no failures.
bool VelaOrder::anyFailWarnings()
{
    if (!m_orderItemsModel)
        return false;
    const QList<VelaOrderItem *> items = m_orderItemsModel->toList();
    return std::any_of(items.cbegin(), items.cend(),
                       [](const VelaOrderItem *i) { return i && anyFailWarnings(i->m_warnings()); });
}

// Counts blocking and plain warnings alike, again from what the last pass stored.
bool VelaOrder::hasWarnings()
{
    if (!m_orderItemsModel)
        return false;
    const QList<VelaOrderItem *> items = m_orderItemsModel->toList();
    return std::any_of(items.cbegin(), items.cend(),
                       [](const VelaOrderItem *i) { return i && !i->m_warnings().isEmpty(); });
}

// Prices the whole order by making each item current in turn and forcing processOrderItem on it,
// then sums and saves once and gives the screen its current item back.
void VelaOrder::recalcPrices()
{
    const Utils::PartnerLookupScope partnerLookups;
    // A guarded pointer, which turns null if the item is deleted in the meantime, so a dangling
    // one is not put back at the end.
    const QPointer<VelaOrderItem> remembered = _currentOrderItem;
    bool processed = false;
    if (m_orderItemsModel) {
        // The totals and the saved file after the last item are what counts;
        // summing and writing the whole order after each item would make a
        // large order quadratic. Likewise the lists hear of the changed rows
        // once, after the last item.
        const QQmlObjectListModel<VelaOrderItem>::BulkChange all(m_orderItemsModel);
        const QQmlObjectListModel<VelaOrderItem>::BulkChange room(m_roomItemsModel);
        setItemRoomIndexes();
        // While this is set, processOrderItem leaves out the room numbering, the balance and the
        // save. It must be lowered again after the loop, or later single edits would not be saved.
        m_batchPricing = true;
        for (int i = 0; i < m_orderItemsModel->count(); ++i) {
            // Items of one order come from different products and
            // suppliers: each reads its own range file.
            delete m_rangeCsv;
            // _processRangeProperties tests this pointer and opens the file when it is null; left
            // dangling, it would be read after the delete.
            m_rangeCsv = nullptr;
            _currentOrderItem = m_orderItemsModel->at(i);
            processOrderItem(true);
            processed = true;
        }
        m_batchPricing = false;
    }
    // The balance is worked out for an empty order too, so the totals of removed items do not
    // linger. The file is written when at least one item was processed.
    calcBalance();
    if (processed)
        saveOrder(0);
    _currentOrderItem = remembered;
}

// Marking the order changed first is what lets the unforced pass run; otherwise it would return
// before pricing.
void VelaOrder::optionPriceEdited()
{
    m_changed = true;
    processOrderItem(false);
}
