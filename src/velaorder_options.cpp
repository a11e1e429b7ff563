// The option groups ("extras") of the item being edited: built from the
// product's extras files, chosen and added by the user, ordered for the
// screens and summarised for the order views.

#include "velaorder.h"

#include "appsettings.h"
#include "csvparser.h"
#include "inifile.h"
#include "linkoptions.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QFileInfo>
#include <QMap>
#include <QSignalBlocker>

namespace {

const QString kLocal = QStringLiteral("Local");

// An empty string gives false, so a missing info row or a blank cell reads as "no" for both the
// multiple and the required flag.
bool startsWithYes(const QString &text)
{
    return text.startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
}

// The price settings of a product's extras with the user's own overrides in
// front: a key the adjustment file holds wins over the catalogue's value.
class ExtrasSettings
{
public:
    ExtrasSettings(const QString &baseFile, const QString &adjFile) : m_base(baseFile), m_adj(adjFile) {}

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const
    {
        // The test is on the key being there, not on its value: an override left blank in the
        // adjustment file still hides the catalogue's value, and the default is used just when
        // neither file has the key.
        if (m_adj.contains(key))
            return m_adj.value(key);
        return m_base.value(key, defaultValue);
    }
    QStringList list(const QString &key) const
    {
        // An overriding list replaces the catalogue's list whole; the two are not merged.
        if (m_adj.contains(key))
            return m_adj.list(key);
        return m_base.list(key);
    }

private:
    IniFile m_base;
    IniFile m_adj;
};

} // namespace

void VelaOrder::_applyLinkOptions()
{
    // Made on first use and then kept, with the order as its parent, so later calls run the same
    // object.
    if (!m_linkOptions)
        m_linkOptions = new LinkOptions(this);
    m_linkOptions->checkLinkOptions();
}

void VelaOrder::checkLinkOptions()
{
    if (!_currentOrderItem)
        return;
    // The rules are looked up by the item's catalogue, and a catalogue without a rule file leaves
    // the options untouched.
    const QString rules = LinkOptions::ruleFilePath(_currentOrderItem->bl_catalogue());
    if (!rules.isEmpty() && QFileInfo(rules).isFile())
        _applyLinkOptions();
}

