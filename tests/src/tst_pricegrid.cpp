// The arithmetic of catalogue prices: rounding switches, the selling-price
// formula and the grid cell for a size, as tables.
#include "pricegrid.h"
#include "testsupport.h"

#include <QRandomGenerator>

#include <cstring>

class TestPriceGrid : public QObject
{
    Q_OBJECT

private slots:
    void roundPrice_data()
    {
        QTest::addColumn<bool>("doRound");
        QTest::addColumn<bool>("roundDown");
        QTest::addColumn<bool>("round00");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");

        QTest::newRow("off keeps the value") << false << false << false << 12.30 << 12.30;
        QTest::newRow("off ignores the other switches") << false << true << true << 12.30 << 12.30;
        // Up to the next .99.
        QTest::newRow(".99 from 12.30") << true << false << false << 12.30 << 12.99;
        QTest::newRow(".99 from whole 12.00") << true << false << false << 12.00 << 12.99;
        QTest::newRow(".99 stays") << true << false << false << 12.99 << 12.99;
        QTest::newRow(".99 from 0.01") << true << false << false << 0.01 << 0.99;
        // Up to the next whole unit above the integer part: a whole price
        // rises by one.
        QTest::newRow("round00 from 12.30") << true << false << true << 12.30 << 13.00;
        QTest::newRow("round00 from whole 12.00") << true << false << true << 12.00 << 13.00;
        // Down to the .99 below, or to the integer part.
        QTest::newRow("down from 12.30") << true << true << false << 12.30 << 11.99;
        QTest::newRow("down from 12.00") << true << true << false << 12.00 << 11.99;
        QTest::newRow("down never below 0") << true << true << false << 0.50 << 0.0;
        QTest::newRow("down round00 from 12.30") << true << true << true << 12.30 << 12.00;
        QTest::newRow("down round00 keeps 12.00") << true << true << true << 12.00 << 12.00;
        // Tiny amounts and credits are not rounded.
        QTest::newRow("0.005 stays") << true << false << false << 0.005 << 0.005;
        QTest::newRow("0.0079 stays") << true << false << false << 0.0079 << 0.0079;
        QTest::newRow("0.008 rounds") << true << false << false << 0.008 << 0.99;
        QTest::newRow("zero stays") << true << false << false << 0.0 << 0.0;
        QTest::newRow("credit stays") << true << false << false << -5.0 << -5.0;
        // Rounding works on cents: 1.5 x 1.2 x 25 is 44.99999999999999 in
        // binary but stands for 45.00 (trade 25, markup 50, VAT 20).
        QTest::newRow("cents: 45.00 to 45.99") << true << false << false << 1.5 * 1.2 * 25 << 45.99;
        QTest::newRow("cents: 45.00 round00") << true << false << true << 1.5 * 1.2 * 25 << 46.00;
        QTest::newRow("cents: 45.00 down round00") << true << true << true << 1.5 * 1.2 * 25 << 45.00;
        QTest::newRow("cents: 12.996 is 13.00") << true << false << false << 12.996 << 13.99;
        QTest::newRow("cents: 12.994 is 12.99") << true << false << false << 12.994 << 12.99;
    }

    void roundPrice()
    {
        QFETCH(bool, doRound);
        QFETCH(bool, roundDown);
        QFETCH(bool, round00);
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(PriceGrid::roundPrice(value, doRound, roundDown, round00), expected);
        // The same switches read from a calculation map; missing keys are off.
        QVariantMap calc{{"doRound", doRound}, {"roundDown", roundDown}, {"round00", round00}};
        QCOMPARE(PriceGrid::roundPrice(value, calc), expected);
        if (!doRound)
            QCOMPARE(PriceGrid::roundPrice(value, QVariantMap()), value);
    }

    void sellingPrice()
    {
        // 62.50 trade, 10% trade discount, 50% markup, 20% VAT:
        // 1.5 x 0.9 x 1.2 x 62.50 = 101.25.
        const QVariantMap calc{{"tradeDisc", 10.0}, {"markup", 50.0}, {"applyVat", true}, {"vatRate", 20.0}};
        QCOMPARE(PriceGrid::sellingPrice(62.5, calc), 101.25);
        QCOMPARE(PriceGrid::vatFactor(calc), 1.2);
        // VAT only when applied, whatever the rate.
        QVariantMap noVat = calc;
        noVat.insert("applyVat", false);
        QCOMPARE(PriceGrid::sellingPrice(62.5, noVat), 84.375);
        QCOMPARE(PriceGrid::vatFactor(noVat), 1.0);
        // An empty map is the trade price itself.
        QCOMPARE(PriceGrid::sellingPrice(40, QVariantMap()), 40.0);
        // Values in the map may be text (an order file written elsewhere).
        const QVariantMap text{{"tradeDisc", "10"}, {"markup", "50"}, {"applyVat", "true"}, {"vatRate", "20"}};
        QCOMPARE(PriceGrid::sellingPrice(62.5, text), 101.25);
        // Nor are texts that are no finite number (0, as when absent).
        const QVariantMap noNumber{{"tradeDisc", "inf"}, {"markup", "nan"}, {"applyVat", true}, {"vatRate", "1e400"}};
        QCOMPARE(PriceGrid::sellingPrice(40, noNumber), 40.0);
        QCOMPARE(PriceGrid::vatFactor(noNumber), 1.0);
    }

