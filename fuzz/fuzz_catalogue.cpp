// The catalogue of an item: a product folder built from the input (its range
// file, price grids and settings, option groups with their extras files,
// option price tables and settings, prod.ini), chosen and priced as the
// capture screen does it: product, supplier, range and colour picked from
// their lists, options chosen, the item processed and the order re-priced.
//
// Input: a line of parameters, then sections each opened by a line
// "== <what> [<name>]" and holding that file's bytes.
//   parameters: <kind> <width> <drop> <fixing height> <flags> <supplier#>
//               <range#> <colour#> <allowance> <quantity>
//     kind: r "Roller", v "Vertical", s "Vertical Slats Only", a "Awning";
//     flags: w (short texts for drops too long for the fabric), c (a
//     second item copied from the first), b (the item opened again from
//     its room), p (a product of the partner catalogue); the numbers pick
//     entries of the supplier, range and colour lists (colour 0: none),
//     the quantity is the item's.
//   sections: ranges <supplier>, grid <band>, settings, info, group <name>,
//             xgrid <name>, xsettings, xadj, prod, tags, customise (the
//             partner product's own) and adjust (the user's customise.ini
//             of it); and "choose", whose lines are
//             "<group>=<description>[|<quantity>]" ("#n" picks entry n of
//             the list).
//
// Always: no crash, no hang; every price, total, margin and trade cost of the
// order is a finite number, and every money text is empty or a plain figure
// with two decimals. An option priced by the plain kinds (a fixed amount, an
// amount per metre of width, drop or perimeter, per square metre, a
// percentage of the item price) costs what a plain reading of its extras row
// and of the extras settings gives. The limit row of the chosen range and
// colour gives exactly the warnings of its drop, fixing height and area
// limits, and of its width limits where they apply, and sets the item's band.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "csvparser.h"
#include "inifile.h"
#include "optiongroup.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"
#include "comboboxmodel.h"
#include "qqmlobjectlistmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

VelaOrder *s_order = nullptr;

struct Params
{
    QString product = QStringLiteral("Roller");
    int width = 0;
    int drop = 0;
    int fixHeight = 0;
    bool shortTexts = false;
    int quantity = 1;
    bool copied = false;
    bool reopened = false;
    bool partner = false;
    int supplier = 0;
    int range = 0;
    int colour = 0;
    QString allowance;
};

struct Choice
{
    QString group;
    QString description;
    int quantity = 0; // 0: as the choice leaves it
};

struct Input
{
    Params p;
    QList<QPair<QString, QByteArray>> files; // path below the product folder, bytes
    QList<Choice> choices;
    bool customised = false; // the partner product maps ranges to bands
    QByteArray adjustments;  // the user's customise.ini of a partner product
};

// A name from the input as one plain path element, or nothing.
QString plainName(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 32 || !Utils::isSafePathElement(t) || t.startsWith(QLatin1Char('.')))
        return QString();
    return t;
}

int number(const QByteArray &field)
{
    bool ok = false;
    const int n = field.toInt(&ok);
    return ok ? n : 0;
}

Params readParams(const QByteArray &line)
{
    Params p;
    const QList<QByteArray> f = line.simplified().split(' ');
    switch (f.value(0).isEmpty() ? 'r' : f.value(0).at(0)) {
    case 'v':
        p.product = QStringLiteral("Vertical");
        break;
    case 's':
        p.product = QStringLiteral("Vertical Slats Only");
        break;
    case 'a':
        p.product = QStringLiteral("Awning");
        break;
    default:
        break;
    }
    p.width = number(f.value(1));
    p.drop = number(f.value(2));
    p.fixHeight = number(f.value(3));
    const QByteArray flags = f.value(4);
    p.shortTexts = flags.contains('w');
    p.copied = flags.contains('c');
    p.reopened = flags.contains('b');
    p.partner = flags.contains('p');
    p.supplier = number(f.value(5));
    p.range = number(f.value(6));
    p.colour = number(f.value(7));
    p.allowance = QString::fromLatin1(f.value(8));
    if (f.size() > 9)
        p.quantity = number(f.value(9));
    return p;
}