// Each usable table in the product's Extras folder becomes a group, reusing the one the item
// already holds under that name so a saved choice survives. The groups are then sorted and put
// back in the model, and those without a table are cut down to their own choice. On a repeated
// call, a catalogue group that has its list gets no more than a fresh sequence number.
void VelaOrder::loadOptions()
{
    VelaOrderItem *item = _currentOrderItem;
    if (!item)
        return;
    if (!item->m_optionsModel) {
        qCritical() << "(_currentOrderItem->m_optionsModel == nullptr";
        return;
    }

    // A working copy: the partner prefix added below serves the folder lookup and does not reach
    // the item.
    QString product = item->bl_product();
    const bool partner = Utils::isPartnerProduct(product);
    QString root = Utils::productsFolder;
    if (partner) {
        Utils::addPartnerPrefix(product);
        root = Utils::dataFolder + QStringLiteral("/Vela Partners/Products");
    }
    // This stays empty when the product has no folder, which skips the catalogue pass and leaves
    // the groups already on the item to the last loop.
    QStringList groups;
    QString extrasDir;
    const QString productDir = _catalogueFilePath(root, {product});
    if (!productDir.isEmpty()) {
        extrasDir = Utils::findCaseAware(productDir, QStringLiteral("Extras"));
        groups = Utils::csvTableNames(extrasDir);
    }

    if (!groups.isEmpty()) {
        const csvParser info(extrasDir + QStringLiteral("/_info.csv"), !m_reportCsvErrors);
        const bool infoHasGroups = info.header.contains(QStringLiteral("group"));
        const QString adjDir = Utils::findCaseAware(productDir, QFileInfo(extrasDir).fileName() + QStringLiteral("_adj"));
        const ExtrasSettings settings(_catalogueFilePath(extrasDir, {QStringLiteral("Prices"), QStringLiteral("setting.ini")}),
                                      _catalogueFilePath(adjDir, {QStringLiteral("Prices"), QStringLiteral("setting.ini")}));
        const QString catalogue = item->bl_catalogue();
        const bool localCatalogue = catalogue.isEmpty() || catalogue == kLocal;
        const bool allowAdd = Settings::allowAdd();
        const bool requiredHasEmpty = Settings::requiredHasEmpty();

        for (const QString &g : qAsConst(groups)) {
            if (g.compare(QLatin1String("_info"), Qt::CaseInsensitive) == 0 || !Utils::isSafePathElement(g))
                continue;
            // The cells are read by position in the order asked for: 0 multiple, 1 required, 2
            // seq, 3 notes. With no group column or no matching row, value() yields empty strings,
            // so the group is single, optional and has sequence 0.
            const QStringList row = infoHasGroups
                                        ? info.selectWhere({QStringLiteral("multiple"), QStringLiteral("required"),
                                                            QStringLiteral("seq"), QStringLiteral("notes")},
                                                           {QStringLiteral("group")}, {g})
                                        : QStringList();
            const bool multi = startsWithYes(row.value(0));
            const bool required = startsWithYes(row.value(1));
            const int seq = row.value(2).trimmed().toInt();
            // A supplier may leave a group out of the account's items; one a
            // choice is required from always stays.
            if (!required && AppSettings::toBool(settings.value(QStringLiteral("exc_") + g), false))
                continue;

            OptionGroup *grp = item->getOptionGroup(g);
            if (!grp) {
                grp = new OptionGroup(item);
                grp->set_optionGroup(g);
                grp->update_catalogue(catalogue);
                if (required)
                    item->m_optionsModel->prepend(grp);
                else
                    item->m_optionsModel->append(grp);
            }
            // Set before the check for a loaded list, so a group that skips the rest still follows
            // the info file's sequence.
            grp->update_seq(seq);
            if (!grp->descList().isEmpty())
                continue; // loaded before: keeps its list and choice

            const csvParser file(extrasDir + QLatin1Char('/') + g + QStringLiteral(".csv"));
            if (file.rows.isEmpty())
                continue;
            QStringList descriptions = file.columnByName(QStringLiteral("extra"));
            const QStringList codes = file.columnByName(QStringLiteral("code"));
            // Codes and descriptions are paired by row, so columns of different lengths are not
            // paired at all. A row with a blank code stays on offer but gets no entry in the map.
            if (!descriptions.isEmpty() && descriptions.size() == codes.size()) {
                for (int i = 0; i < codes.size(); ++i) {
                    if (!codes.at(i).isEmpty())
                        grp->addCode(codes.at(i), descriptions.at(i));
                }
            }
            grp->update_isMulti(multi);
            grp->update_notes(row.value(3));

            // The first row marked exactly "Y" wins; failing that, the first description
            // containing the word "default". The index refers to the descriptions as read from the
            // file, so each later change to the list has to keep it in step.
            int defaultIndex = file.columnByName(QStringLiteral("default")).indexOf(QStringLiteral("Y"));
            if (defaultIndex < 0) {
                for (int i = 0; i < descriptions.size(); ++i) {
                    if (descriptions.at(i).contains(QLatin1String("default"), Qt::CaseInsensitive)) {
                        defaultIndex = i;
                        break;
                    }
                }
            }

            if (partner) {
                const QStringList disabled = settings.list(QStringLiteral("xg_") + g + QStringLiteral("/extras/disabled"));
                for (int i = 0; i < descriptions.size();) {
                    // After a removal the next description moves into place i, so i stays put.
                    // With A, B, C and default index 2, disabling B lowers the index to 1, which
                    // is still C; disabling C itself leaves no default.
                    if (!disabled.contains(descriptions.at(i))) {
                        ++i;
                        continue;
                    }
                    descriptions.removeAt(i);
                    // A description that is not offered cannot be the default.
                    if (i < defaultIndex)
                        --defaultIndex;
                    else if (i == defaultIndex)
                        defaultIndex = -1;
                }
            }

            // Descriptions with supplier codes go to the supplier's order
            // system as codes, so only code-less local groups take new ones.
            if (localCatalogue && allowAdd && !descriptions.isEmpty() && grp->m_codeToDescription.isEmpty() && !partner)
                descriptions.append(comboAddEntry);

            // A saved choice the catalogue has since dropped is put back at the end, so the list
            // can still show it. Its saved code is mapped again too, or a later lookup by
            // description would come back empty.
            const QString chosen = grp->description();
            if (!chosen.isEmpty() && !descriptions.contains(chosen)) {
                descriptions.append(chosen);
                if (!grp->m_codeToDescription.isEmpty() && !grp->m_optionCode.isEmpty())
                    grp->addCode(grp->m_optionCode, chosen);
            }

            // The index is turned into text here, before the blank entry goes in front and moves
            // each description down by one. The default fills an empty choice and never replaces
            // one already made.
            if (defaultIndex >= 0 && defaultIndex < descriptions.size()) {
                const QString defaultText = descriptions.at(defaultIndex);
                grp->update_defaultItem(defaultText);
                if (grp->description().isEmpty()) {
                    grp->set_description(defaultText);
                    grp->m_optionCode = grp->m_codeToDescription.key(defaultText);
                    // A preselected option is one of it, as if chosen.
                    if (grp->isMulti() && grp->multiple() == 0)
                        grp->set_multiple(1);
                }
            }

            // A blank first entry lets the user choose nothing. It is left out just for a required
            // group when the settings do not allow an empty one.
            if (!(required && !requiredHasEmpty))
                descriptions.prepend(QString());
            grp->update_isReqd(required);
            // A non-empty list is what marks the group as loaded on the next call, so it is set
            // once the codes, default and flags are in place. The required flag must also be set
            // before the sort below, which reads it.
            grp->update_descList(descriptions);
        }
    }

    QList<OptionGroup *> sorted = item->m_optionsModel->toList();
    sortOptionGroups(sorted);
    // The groups belong to the item, so emptying the model frees none.
    item->m_optionsModel->clear();
    item->m_optionsModel->append(sorted);

    // A group with no table in the catalogue, such as one typed by the user or saved from an older
    // range, offers a blank and its present choice.
    for (OptionGroup *grp : qAsConst(sorted)) {
        if (!groups.contains(grp->optionGroup()))
            grp->update_descList({QString(), grp->description()});
    }
}