    void toCents()
    {
        QCOMPARE(PriceGrid::toCents(12.345), 12.35);
        QCOMPARE(PriceGrid::toCents(44.99999999999999), 45.0);
        QCOMPARE(PriceGrid::toCents(0.004), 0.0);
        QCOMPARE(PriceGrid::toCents(-2.5), -2.5);
    }

    // Money kept to the cent is the value of its two-decimal text, to the
    // bit, sign of zero included: over the prices, quantities and rates an
    // order works with, and the values near halfway cases.
    void toCentsIsTheValueOfItsText()
    {
        auto text = [](double v) { return QString::number(v, 'f', 2).toDouble(); };
        QVector<double> values{0.0, -0.0, 0.001, -0.001, 0.005, -0.005, 0.015, 1.005, 2.675, 1e6 + 0.125,
                               1073741.825, 5e9, -5e9, 1e300};
        for (int k = -300000; k <= 300000; k += 7)
            values << k / 1000.0 << k / 997.0 << k * 1.1 * 1.2 / 100.0;
        QRandomGenerator rng(17);
        for (int i = 0; i < 20000; ++i)
            values << (rng.generateDouble() - 0.5) * 20000.0;
        for (double v : qAsConst(values)) {
            const double kept = PriceGrid::toCents(v);
            const double expected = text(v);
            QVERIFY2(std::memcmp(&kept, &expected, sizeof kept) == 0,
                     qPrintable(QStringLiteral("%1: %2, not %3").arg(v, 0, 'g', 17).arg(kept, 0, 'g', 17).arg(expected, 0, 'g', 17)));
        }
    }

    void find_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<int>("result");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("limit");