QString fileOf(const QByteArray &what, const QString &name)
{
    if (what == "settings")
        return QStringLiteral("Prices/setting.ini");
    if (what == "info")
        return QStringLiteral("Extras/_info.csv");
    if (what == "xsettings")
        return QStringLiteral("Extras/Prices/setting.ini");
    if (what == "xadj")
        return QStringLiteral("Extras_adj/Prices/setting.ini");
    if (what == "prod")
        return QStringLiteral("prod.ini");
    if (what == "tags")
        return QStringLiteral("tags.ini");
    if (what == "customise")
        return QStringLiteral("customise.ini");
    if (name.isEmpty())
        return QString();
    if (what == "ranges")
        return QStringLiteral("Ranges/") + name + QStringLiteral(".csv");
    if (what == "grid")
        return QStringLiteral("Prices/") + name + QStringLiteral(".csv");
    if (what == "group")
        return QStringLiteral("Extras/") + name + QStringLiteral(".csv");
    if (what == "xgrid")
        return QStringLiteral("Extras/Prices/") + name + QStringLiteral(".csv");
    return QString();
}

Input parse(const QByteArray &bytes)
{
    Input in;
    const QByteArray mark("\n== ");
    int at = bytes.indexOf('\n');
    in.p = readParams(bytes.left(at < 0 ? bytes.size() : at));
    if (at < 0)
        return in;
    at = bytes.indexOf(mark, at);
    while (at >= 0) {
        const int head = at + mark.size();
        const int eol = bytes.indexOf('\n', head);
        const QByteArray title = bytes.mid(head, eol < 0 ? -1 : eol - head);
        const int next = eol < 0 ? -1 : bytes.indexOf(mark, eol);
        const QByteArray body = eol < 0 ? QByteArray() : bytes.mid(eol + 1, next < 0 ? -1 : next - eol - 1);
        const int space = title.indexOf(' ');
        const QByteArray what = space < 0 ? title : title.left(space);
        const QString name = space < 0 ? QString() : plainName(QString::fromUtf8(title.mid(space + 1)));
        if (what == "adjust") {
            in.adjustments = body;
        } else if (what == "choose") {
            for (const QByteArray &line : body.split('\n')) {
                const int eq = line.indexOf('=');
                if (eq <= 0)
                    continue;
                Choice c{QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1))};
                const int bar = c.description.lastIndexOf(QLatin1Char('|'));
                if (bar >= 0) {
                    c.quantity = number(c.description.mid(bar + 1).toLatin1());
                    c.description.truncate(bar);
                }
                in.choices << c;
            }
        } else {
            const QString file = fileOf(what, name);
            if (!file.isEmpty())
                in.files << qMakePair(file, body);
            in.customised = in.customised || what == "customise";
        }
        at = next;
    }
    return in;
}

QString show(double v)
{
    return QString::number(v, 'g', 17);
}

using FuzzSupport::cents;
using FuzzSupport::Rounding;

// A decimal written in a catalogue file: anything that is no finite number
// (text, an empty cell, "nan", "inf", a figure beyond a double) is none.
bool decimal(const QString &text, double *value)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    *value = ok && std::isfinite(d) ? d : 0.0;
    return ok && std::isfinite(d);
}

double decimal(const QVariant &v)
{
    double d = 0;
    if (v.type() == QVariant::String)
        decimal(v.toString(), &d);
    return d;
}

// A limit in millimetres: the cell as a whole number, anything else none.
int limit(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? n : 0;
}

// The rounding switches on the cent a value stands for: up to the next .99,
// with round00 to the next whole unit, with roundDown to the .99 below or
// the whole unit; tiny amounts and credits as they are.
double rounded(double value, const Rounding &r)
{
    return FuzzSupport::plainRound(value, r);
}