void VelaOrder::sortOptionGroups(QList<OptionGroup *> &list)
{
    // With the setting on, required groups lead and the rest follow, each part in name order: a
    // required Motor with optional Chain and Bracket gives Motor, Bracket, Chain. The maps compare
    // character codes, so capitals sort before small letters, and of two groups with one name the
    // later stays.
    const bool requiredFirst = Settings::boolValue(QStringLiteral("reqdtop_b"), false);
    QMap<QString, OptionGroup *> first;
    QMap<QString, OptionGroup *> others;
    for (OptionGroup *grp : qAsConst(list)) {
        if (!grp)
            continue;
        if (requiredFirst && grp->isReqd())
            first.insert(grp->optionGroup(), grp);
        else
            others.insert(grp->optionGroup(), grp);
    }
    list = first.values() + others.values();
}

void VelaOrder::optionSelected(const QString &optionGroup, const QString &optionName, int optIndex)
{
    const Utils::PartnerLookupScope partnerLookups; // the choice and its pricing are one pass
    VelaOrderItem *item = _currentOrderItem;
    OptionGroup *grp = item ? item->getOptionGroup(optionGroup) : nullptr;
    if (!grp) {
        qCritical() << "optionSelected invalid optionGroup " << optionGroup << "optIndex" << optIndex;
        return;
    }
    if (grp->description() != optionName) {
        qDebug() << "optionSelected m_description != optionName" << grp->description() << optionName;
        // The screen already shows the new choice.
        const QSignalBlocker quiet(grp);
        grp->set_description(optionName);
    }
    // The code has to follow the description. A description without a code gives an empty string,
    // which clears the code of the previous choice.
    if (!grp->m_codeToDescription.isEmpty())
        grp->m_optionCode = grp->m_codeToDescription.key(grp->description());

    // This runs once the new choice and code are in the group and before pricing, which reads the
    // description and quantity afresh from the group.
    if (item->bl_catalogue().endsWith(QLatin1String("EDI")))
        _applyLinkOptions();

    // The stored calculation and any typed price belong to the previous choice, so both are
    // dropped before the new one is priced.
    if (!grp->optsCalcMap().isEmpty())
        grp->set_optsCalcMap(QVariantMap());
    grp->set_manualPrice(false);

    if (!grp->description().isEmpty()) {
        // A chosen option counts as at least one, while a quantity the user has already set is
        // kept.
        if (grp->multiple() == 0) {
            grp->set_multiple(1);
            set_changed(true);
        }
        const double price = _calcExtras(grp->optionGroup(), grp->description());
        if (grp->set_price(Utils::optionPriceText(price)))
            set_changed(true);
        processOrderItem(true);
    } else {
        // With nothing chosen the price becomes empty text rather than a zero amount.
        grp->set_price(QString());
        grp->set_manualPrice(false);
        m_changed = true;
        processOrderItem(false);
    }
}