        const QStringList header{"drop/width", "1000", "1500", "2000"};
        const QStringList lines{"1200,40.00,50.00,60.00", "2400,50.00,62.50,75.00"};
        const int found = int(PriceGrid::Lookup::Found);
        QTest::newRow("width on a band") << header << lines << 1000 << 1200 << found << 40.0 << "";
        QTest::newRow("width just above a band") << header << lines << 1001 << 1200 << found << 50.0 << "";
        QTest::newRow("last width band") << header << lines << 2000 << 1200 << found << 60.0 << "";
        QTest::newRow("drop into the second line") << header << lines << 1400 << 1201 << found << 62.5 << "";
        QTest::newRow("last cell") << header << lines << 2000 << 2400 << found << 75.0 << "";
        QTest::newRow("small sizes take the first band") << header << lines << 1 << 1 << found << 40.0 << "";
        QTest::newRow("wider than the grid") << header << lines << 2001 << 1200 << int(PriceGrid::Lookup::WidthBeyond)
                                             << 0.0 << "2000";
        QTest::newRow("longer than the grid") << header << lines << 1000 << 2401 << int(PriceGrid::Lookup::DropBeyond)
                                              << 0.0 << "2400";
        // Both too big: the width is reported, the drop is not looked at.
        QTest::newRow("both too big") << header << lines << 3000 << 3000 << int(PriceGrid::Lookup::WidthBeyond) << 0.0
                                      << "2000";
        // Band maxima compare as whole millimetres.
        QTest::newRow("999.6 covers 1000") << QStringList{"mm", "999.6", "1500"} << QStringList{"1500,55.00,68.00"}
                                           << 1000 << 1500 << found << 55.0 << "";
        QTest::newRow("999.4 does not") << QStringList{"mm", "999.4", "1500"} << QStringList{"1500,55.00,68.00"} << 1000
                                        << 1500 << found << 68.0 << "";
        QTest::newRow("limit as written") << QStringList{"mm", "999.6"} << QStringList{"1500,55.00", "3000,70.00"}
                                          << 1200 << 1500 << int(PriceGrid::Lookup::WidthBeyond) << 0.0 << "999.6";
        // One drop line prices every drop from it.
        QTest::newRow("single drop line") << header << QStringList{"1200,40.00,50.00,60.00"} << 1500 << 5000 << found
                                          << 50.0 << "";
        QTest::newRow("missing cell reads 0") << header << QStringList{"1200,40.00", "2400,50.00"} << 2000 << 1200
                                              << found << 0.0 << "";
        QTest::newRow("text cell reads 0") << header << QStringList{"1200,POA,50.00,60.00", "2400,1,2,3"} << 900 << 100
                                           << found << 0.0 << "";
        QTest::newRow("no data lines") << header << QStringList() << 1000 << 1000 << int(PriceGrid::Lookup::NoGrid)
                                       << 0.0 << "";
        QTest::newRow("no header") << QStringList() << lines << 1000 << 1000 << int(PriceGrid::Lookup::NoGrid) << 0.0
                                   << "";
        // The corner column holds the drop bands: never a price, even when
        // the corner reads as a number or is the whole header.
        QTest::newRow("numeric corner takes no size") << QStringList{"500", "1000", "1500"}
                                                      << QStringList{"1200,40.00,50.00"} << 300 << 1200 << found << 40.0
                                                      << "";
        QTest::newRow("corner alone is no grid") << QStringList{"drop"} << QStringList{"1200,40.00", "2400,50.00"} << 1000
                                                 << 1000 << int(PriceGrid::Lookup::NoGrid) << 0.0 << "";
        // Only finite decimals are numbers: "nan" or "inf" must not pass for
        // a band that takes every size, nor a cell for a price.
        QTest::newRow("nan width band") << QStringList{"mm", "nan", "1500"} << QStringList{"1500,55.00,68.00"} << 1000
                                        << 1500 << found << 68.0 << "";
        QTest::newRow("inf width band") << QStringList{"mm", "1000", "inf"} << QStringList{"1500,55,68", "3000,60,70"}
                                        << 5000 << 1500 << int(PriceGrid::Lookup::WidthBeyond) << 0.0 << "inf";
        QTest::newRow("nan drop band") << header << QStringList{"nan,1,2,3", "2400,4,5,6"} << 1000 << 1000 << found << 4.0
                                       << "";
        QTest::newRow("nan cell reads 0") << header << QStringList{"1200,nan,50.00,60.00", "2400,1,2,3"} << 900 << 100
                                          << found << 0.0 << "";
        QTest::newRow("cell beyond a double reads 0") << header << QStringList{"1200,1e400,50.00,60.00", "2400,1,2,3"}
                                                      << 900 << 100 << found << 0.0 << "";
    }

    void find()
    {
        QFETCH(QStringList, header);
        QFETCH(QStringList, lines);
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(int, result);
        QFETCH(double, price);
        QFETCH(QString, limit);
        QList<QStringList> rows;
        for (const QString &l : lines)
            rows << l.split(',');
        const PriceGrid::Cell cell = PriceGrid::find(header, rows, width, drop);
        QCOMPARE(int(cell.result), result);
        QCOMPARE(cell.tradePrice, price);
        QCOMPARE(cell.limit, limit);
    }

    void perSquareMetreForm()
    {
        const QList<QStringList> one{{"sqm", "40", "50"}};
        QVERIFY(PriceGrid::isPerSquareMetre({"rate", "minimum", "1000x1000"}, one, false));
        QVERIFY(PriceGrid::isPerSquareMetre({"rate", "minimum"}, one, false));
        // An option group's settings always mean a grid.
        QVERIFY(!PriceGrid::isPerSquareMetre({"rate", "minimum", "1000x1000"}, one, true));
        QVERIFY(!PriceGrid::isPerSquareMetre({"rate", "minimum", "1000x1000", "x"}, one, false));
        QVERIFY(!PriceGrid::isPerSquareMetre({"rate", "minimum"}, {{"1", "2"}, {"3", "4"}}, false));

        int w = -1;
        int d = -1;
        PriceGrid::minimumSize({"rate", "minimum", "1000x1500"}, &w, &d);
        QCOMPARE(w, 1000);
        QCOMPARE(d, 1500);
        PriceGrid::minimumSize({"rate", "minimum", "800x600x2"}, &w, &d);
        QCOMPARE(w, 800);
        QCOMPARE(d, 600);
        PriceGrid::minimumSize({"rate", "minimum", "smallest"}, &w, &d);
        QCOMPARE(w, 0);
        QCOMPARE(d, 0);
        PriceGrid::minimumSize({"rate", "minimum"}, &w, &d);
        QCOMPARE(w, 0);
        QCOMPARE(d, 0);
    }

    void catalogueFile()
    {
        QCOMPARE(PriceGrid::catalogueFile("/d/Products", {"Roller", "Prices", "A"}), QString("/d/Products/Roller/Prices/A"));
        // Names from order or catalogue data stay inside the catalogue.
        QVERIFY(PriceGrid::catalogueFile("/d/Products", {"..", "Prices", "A"}).isEmpty());
        QVERIFY(PriceGrid::catalogueFile("/d/Products", {"Roller", "Prices", "../../x"}).isEmpty());
        QVERIFY(PriceGrid::catalogueFile("/d/Products", {"Roller", "Prices", ""}).isEmpty());
    }
};

VELA_TEST_MAIN(TestPriceGrid)
#include "tst_pricegrid.moc"
