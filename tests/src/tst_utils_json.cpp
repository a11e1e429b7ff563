/*
 * Checks the text and types that the Utils JSON helpers put into an object and how they read
 * values back. The writer tests fill a QJsonObject through the setters and look at the stored
 * value, while the reader tests pass hand-made QJsonValues in and check the result, the ok flag or
 * the default. Nothing is shared between the tests: the objects are local, and no set-up slot is
 * needed.
 */
#include "testsupport.h"
#include "utils.h"

#include <QJsonArray>

#include <limits>

// QtTest runs the private slots in the order they are declared; a slot ending in _data fills the
// table for its namesake, which then runs once per row.
class TestUtilsJson : public QObject
{
    Q_OBJECT
private slots:
    void writers()
    {
        // "gone" and "date" start with a value, so the checks below prove that an empty text or an
        // invalid date removes a key, not just that it fails to add one.
        QJsonObject o{{"gone", "x"}, {"date", "x"}};
        Utils::setJsonString(o, "name", "  Ann Smith ");
        Utils::setJsonString(o, "gone", "");
        o.insert("blank", "x");
        Utils::setJsonString(o, "blank", "   ");
        Utils::setJsonDate(o, "date", QDateTime());
        Utils::setJsonMoney(o, "price", 12.5);
        Utils::setJsonMoney(o, "zero", 0);
        // 1234567890123 does not fit in 32 bits, so a path through int would show up in the stored
        // text.
        Utils::setJsonIntText(o, "id", Q_INT64_C(1234567890123));
        Utils::setJsonInt(o, "n", 3);
        Utils::setJsonBool(o, "b", true);
        Utils::setJsonStringList(o, "l", {"a", "b"});
        QCOMPARE(o.value("name").toString(), QStringLiteral("Ann Smith"));
        QVERIFY(!o.contains("gone"));
        QVERIFY(!o.contains("blank"));
        QVERIFY(!o.contains("date"));
        QCOMPARE(o.value("price").toString(), QStringLiteral("12.50"));
        QCOMPARE(o.value("zero").toString(), QStringLiteral("0.00"));
        QCOMPARE(o.value("id").toString(), QStringLiteral("1234567890123"));
        QCOMPARE(o.value("n").toInt(), 3);
        QCOMPARE(o.value("b").toBool(), true);
        QCOMPARE(o.value("l").toArray(), QJsonArray({"a", "b"}));
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("five decimals") << 2.123456 << "2.12346";
        QTest::newRow("negative") << -1.25 << "-1.25";
        // At five decimals this rounds to zero, and the minus sign has to go with the digits.
        QTest::newRow("tiny negative") << -0.000001 << "0";
        QTest::newRow("hundreds") << 1200.0 << "1200";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QJsonObject o;
        Utils::setJsonNumber(o, "v", value);
        QCOMPARE(o.value("v").toString(), text);
    }

    void dateRoundTrip()
    {
        // The 250 milliseconds are there because a format that stops at seconds would lose them
        // and break the comparison after parsing.
        const QDateTime t(QDate(2026, 7, 1), QTime(9, 5, 3, 250));
        QJsonObject o;
        Utils::setJsonDate(o, "sentDate", t);
        QVERIFY(o.value("sentDate").toString().contains(QStringLiteral("09:05:03.250")));
        QCOMPARE(o.value("sentDate").toVariant().toDateTime(), t);
    }

    void valueText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole double") << QJsonValue(3.0) << "3";
        QTest::newRow("fraction") << QJsonValue(3.25) << "3.25";
        // -989 is whole like 3.0 above, yet its text keeps two decimals; the "huge" row does the
        // same.
        QTest::newRow("marker value") << QJsonValue(-989) << "-989.00";
        QTest::newRow("true") << QJsonValue(true) << "True";
        QTest::newRow("false") << QJsonValue(false) << "False";
        QTest::newRow("text") << QJsonValue("abc") << "abc";
        QTest::newRow("array") << QJsonValue(QJsonArray{1}) << "dflt";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "dflt";
        QTest::newRow("huge") << QJsonValue(1e12) << "1000000000000.00";
    }
    void valueText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(Utils::jsonValueText(QJsonObject{{"k", value}}, "k", "dflt"), text);
        // An object without the key gives the default, whatever the row's value is.
        QCOMPARE(Utils::jsonValueText(QJsonObject{}, "k", "dflt"), QStringLiteral("dflt"));
    }

    void readers()
    {
        bool ok = true;
        QCOMPARE(Utils::jsonDouble(QJsonValue("12.75"), &ok), 12.75);
        QVERIFY(ok);
        Utils::jsonDouble(QJsonValue("twelve"), &ok);
        QVERIFY(!ok);
        QCOMPARE(Utils::jsonDouble(QJsonValue(4.5), &ok), 4.5);
        QVERIFY(ok);
        // Only finite figures are numbers: a text "nan" or "inf" would make
        // every total of an order from elsewhere no number.
        for (const QJsonValue &none : {QJsonValue("nan"), QJsonValue("inf"), QJsonValue("-inf"), QJsonValue("1e400"),
                                       QJsonValue(std::numeric_limits<double>::infinity())}) {
            // Set back to true for each value, so a reader that leaves the flag alone on failure
            // is caught.
            ok = true;
            QCOMPARE(Utils::jsonDouble(none, &ok), 0.0);
            QVERIFY2(!ok, qPrintable(none.toVariant().toString()));
        }
        // Whole numbers: the default for what no int holds, in place of a
        // conversion with no defined result.
        const QList<QPair<QJsonValue, int>> wholes{
            {QJsonValue(90), 90},          {QJsonValue("45"), 45},          {QJsonValue(2.9), 2},
            {QJsonValue(-2.9), -2},        {QJsonValue(), -1},              {QJsonValue("ninety"), -1},
            {QJsonValue(4294967386.0), -1}, {QJsonValue(-2147483649.0), -1}, {QJsonValue("1e400"), -1},
            {QJsonValue(2147483647.0), 2147483647}};
        // 4294967386 is 2^32 + 90, so a wrapping conversion would give a believable 90 in place of
        // the default. -2147483649 is one below the smallest int, while 2147483647 is the largest
        // and must pass. Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
        for (const auto &w : wholes)
            QCOMPARE(Utils::jsonInt(w.first, -1), w.second);
        QCOMPARE(Utils::jsonString(QJsonValue("x")), QStringLiteral("x"));
        // Unlike jsonValueText(), which gives "3" for 3.0, this reader writes a whole number with
        // two decimals.
        QCOMPARE(Utils::jsonString(QJsonValue(7)), QStringLiteral("7.00"));
        const QJsonObject o{{"t", true}, {"s", "false"}};
        QCOMPARE(Utils::jsonBool(o, "t", false), true);
        // The default is true here, so the result can only come from reading the text "false".
        QCOMPARE(Utils::jsonBool(o, "s", true), false);
        QCOMPARE(Utils::jsonBool(o, "absent", true), true);
    }
};

VELA_TEST_MAIN(TestUtilsJson)
#include "tst_utils_json.moc"