void VelaOrder::addOption(const QString &optionGroup, const QString &optionDesc, bool isMulti)
{
    VelaOrderItem *item = _currentOrderItem;
    if (!item)
        return;
    m_changed = true;
    OptionGroup *grp = item->getOptionGroup(optionGroup);
    if (grp) {
        grp->set_description(optionDesc);
        grp->update_descList(grp->descList() + QStringList{optionDesc});
        grp->update_isAdded(true);
    } else {
        grp = new OptionGroup(item);
        grp->set_optionGroup(optionGroup);
        item->appendOptionGroup(grp);
        grp->update_isAdded(true);
        grp->set_description(optionDesc);
        // Since this list is not empty, loadOptions later takes the group as loaded and keeps the
        // typed choice.
        grp->update_descList({QString(), optionDesc});
    }
    // Nothing in the catalogue prices a typed option.
    grp->set_manualPrice(true);
    if (isMulti) {
        grp->update_isMulti(true);
        grp->set_multiple(1);
    }
    // The typed option is saved at once, after its price and quantity flags are set, so the saved
    // order has them.
    saveOrder(0);
}

QString VelaOrder::getOptionsDesc(int index)
{
    VelaOrderItem *item = m_orderItemsModel ? m_orderItemsModel->at(index) : nullptr;
    if (!item)
        return QString();
    // The result is HTML with one line per group, for example "Bracket: Steel x 2<br>". The
    // control comes first, unless it still holds a "select in" prompt.
    QString text;
    const QString controls = item->bl_controls();
    if (!controls.isEmpty() && !controls.contains(QLatin1String("select in"), Qt::CaseInsensitive))
        text += QStringLiteral("Control: %1<br>").arg(controls.toHtmlEscaped());
    for (const OptionGroup *grp : item->optionGroups()) {
        const QString description = grp->description();
        // A name ending in "-" marks a group kept out of every summary.
        if (description.isEmpty() || grp->optionGroup().endsWith(QLatin1Char('-')))
            continue;
        // Typed names end up in a rich-text label and in the documents.
        text += grp->optionGroup().toHtmlEscaped();
        // A choice worded like its group is shown once, so Pelmet with the choice Pelmet gives
        // just "Pelmet".
        if (description != grp->optionGroup())
            text += QStringLiteral(": ") + description.toHtmlEscaped();
        if (grp->multiple() > 1)
            text += QStringLiteral(" x %1").arg(grp->multiple());
        text += QStringLiteral("<br>");
    }
    text.replace(QLatin1String("true"), QLatin1String("Yes"));
    return text;
}
