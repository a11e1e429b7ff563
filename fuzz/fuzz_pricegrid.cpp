// The price lookup of the catalogue: any bytes as a downloaded price grid and
// the price settings file beside it, priced for a size as the item price, an
// option's price table and the "inc width" difference ask for it.
//
// The input is a line of parameters, the grid file's bytes and, after a line
// "====", the settings file's bytes (no such line: no settings file). The
// parameters are, separated by blanks: width, drop, flags, band, option
// group and the order's VAT percent; the flags are letters: m (use the
// minimum charge), g (priced for the option group, from the extras prices),
// x (an extras price file without a group), p (the settings sit in the
// partner tree), z (a zero-rated order), s (the width measure counts slats).
//
// Always: no size, no price; a price is finite, whole cents, and the price of
// the grid cell that the size fits (found by a plain scan here) through the
// settings read from the file here, rounded by their switches; a size beyond
// the grid gives its warning and no price, never the price of another cell;
// a price recomputed from the calculation map it left is the same price;
// without a settings file the map is left as it was, and keys of others are
// never touched.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "csvparser.h"
#include "inifile.h"
#include "pricegrid.h"
#include "pricelookup.h"
#include "utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

QString s_local;   // .../V3VelaData/Products
QString s_partner; // .../Vela Partners/Products

const QByteArray kSettingsMark = QByteArrayLiteral("\n====\n");

struct Params
{
    int width = 0;
    int drop = 0;
    bool useMinimum = false;
    bool forGroup = false;
    bool extras = false;
    bool partnerSettings = false;
    bool zeroVat = false;
    bool slats = false;
    QString band = QStringLiteral("A");
    QString group = QStringLiteral("Motor");
    double vatPercent = 20.0;
};

// A name from the input as one plain path element, or the fallback.
QString plainName(const QString &text, const QString &fallback)
{
    if (text.isEmpty() || text.size() > 24)
        return fallback;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_'))
            return fallback;
    }
    return text;
}

Params readParams(const QByteArray &line)
{
    Params p;
    const QList<QByteArray> fields = line.simplified().split(' ');
    p.width = fields.value(0).toInt();
    p.drop = fields.value(1).toInt();
    const QByteArray flags = fields.value(2);
    p.useMinimum = flags.contains('m');
    p.forGroup = flags.contains('g');
    p.extras = p.forGroup || flags.contains('x');
    p.partnerSettings = flags.contains('p');
    p.zeroVat = flags.contains('z');
    p.slats = flags.contains('s');
    p.band = plainName(QString::fromLatin1(fields.value(3)), p.band);
    p.group = plainName(QString::fromLatin1(fields.value(4)), p.group);
    bool ok = false;
    const double vat = fields.value(5).toDouble(&ok);
    if (ok && std::isfinite(vat) && std::fabs(vat) < 1000)
        p.vatPercent = vat;
    return p;
}

void removeFile(const QString &path)
{
    FUZZ_CHECK(!QFile::exists(path) || QFile::remove(path), path);
}

// A number written in a catalogue file: a finite decimal, anything else
// (text, an empty cell, "nan", "inf", a figure beyond a double) reads 0.
double number(const QString &text)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

// A settings value: a text as above, a list (the text held a comma) 0.
double number(const QVariant &v)
{
    if (v.type() == QVariant::String)
        return number(v.toString());
    if (!v.canConvert<double>() || v.type() == QVariant::StringList || v.type() == QVariant::List
        || v.type() == QVariant::ByteArray)
        return 0.0;
    const double d = v.toDouble();
    return std::isfinite(d) ? d : 0.0;
}

using FuzzSupport::cents;

bool wholeCents(double value)
{
    return std::isfinite(value) && cents(value) == value;
}

QString show(double v)
{
    return QString::number(v, 'g', 17);
}

