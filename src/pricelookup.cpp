#include "pricelookup.h"

#include "appsettings.h"
#include "csvparser.h"
#include "inifile.h"
#include "pricegrid.h"
#include "strictcompare.h"
#include "utils.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

const QString kLocalTree = QStringLiteral("V3VelaData");
const QString kPartnerTree = QStringLiteral("Vela Partners");

// The settings of a partner product's grids sit in the partner tree, in the
// product folder named with its partner prefix. The grid folder is
// "<product>/Prices" or "<product>/Extras/Prices"; the product element is the
// one before those.
QString partnerSettingsFile(const QString &gridFolder)
{
    QString folder = gridFolder;
    folder.replace(kLocalTree, kPartnerTree);
    QString tail;
    for (const QString &t : {QStringLiteral("/Extras/Prices"), QStringLiteral("/Prices")}) {
        if (folder.endsWith(t)) {
            tail = t;
            folder.chop(t.size());
            break;
        }
    }
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    QString product = folder.mid(slash + 1);
    Utils::addPartnerPrefix(product);
    return folder.left(slash + 1) + product + tail + QStringLiteral("/setting.ini");
}

// Whether the path holds "/Extras/Prices/" in any case. Asked for every
// option priced; a case-blind search of the whole path cost more than the
// lookup of the settings it decides.
bool isExtrasPriceFile(const QString &file)
{
    static const char needle[] = "/extras/prices/";
    const int m = int(sizeof needle) - 1;
    const QChar *c = file.constData();
    const int n = file.size();
    for (int i = 0; i + m <= n; ++i) {
        if (c[i] != QLatin1Char('/'))
            continue;
        int k = 1;
        while (k < m && c[i + k].toCaseFolded().unicode() == ushort(needle[k]))
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

// What a settings file says for one band, or for one option group with a
// group of its own: the same for every item and option priced from it until
// the file changes, so it is worked out once per content (IniFile revision).
struct PriceSettings
{
    bool trade = true;
    double tradeDisc = 0;
    double markup = 0;
    bool fileHasVatRate = false;
    double fileVatRate = 0;
    bool applyVat = false;
    bool doRound = false;
    bool roundDown = false;
    bool round00 = false;
};

PriceSettings readPriceSettings(const IniFile &ini, const QString &band, const QString *group, bool extrasPrice)
{
    // An option group with its own "xg_" group is priced by that group
    // alone; everything else takes its band's group over "all_bands".
    bool ownGroup = false;
    if (extrasPrice && group) {
        const QString prefix = QStringLiteral("xg_") + *group + QLatin1Char('/');
        const QStringList keys = ini.keys();
        ownGroup = std::any_of(keys.cbegin(), keys.cend(), [&](const QString &k) { return k.startsWith(prefix); });
    }
    auto priceSettingValue = [&](const QString &key, const QVariant &defaultValue) -> QVariant {
        if (ownGroup)
            return ini.value(QStringLiteral("xg_") + *group + QLatin1Char('/') + key, defaultValue);
        const QVariant v = ini.value(QStringLiteral("all_bands/") + key, defaultValue);
        return ini.value(band + QLatin1Char('/') + key, v);
    };
    PriceSettings s;
    s.trade = AppSettings::toBool(priceSettingValue(QStringLiteral("trade"), true), true);
    s.tradeDisc = Utils::figure(priceSettingValue(QStringLiteral("discount"), QVariant()));
    s.markup = Utils::figure(priceSettingValue(QStringLiteral("markup"), QVariant()));
    // A rate in the file itself is that catalogue's rule: it replaces the
    // order's rate, taken from the group lookup like the other keys.
    s.fileHasVatRate = ini.contains(QStringLiteral("vatRate"));
    if (s.fileHasVatRate)
        s.fileVatRate = Utils::figure(priceSettingValue(QStringLiteral("vatRate"), QVariant()));
    s.applyVat = AppSettings::toBool(priceSettingValue(QStringLiteral("applyVat"), QVariant()), false);
    s.doRound = AppSettings::toBool(priceSettingValue(QStringLiteral("doRound"), QVariant()), false);
    s.roundDown = AppSettings::toBool(priceSettingValue(QStringLiteral("roundDown"), QVariant()), false);
    s.round00 = AppSettings::toBool(priceSettingValue(QStringLiteral("round00"), QVariant()), false);
    return s;
}

const PriceSettings &priceSettings(const IniFile &ini, const QString &band, const QString *group, bool extrasPrice)
{
    struct Kept
    {
        quint64 revision = 0;
        PriceSettings settings;
    };
    static thread_local QHash<QString, Kept> kept;
    const QString key = ini.path() + QLatin1Char('\0') + band + QLatin1Char('\0')
                        + (extrasPrice && group ? QStringLiteral("x") + *group : QString());
    auto it = kept.find(key);
    if (it == kept.end() || it->revision != ini.revision()) {
        // Bands and groups of one account's catalogues are a few hundred.
        if (kept.size() > 4096)
            kept.clear();
        it = kept.insert(key, Kept{ini.revision(), readPriceSettings(ini, band, group, extrasPrice)});
    }
    return it->settings;
}

} // namespace

PriceLookup::PriceLookup(Context context) : m_context(std::move(context)) {}

bool PriceLookup::getPriceCalValues(const QString &file, QVariantMap &calc, const QString *group) const
{
    const QString folder = file.left(file.lastIndexOf(QLatin1Char('/')));
    const QString settingsFile = folder + QStringLiteral("/setting.ini");
    IniFile ini(settingsFile);
    if (!ini.exists()) {
        if (!settingsFile.contains(kLocalTree)) {
            qDebug().noquote() << settingsFile + QStringLiteral(" Not found");
            return false;
        }
        const QString partner = partnerSettingsFile(folder);
        ini = IniFile(partner);
        if (!ini.exists()) {
            qDebug().noquote() << partner + QStringLiteral(" Still Not found");
            return false;
        }
    }

    const PriceSettings &s = priceSettings(ini, m_context.band, group, isExtrasPriceFile(file));

    StrictCompare::set(calc, QStringLiteral("trade"), s.trade);
    StrictCompare::set(calc, QStringLiteral("tradeDisc"), s.tradeDisc);
    StrictCompare::set(calc, QStringLiteral("markup"), s.markup);
    if (m_context.zeroVat) {
        StrictCompare::set(calc, QStringLiteral("vatRate"), 0);
        StrictCompare::set(calc, QStringLiteral("applyVat"), false);
    } else {
        StrictCompare::set(calc, QStringLiteral("vatRate"), s.fileHasVatRate ? s.fileVatRate : m_context.vatPercent);
        StrictCompare::set(calc, QStringLiteral("applyVat"), s.applyVat);
    }
    StrictCompare::set(calc, QStringLiteral("doRound"), s.doRound);
    StrictCompare::set(calc, QStringLiteral("roundDown"), s.roundDown);
    StrictCompare::set(calc, QStringLiteral("round00"), s.round00);
    return true;
}

double PriceLookup::applyPriceSettings(double tradePrice, const QString &file, QVariantMap *calc,
                                       const QString *group) const
{
    QVariantMap scratch;
    if (!calc)
        calc = &scratch;
    if (!file.isEmpty() && !getPriceCalValues(file, *calc, group))
        return tradePrice;
    const double selling = PriceGrid::sellingPrice(tradePrice, *calc);
    StrictCompare::set(*calc, QStringLiteral("tradePrice"), tradePrice);
    // Figures that each fit a double can still multiply beyond one: no
    // price, rather than one that cannot be shown, stored or added up.
    if (!std::isfinite(selling))
        return 0;
    return PriceGrid::roundPrice(selling, *calc);
}

double PriceLookup::priceFromCsv(const QString &file, int width, int drop, QVariantMap &calc, bool useMinimum,
                                 const QString *group, QString *warning) const
{
    // A size that is not above 0 has no price, as an unmeasured one has
    // none: the first band would otherwise take it.
    if (width <= 0 || drop <= 0)
        return 0;
    const csvParser grid(file, false);

    if (PriceGrid::isPerSquareMetre(grid.header, grid.rows, group != nullptr)) {
        const QStringList &line = grid.rows.first();
        const double rate = Utils::figure(line.value(1));
        const double minimum = Utils::figure(line.value(2));
        int minWidth = 0;
        int minDrop = 0;
        PriceGrid::minimumSize(grid.header, &minWidth, &minDrop);
        width = std::max(width, minWidth);
        drop = std::max(drop, minDrop);
        // The minimum is priced on a copy so the area's trade price is kept
        // unless the minimum is what gets charged.
        const double area = rate * (double(drop) * double(width)) / 1000000.0;
        if (!std::isfinite(area))
            return 0;
        QVariantMap minimumCalc = calc;
        const double minPrice = applyPriceSettings(minimum, file, &minimumCalc, nullptr);
        const double areaPrice = applyPriceSettings(area, file, &calc, nullptr);
        if (minPrice > areaPrice)
            StrictCompare::set(calc, QStringLiteral("tradePrice"), minimumCalc.value(QStringLiteral("tradePrice")));
        const double price = (useMinimum && minPrice > 0 && minPrice > areaPrice) ? minPrice : areaPrice;
        return PriceGrid::toCents(price);
    }

    const PriceGrid::Cell cell = PriceGrid::find(grid.header, grid.rows, width, drop);
    switch (cell.result) {
    case PriceGrid::Lookup::NoGrid:
        qDebug() << "No price band widths or drops";
        return 0;
    case PriceGrid::Lookup::WidthBeyond:
        if (warning) {
            const QString label = m_context.widthLabel ? m_context.widthLabel() : QStringLiteral("Width");
            *warning = QStringLiteral("%1 is greater than maximum in price band (%2).").arg(label, cell.limit);
        }
        return 0;
    case PriceGrid::Lookup::DropBeyond:
        if (warning)
            *warning = QStringLiteral("Drop is greater than maximum in price band (%1mm).").arg(cell.limit);
        return 0;
    case PriceGrid::Lookup::Found:
        break;
    }
    return PriceGrid::toCents(applyPriceSettings(cell.tradePrice, file, &calc, group));
}