// The extras settings for one option group, read by their plain rule: the
// group's own "xg_" group alone when the file has one, else the item's band
// over "all_bands".
struct Settings
{
    bool found = false;
    double factor = 1.0; // markup, discount and VAT together
    Rounding rounding;
};

Settings extrasSettings(const QString &file, const QString &group, const QString &band)
{
    Settings s;
    const IniFile ini(file);
    if (!ini.exists())
        return s;
    s.found = true;
    const QString own = QStringLiteral("xg_") + group + QLatin1Char('/');
    bool ownGroup = false;
    for (const QString &key : ini.keys())
        ownGroup = ownGroup || key.startsWith(own);
    auto value = [&](const char *key) {
        const QString k = QString::fromLatin1(key);
        if (ownGroup)
            return ini.value(own + k);
        return ini.value(band + QLatin1Char('/') + k, ini.value(QStringLiteral("all_bands/") + k));
    };
    const double markup = decimal(value("markup"));
    const double discount = decimal(value("discount"));
    const double vatRate = ini.contains(QStringLiteral("vatRate")) ? decimal(value("vatRate")) : 20.0;
    const bool applyVat = AppSettings::toBool(value("applyVat"), false);
    s.factor = (1.0 + markup / 100.0) * (1.0 - discount / 100.0) * (1.0 + (applyVat ? vatRate / 100.0 : 0.0));
    s.rounding.doRound = AppSettings::toBool(value("doRound"), false);
    s.rounding.roundDown = AppSettings::toBool(value("roundDown"), false);
    s.rounding.round00 = AppSettings::toBool(value("round00"), false);
    return s;
}

Rounding roundingOf(const QVariantMap &calc)
{
    Rounding r;
    r.doRound = calc.value(QStringLiteral("doRound")).toBool();
    r.roundDown = calc.value(QStringLiteral("roundDown")).toBool();
    r.round00 = calc.value(QStringLiteral("round00")).toBool();
    return r;
}

// The value of one pricing pair of the plain kinds; false when the pair is of
// a kind priced from a grid (checked by the grid's own target).
bool plainPair(QString word, const QString &cost, const VelaOrderItem *item, const Settings &settings,
               double *value)
{
    *value = 0;
    if (word.isEmpty() || cost.isEmpty())
        return true;
    word = word.toLower();
    if (word == QLatin1String("price table") || word.startsWith(QLatin1String("inc width ")))
        return false;
    double c = 0;
    if (!decimal(cost, &c))
        return true;
    const double w = item->bl_width();
    const double d = item->bl_drop();
    if (word.contains(QLatin1String("percent"))) {
        const double t = c * item->item_price() / 100.0;
        *value = std::isfinite(t) ? rounded(t, roundingOf(item->calcMap())) : 0.0;
        return true;
    }
    double base = 0;
    if (word == QLatin1String("fixed"))
        base = c;
    else if (word == QLatin1String("height") || word == QLatin1String("drop"))
        base = d * c / 1000.0;
    else if (word == QLatin1String("width"))
        base = w * c / 1000.0;
    else if (word == QLatin1String("perimeter"))
        base = (d + w) * 2 * c / 1000.0;
    else if (word == QLatin1String("area"))
        base = d * w * c / 1000000.0;
    else
        return true;
    if (!settings.found) {
        *value = std::isfinite(base) ? base : 0.0;
        return true;
    }
    const double selling = settings.factor * base;
    // Through the settings, then rounded once more with the same switches.
    *value = std::isfinite(selling) ? rounded(rounded(selling, settings.rounding), settings.rounding) : 0.0;
    return true;
}