// The settings of the file for the item's band or the option's group, read
// by their plain rule.
struct Settings
{
    double tradeDisc = 0;
    double markup = 0;
    double vatRate = 0;
    bool applyVat = false;
    bool doRound = false;
    bool roundDown = false;
    bool round00 = false;
};

Settings referenceSettings(const IniFile &ini, const Params &p)
{
    const QString own = QStringLiteral("xg_") + p.group + QLatin1Char('/');
    bool ownGroup = false;
    if (p.extras && p.forGroup) {
        for (const QString &key : ini.keys())
            ownGroup = ownGroup || key.startsWith(own);
    }
    auto value = [&](const char *key) {
        const QString k = QString::fromLatin1(key);
        if (ownGroup)
            return ini.value(own + k);
        return ini.value(p.band + QLatin1Char('/') + k, ini.value(QStringLiteral("all_bands/") + k));
    };
    Settings s;
    s.tradeDisc = number(value("discount"));
    s.markup = number(value("markup"));
    if (p.zeroVat) {
        s.vatRate = 0;
        s.applyVat = false;
    } else {
        s.vatRate = ini.contains(QStringLiteral("vatRate")) ? number(value("vatRate")) : p.vatPercent;
        s.applyVat = AppSettings::toBool(value("applyVat"), false);
    }
    s.doRound = AppSettings::toBool(value("doRound"), false);
    s.roundDown = AppSettings::toBool(value("roundDown"), false);
    s.round00 = AppSettings::toBool(value("round00"), false);
    return s;
}

double referenceRound(double value, const Settings &s)
{
    return FuzzSupport::plainRound(value, {s.doRound, s.roundDown, s.round00});
}

// The selling price of a trade price, or the trade price itself without a
// settings file; none where the figures multiply beyond a double.
double referenceSelling(double trade, const Settings *s)
{
    if (!s)
        return trade;
    const double vat = s->applyVat ? s->vatRate / 100.0 : 0.0;
    const double selling = (1.0 + s->markup / 100.0) * (1.0 - s->tradeDisc / 100.0) * (1.0 + vat) * trade;
    return std::isfinite(selling) ? referenceRound(selling, *s) : 0.0;
}

void checkCalc(const QVariantMap &calc, const Settings &s, bool zeroVat, const QString &detail)
{
    FUZZ_CHECK(calc.value(QStringLiteral("tradeDisc")).toDouble() == s.tradeDisc, detail);
    FUZZ_CHECK(calc.value(QStringLiteral("markup")).toDouble() == s.markup, detail);
    FUZZ_CHECK(calc.value(QStringLiteral("vatRate")).toDouble() == s.vatRate, detail);
    if (zeroVat)
        FUZZ_CHECK(calc.value(QStringLiteral("vatRate")) == QVariant(0), detail);
    FUZZ_CHECK(calc.value(QStringLiteral("applyVat")) == QVariant(s.applyVat), detail);
    FUZZ_CHECK(calc.value(QStringLiteral("doRound")) == QVariant(s.doRound), detail);
    FUZZ_CHECK(calc.value(QStringLiteral("roundDown")) == QVariant(s.roundDown), detail);
    FUZZ_CHECK(calc.value(QStringLiteral("round00")) == QVariant(s.round00), detail);
    FUZZ_CHECK(calc.value(QStringLiteral("trade")).type() == QVariant::Bool, detail);
    for (auto it = calc.cbegin(); it != calc.cend(); ++it) {
        if (it.value().type() == QVariant::Double)
            FUZZ_CHECK(std::isfinite(it.value().toDouble()), it.key() + QStringLiteral(" in ") + detail);
    }
}

// The grid cell for a size by plain scan: the first width band (header cells
// after the corner) and the first drop band (first cell of each data line)
// whose value as whole millimetres is at least the size; a single drop line
// covers every drop.
enum class Fit { NoGrid, WidthBeyond, DropBeyond, Found };

Fit referenceCell(const csvParser &grid, int width, int drop, int *column, int *line)
{
    const QStringList &header = grid.header;
    if (header.size() < 2 || grid.rows.isEmpty())
        return Fit::NoGrid;
    *column = -1;
    for (int i = 1; i < header.size() && *column < 0; ++i) {
        if (std::round(number(header.at(i))) >= width)
            *column = i;
    }
    if (*column < 0)
        return Fit::WidthBeyond;
    *line = -1;
    for (int j = 0; j < grid.rows.size() && *line < 0; ++j) {
        if (std::round(number(grid.rows.at(j).value(0))) >= drop)
            *line = j;
    }
    if (*line < 0) {
        if (grid.rows.size() > 1)
            return Fit::DropBeyond;
        *line = 0;
    }
    return Fit::Found;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    const QString scratch = FuzzSupport::scratchFolder();
    s_local = scratch + QStringLiteral("/V3VelaData/Products");
    s_partner = scratch + QStringLiteral("/Vela Partners/Products");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const int eol = input.indexOf('\n');
    if (eol < 0 || eol > 80)
        return 0;
    const Params p = readParams(input.left(eol));
    QByteArray gridBytes = input.mid(eol + 1);
    QByteArray settingsBytes;
    const int mark = gridBytes.indexOf(kSettingsMark);
    const bool withSettings = mark >= 0;
    if (withSettings) {
        settingsBytes = gridBytes.mid(mark + kSettingsMark.size());
        gridBytes.truncate(mark);
    }

    // The product folder: a partner product's settings are found in the
    // partner tree under its prefixed name.
    QString product = QStringLiteral("Roller");
    if (p.partnerSettings)
        Utils::addPartnerPrefix(product);
    const QString prices = p.extras ? QStringLiteral("/Extras/Prices") : QStringLiteral("/Prices");
    const QString folder = s_local + QLatin1Char('/') + product + prices;
    const QString file = folder + QLatin1Char('/') + (p.extras ? QStringLiteral("Table") : p.band) + QStringLiteral(".csv");
    const QString localSettings = folder + QStringLiteral("/setting.ini");
    const QString partnerSettings = s_partner + QLatin1Char('/') + product + prices + QStringLiteral("/setting.ini");
    FuzzSupport::writeFile(file, gridBytes);
    removeFile(localSettings);
    removeFile(partnerSettings);
    if (withSettings)
        FuzzSupport::writeFile(p.partnerSettings ? partnerSettings : localSettings, settingsBytes);

    PriceLookup::Context context;
    context.band = p.band;
    context.zeroVat = p.zeroVat;
    context.vatPercent = p.vatPercent;
    const QString label = p.slats ? QStringLiteral("Number of slats") : QStringLiteral("Width");
    context.widthLabel = [label] { return label; };
    const PriceLookup lookup(context);

    const QVariantMap before{{QStringLiteral("custDiscVal"), 3.0},
                             {QStringLiteral("tradePrice"), 7.0},
                             {QStringLiteral("markup"), 30.0}};
    QVariantMap calc = before;
    QString warning;
    const QString *group = p.forGroup ? &p.group : nullptr;
    const double price = lookup.priceFromCsv(file, p.width, p.drop, calc, p.useMinimum, group, &warning);
    const QString detail = QStringLiteral("%1 x %2: %3").arg(p.width).arg(p.drop).arg(show(price));

    FUZZ_CHECK(calc.value(QStringLiteral("custDiscVal")) == QVariant(3.0), detail);
    if (p.width <= 0 || p.drop <= 0) {
        FUZZ_CHECK(price == 0 && warning.isEmpty() && calc == before, detail);
        return 0;
    }
    FUZZ_CHECK(wholeCents(price), detail);

    const IniFile ini(p.partnerSettings ? partnerSettings : localSettings);
    const Settings settings = withSettings ? referenceSettings(ini, p) : Settings();
    const Settings *s = withSettings ? &settings : nullptr;
    if (!s)
        FUZZ_CHECK(calc == before, detail);

    const csvParser grid(file, true);
    double charged = 0; // the trade price of what was charged
    // The one-row form priced per square metre, never for an option group.
    if (grid.header.size() <= 3 && grid.rows.size() == 1 && !group) {
        FUZZ_CHECK(warning.isEmpty(), warning);
        const QStringList &line = grid.rows.first();
        const double rate = number(line.value(1));
        const double minimum = number(line.value(2));
        int width = p.width;
        int drop = p.drop;
        if (grid.header.size() > 2) {
            const QStringList size = grid.header.at(2).split(QLatin1Char('x'));
            if (size.size() > 1) {
                width = std::max(width, size.at(0).toInt());
                drop = std::max(drop, size.at(1).toInt());
            }
        }
        const double area = rate * (double(drop) * double(width)) / 1000000.0;
        if (!std::isfinite(area)) {
            FUZZ_CHECK(price == 0 && calc == before, detail);
            return 0;
        }
        if (s)
            checkCalc(calc, settings, p.zeroVat, detail);
        const double minPrice = referenceSelling(minimum, s);
        const double areaPrice = referenceSelling(area, s);
        const bool minimumCharged = p.useMinimum && minPrice > 0 && minPrice > areaPrice;
        const double expected = cents(minimumCharged ? minPrice : areaPrice);
        FUZZ_CHECK(price == expected, detail + QStringLiteral(" not ") + show(expected));
        if (s) {
            const double trade = minPrice > areaPrice ? minimum : area;
            FUZZ_CHECK(calc.value(QStringLiteral("tradePrice")).toDouble() == trade,
                       detail + QStringLiteral(", trade ") + show(calc.value(QStringLiteral("tradePrice")).toDouble()));
        }
        // Charged the area while the map keeps the minimum: nothing to
        // recompute from it.
        if (minPrice > areaPrice && !minimumCharged)
            return 0;
        charged = minimumCharged ? minimum : area;
    } else {
        int column = -1;
        int line = -1;
        // Settings are read only for a price: a refusal leaves the map alone.
        switch (referenceCell(grid, p.width, p.drop, &column, &line)) {
        case Fit::NoGrid:
            FUZZ_CHECK(price == 0 && calc == before && warning.isEmpty(), detail);
            return 0;
        case Fit::WidthBeyond:
            FUZZ_CHECK(price == 0 && calc == before, detail);
            FUZZ_CHECK(warning == label + QStringLiteral(" is greater than maximum in price band (") + grid.header.last()
                                      + QStringLiteral(")."),
                       warning);
            return 0;
        case Fit::DropBeyond:
            FUZZ_CHECK(price == 0 && calc == before, detail);
            FUZZ_CHECK(warning == QStringLiteral("Drop is greater than maximum in price band (")
                                      + grid.rows.last().value(0) + QStringLiteral("mm)."),
                       warning);
            return 0;
        case Fit::Found:
            break;
        }
        FUZZ_CHECK(warning.isEmpty(), warning);
        if (s)
            checkCalc(calc, settings, p.zeroVat, detail);
        charged = number(grid.rows.at(line).value(column));
        const double expected = cents(referenceSelling(charged, s));
        FUZZ_CHECK(price == expected, detail + QStringLiteral(" not ") + show(expected) + QStringLiteral(" (cell %1, %2)").arg(line).arg(column));
        if (s)
            FUZZ_CHECK(calc.value(QStringLiteral("tradePrice")).toDouble() == charged, detail);
    }

    // A stored price is recomputed from its map, without the catalogue.
    if (s) {
        QVariantMap again = calc;
        const double recomputed = PriceGrid::toCents(lookup.applyPriceSettings(charged, QString(), &again, nullptr));
        FUZZ_CHECK(recomputed == price, detail + QStringLiteral(" recomputed ") + show(recomputed));
    }
    return 0;
}