bool isMoneyText(const QString &text)
{
    static const QRegularExpression money(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    return text.isEmpty() || money.match(text).hasMatch();
}

QString describe(const QStringList &l)
{
    return QLatin1Char('[') + l.join(QLatin1Char('|')) + QLatin1Char(']');
}

// The review row of each option the item shows, by group name.
QHash<QString, QString> optionRows(const VelaOrderItem *item, const QStringList &rows)
{
    QHash<QString, QString> out;
    int next = 1;
    if (!item->bl_controls().isEmpty() && !item->bl_controls().contains(QLatin1String("select in"), Qt::CaseInsensitive))
        ++next;
    for (const OptionGroup *g : item->optionGroups()) {
        if (g->description().isEmpty() || g->optionGroup().endsWith(QLatin1Char('-')))
            continue;
        out.insert(g->optionGroup(), rows.value(next++));
    }
    return out;
}

void checkOptionPrices(const VelaOrderItem *item, const QString &productDir, const QStringList &review,
                       const QString &how)
{
    const QHash<QString, QString> rows = optionRows(item, review);
    const QString settingsFile = productDir + QStringLiteral("/Extras/Prices/setting.ini");
    for (const OptionGroup *g : item->optionGroups()) {
        const QString detail = how + QStringLiteral(", group ") + g->optionGroup() + QStringLiteral(": ")
                               + g->description() + QStringLiteral(" at ") + g->price();
        FUZZ_CHECK(isMoneyText(g->price()), detail);
        if (g->description().isEmpty() || g->manualPrice())
            continue;
        const csvParser extras(productDir + QStringLiteral("/Extras/") + g->optionGroup() + QStringLiteral(".csv"), true);
        const int extra = extras.header.indexOf(QStringLiteral("extra"));
        if (extra < 0)
            continue;
        const QStringList *row = nullptr;
        for (const QStringList &r : extras.rows) {
            if (r.value(extra) == g->description()) {
                row = &r;
                break;
            }
        }
        if (!row)
            continue;
        auto cell = [&](const char *name) {
            const int i = extras.header.indexOf(QString::fromLatin1(name));
            return i < 0 ? QString() : row->value(i);
        };
        const Settings settings = extrasSettings(settingsFile, g->optionGroup(), item->priceBand());
        double a = 0;
        double b = 0;
        const bool plainA = plainPair(cell("pricing a"), cell("cost a"), item, settings, &a);
        const bool plainB = plainPair(cell("pricing b"), cell("cost b"), item, settings, &b);
        // An option priced by one pair through its settings (the other
        // adding nothing) shows in its review row what it costs: the row is
        // worked out again from the group's map. (Without settings the map
        // holds no trade price and the row shows the price text when above
        // nothing; amounts far beyond any price differ in their last digits
        // by the order of the factors.)
        const QString wordA = cell("pricing a").toLower();
        const bool oneSetting = plainB && b <= 0 && !wordA.contains(QLatin1String("percent"))
                                && !wordA.startsWith(QLatin1String("inc width "))
                                && g->optsCalcMap().contains(QStringLiteral("tradePrice"))
                                && std::fabs(Utils::figure(g->price())) < 1e9;
        if (oneSetting) {
            const double n = double(g->multiple() < 2 ? 1 : g->multiple()) * (item->bl_multiple() < 2 ? 1 : item->bl_multiple());
            const QString shown = rows.value(g->optionGroup()).section(QLatin1Char('|'), 1, 1);
            FUZZ_CHECK(shown == Utils::displayPrice(n * Utils::figure(g->price())),
                       detail + QStringLiteral(" shown as ") + shown + QStringLiteral(" for %1").arg(n));
        }
        if (!plainA || !plainB)
            continue;
        const double expected = cents(a) + (b > 0 ? cents(b) : 0.0);
        const QString text = std::fabs(expected) < 0.001 ? QString() : Utils::moneyText(expected);
        FUZZ_CHECK(g->price() == text, detail + QStringLiteral(" not ") + text + QStringLiteral(" (") + show(a)
                                           + QStringLiteral(" + ") + show(b) + QLatin1Char(')'));
    }
}

// The warnings a limit row gives, by a plain reading of its cells.
void checkRangeWarnings(const VelaOrderItem *item, const QString &productDir, bool bandMapped, const QString &how)
{
    if (item->bl_supplier().isEmpty() || item->bl_supplier() == QLatin1String("add...") || item->bl_range().isEmpty())
        return;
    const csvParser ranges(productDir + QStringLiteral("/Ranges/") + item->bl_supplier() + QStringLiteral(".csv"), true);
    const int range = ranges.header.indexOf(QStringLiteral("range"));
    const int colour = ranges.header.indexOf(QStringLiteral("colour"));
    if (range < 0 || ranges.rows.isEmpty())
        return;
    const bool byColour = !item->bl_color().isEmpty() && item->bl_color() != QLatin1String("add...");
    const QStringList *row = nullptr;
    for (int pass = byColour && colour >= 0 ? 0 : 1; pass < 2 && !row; ++pass) {
        for (const QStringList &r : ranges.rows) {
            if (r.value(range) == item->bl_range() && (pass == 1 || r.value(colour) == item->bl_color())) {
                row = &r;
                break;
            }
        }
    }
    if (!row)
        return;
    auto cell = [&](const char *name) {
        const int i = ranges.header.indexOf(QString::fromLatin1(name));
        return i < 0 ? QString() : row->value(i);
    };
    const QStringList warnings = item->m_warnings();
    const QString detail = how + QStringLiteral(", row ") + describe(*row) + QStringLiteral(", warnings ") + describe(warnings);
    // Without a colour the fabric is not known while the range comes in
    // several.
    QStringList colours;
    for (const QStringList &r : ranges.rows) {
        if (colour >= 0 && r.value(range) == item->bl_range() && !r.value(colour).isEmpty()
            && !colours.contains(r.value(colour)))
            colours << r.value(colour);
    }
    const QString fabric = !byColour && colours.size() > 1 ? QStringLiteral("ZZZ") : cell("fabric code");
    FUZZ_CHECK(item->fabricCode == fabric && item->btypeCode == cell("type code"),
               detail + QStringLiteral(", codes ") + item->btypeCode + QLatin1Char('/') + item->fabricCode);
    const QString band = cell("band");
    // A partner product may map its ranges to bands of its own.
    if (!band.trimmed().isEmpty() && !bandMapped)
        FUZZ_CHECK(item->bl_band() == band, detail + QStringLiteral(", band ") + item->bl_band());
    if (item->bl_width() <= 0)
        return;

    const int width = item->bl_width();
    const int drop = item->bl_drop();
    const int fix = item->bl_fixheight();
    const int minDrop = limit(cell("min drop"));
    const int maxDrop = limit(cell("max drop"));
    const int minWidth = limit(cell("min width"));
    const int maxWidth = limit(cell("max width"));
    const int maxFix = limit(cell("max installation height"));
    const int minFix = limit(cell("min installation height"));
    double maxArea = 0;
    decimal(cell("max area"), &maxArea);

    auto has = [&](const QString &text) { return warnings.contains(text); };
    auto hasPrefix = [&](const QString &prefix) {
        for (const QString &w : warnings) {
            if (w.startsWith(prefix))
                return true;
        }
        return false;
    };
    FUZZ_CHECK(has(QStringLiteral("Drop below minimum of %1mm.").arg(minDrop)) == (minDrop > 0 && drop < minDrop), detail);
    FUZZ_CHECK(has(QStringLiteral("Drop exceeds maximum of %1mm.").arg(maxDrop)) == (maxDrop > 0 && drop > maxDrop), detail);
    FUZZ_CHECK(has(QStringLiteral("Installation height exceeds maximum of %1mm.").arg(maxFix)) == (maxFix > 0 && fix > maxFix),
               detail);
    FUZZ_CHECK(has(QStringLiteral("Installation height below minimum of %1mm.").arg(minFix)) == (minFix > 0 && fix < minFix),
               detail);
    FUZZ_CHECK(hasPrefix(QStringLiteral("Area exceeds maximum of "))
                   == (maxArea > 0 && double(width) * double(drop) > maxArea * 1000000.0),
               detail);
    // Fabric turning does not apply to a product other than a roller whose
    // range leaves turning empty; a grid counting slats has no width limits.
    const bool roller = item->bl_product().contains(QLatin1String("roller"), Qt::CaseInsensitive);
    const bool turning = roller || !cell("turnable").isEmpty();
    const bool slats = item->bl_product().contains(QLatin1String("slats only"), Qt::CaseInsensitive);
    const QString below = QStringLiteral("Width is less than the range minimum of %1mm.").arg(minWidth);
    const QString above = QStringLiteral("Width is greater than the range maximum of %1mm.").arg(maxWidth);
    if (turning) {
        FUZZ_CHECK(has(below) == (minWidth > 0 && width < minWidth), detail);
        FUZZ_CHECK(!has(above), detail);
    } else if (!slats) {
        FUZZ_CHECK(has(below) == (minWidth > 0 && width < minWidth), detail);
        FUZZ_CHECK(has(above) == (maxWidth > 0 && width > maxWidth), detail);
    }
    // No warning of a range limit shows a figure that is none (the grid's
    // own texts quote its cells as written).
    for (const QString &w : warnings) {
        if (w.contains(QLatin1String("price band")) || w.startsWith(QLatin1String("Fail: You must select extra")))
            continue;
        FUZZ_CHECK(!w.contains(QLatin1String("nan"), Qt::CaseInsensitive) && !w.contains(QLatin1String("inf"), Qt::CaseInsensitive),
                   detail);
    }
}

// The list entry a user picks: the n-th real choice (never the empty, blank
// or add entry), or -1 when the list has none.
int pick(ComboBoxModel *model, int n)
{
    QList<int> real;
    for (int i = 0; i < model->count(); ++i) {
        const QString e = model->elementAt(i);
        if (!e.trimmed().isEmpty() && e != QLatin1String("add..."))
            real << i;
    }
    return real.isEmpty() ? -1 : real.at(((n % real.size()) + real.size()) % real.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initOrderRun(argc, argv);
    // Partner products are offered to an account of the partner catalogue,
    // under the prefixes its tags give them.
    Utils::settings->setValue(QStringLiteral("Vela Partners"), true);
    Utils::settings->setValue(QStringLiteral("catalogues_sl"), QStringList{QStringLiteral("Vela Partners")});
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    s_order = FuzzSupport::makeOrder();
    s_order->addBlind(QStringLiteral("Lounge"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Input in = parse(FuzzSupport::bytes(data, size));
    const QString partners = Utils::dataFolder + QStringLiteral("/Vela Partners/Products");
    const QString adjusted = Utils::dataFolder + QStringLiteral("/Vela Partners_adj/Products");
    for (const QString &folder : {Utils::productsFolder, partners, adjusted})
        FuzzSupport::emptyFolder(folder);
    const QString productDir = in.p.partner ? partners + QStringLiteral("/__") + in.p.product
                                            : Utils::productsFolder + QLatin1Char('/') + in.p.product;
    QDir().mkpath(productDir);
    for (const auto &f : in.files)
        FuzzSupport::writeFile(productDir + QLatin1Char('/') + f.first, f.second);
    if (in.p.partner) {
        // The user has taken the product into the account's list.
        const QString own = adjusted + QStringLiteral("/__") + in.p.product;
        FuzzSupport::writeFile(own + QStringLiteral("/tags_adj.ini"), "user_excluded=boolean:::false\n");
        if (!in.adjustments.isEmpty())
            FuzzSupport::writeFile(own + QStringLiteral("/customise.ini"), in.adjustments);
    }

    Utils::settings->setValue(QStringLiteral("swarn_b"), in.p.shortTexts);
    if (in.p.allowance.isEmpty())
        Utils::settings->remove(QStringLiteral("rw_d"));
    else
        Utils::settings->setValue(QStringLiteral("rw_d"), in.p.allowance);

    // One item in one room: anything a run before left is removed.
    auto *items = s_order->orderItemsModel();
    s_order->setRoomItemsModel(QStringLiteral("Lounge"));
    while (items->count() > 1)
        s_order->removeBlind(QStringLiteral("Lounge"), s_order->roomItemsModel()->count() - 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VelaOrderItem *item = items->at(0);
    s_order->setCurrentOrderItem(item);

    s_order->populateModels();
    item->set_bl_width(in.p.width);
    item->set_bl_drop(in.p.drop);
    item->set_bl_fixheight(in.p.fixHeight);
    item->set_bl_multiple(in.p.quantity);
    // The product list names a partner product with its promotion prefix.
    ComboBoxModel *products = s_order->productCBModel();
    int product = -1;
    for (int i = 0; i < products->count() && product < 0; ++i) {
        if (Utils::withoutPartnerPrefix(products->elementAt(i)) == in.p.product)
            product = i;
    }
    if (product < 0)
        return 0;
    s_order->productSelected(product);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (const int i = pick(s_order->supplierCBModel(), in.p.supplier); i >= 0)
        s_order->supplierSelected(i);
    if (const int i = pick(s_order->rangeCBModel(), in.p.range); i >= 0)
        s_order->rangeSelected(i);
    // Colour 0 leaves the range's colours open.
    if (const int i = in.p.colour > 0 ? pick(s_order->colourCBModel(), in.p.colour - 1) : -1; i >= 0)
        s_order->colourSelected(i);
    for (const Choice &c : in.choices) {
        const OptionGroup *g = item->getOptionGroup(c.group);
        if (!g)
            continue;
        QString description = c.description;
        if (description.startsWith(QLatin1Char('#'))) {
            const QStringList list = g->descList();
            const int n = description.mid(1).toInt();
            description = list.isEmpty() ? QString() : list.at(((n % list.size()) + list.size()) % list.size());
        }
        if (description == QLatin1String("add..."))
            continue;
        s_order->optionSelected(c.group, description, 0);
        if (c.quantity != 0)
            item->getOptionGroup(c.group)->set_multiple(c.quantity);
    }
    if (in.p.copied) {
        s_order->addBlind(QStringLiteral("Lounge"));
        s_order->processOrderItem(true);
    }
    s_order->recalcPrices();
    if (in.p.reopened)
        s_order->setBlind(QStringLiteral("Lounge"), 0);

    const QString how = QStringLiteral("%1 %2 x %3, fixed at %4, supplier %5, range %6, colour %7, band %8")
                            .arg(item->bl_product())
                            .arg(item->bl_width())
                            .arg(item->bl_drop())
                            .arg(item->bl_fixheight())
                            .arg(item->bl_supplier(), item->bl_range(), item->bl_color(), item->bl_band());
    FuzzSupport::checkFiguresFinite(s_order, how);
    FUZZ_CHECK(isMoneyText(s_order->blindprice()) && isMoneyText(s_order->blindpriceex()),
               how + QStringLiteral(": ") + s_order->blindprice() + QStringLiteral(", ") + s_order->blindpriceex());
    for (int i = 0; i < items->count(); ++i) {
        VelaOrderItem *each = items->at(i);
        s_order->setCurrentOrderItem(each);
        const QString which = how + QStringLiteral(", item %1").arg(i);
        checkOptionPrices(each, productDir, s_order->reviewData(i), which);
        checkRangeWarnings(each, productDir, in.customised, which);
    }
    s_order->setCurrentOrderItem(item);
    return 0;
}
