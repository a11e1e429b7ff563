/*
 * Checks how an order and its items turn into a JSON document and back. VelaOrder::write changes
 * the document it is given, so the tests start from documents with unknown, old or stale keys and
 * look at what stays, changes or goes. The golden test fills an order, writes it, has Python
 * compare the result with a stored file, then reads that file and writes it again; the others take
 * one rule at a time. Each test makes its own OrderFixture, while settings, clock and catalogue
 * folders are shared, so a changed setting has to be put back.
 */
#include "appsettings.h"
#include "clock.h"
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

// Compares two JSON files with Python's own reader: same keys, same types,
// same values; prints each difference by its path.
const char *kCompareScript = R"PY(
import json, sys
got = json.load(open(sys.argv[1], encoding='utf-8'))
want = json.load(open(sys.argv[2], encoding='utf-8'))
def diff(x, y, path):
    if type(x) != type(y):
        print(path, repr(x), '!=', repr(y)); return 1
    if isinstance(x, dict):
        n = 0
        for k in sorted(set(x) | set(y)):
            if k not in x: print(path + '/' + k, 'missing'); n += 1
            elif k not in y: print(path + '/' + k, 'unexpected', repr(x[k])); n += 1
            else: n += diff(x[k], y[k], path + '/' + k)
        return n
    if isinstance(x, list):
        if len(x) != len(y):
            print(path, 'length', len(x), '!=', len(y)); return 1
        return sum(diff(p, q, '%s[%d]' % (path, i)) for i, (p, q) in enumerate(zip(x, y)))
    if x != y:
        print(path, repr(x), '!=', repr(y)); return 1
    return 0
sys.exit(1 if diff(got, want, '') else 0)
)PY";

// 2024-05-14 12:00 in London (BST).
const qint64 kNowMs = 1715684400000LL;

// Gives a time in the machine's own zone, which is also how the documents' times are read, since
// their text carries no zone.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

class TestOrderJson : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Installed by address, so it has to stay alive until cleanupTestCase takes it out again. It
    // makes values taken from the time, such as a new item ID, known numbers.
    FixedClock m_clock{QDateTime::fromMSecsSinceEpoch(kNowMs)};

    // Order objects live with the parent of their item lists, as at start-up.
    struct OrderFixture
    {
        // Declared before order because members are destroyed in reverse: the order goes first,
        // while what createModels put under this parent still exists.
        QObject modelsParent;
        VelaOrder order;
        OrderFixture() { order.createModels(nullptr, &modelsParent); }
    };

    // Stores got in the data folder and lets the script compare it with wantPath; differences go
    // to report, followed by the script's error output. The argument order counts: the script
    // calls a key missing when only the wanted file has it. Types count too, so the number 25 and
    // the text 25 differ, as do 1 and true.
    bool sameJson(const QJsonObject &got, const QString &wantPath, QByteArray *report)
    {
        const QString gotPath = m_data.filePath(QStringLiteral("written.json"));
        if (!TestSupport::writeFile(gotPath, QJsonDocument(got).toJson(QJsonDocument::Compact)))
            return false;
        QByteArray err;
        const int rc = TestSupport::runPython(QString::fromUtf8(kCompareScript), {gotPath, wantPath}, report, 60000, &err);
        report->append(err);
        return rc == 0;
    }

    static QJsonObject readJsonFile(const QString &path)
    {
        return QJsonDocument::fromJson(TestSupport::readFile(path)).object();
    }

    // The order of the golden document, built through the properties.
    static void fillGoldenOrder(VelaOrder &o)
    {
        // What no screen sets comes from a document.
        o.read(QJsonObject{{"xfrom", "cd"}, {"kvid", "K-1"}, {"staffID", 7}});
        // These values are set after the read, because a read begins by clearing the order and
        // would wipe them.
        o.set_orderID(QStringLiteral("240513-ab-3"));
        o.set_manOrderID(QStringLiteral("PO 77"));
        o.set_sentDate(local(2024, 5, 14, 9, 15, 30, 250));
        o.set_custAddress(QStringLiteral("Mrs Jones\n1 High St"));
        o.set_custName(QStringLiteral("Mrs Jones"));
        o.set_custPcode(QStringLiteral("AB1 2CD"));
        o.set_custPhone(QStringLiteral("01234 567890"));
        o.set_custEmail(QStringLiteral("jones@example.com"));
        o.set_jobNotes(QStringLiteral("Ladder needed"));
        o.set_orderNotes(QStringLiteral("Call first"));
        o.set_quoteNotes(QStringLiteral("  Valid 30 days "));
        o.set_fittingCost(25);
        o.update_partsPrice(240.5);
        o.set_discount(12.5);
        o.set_deposit(80);
        o.set_paytype(QStringLiteral("cash"));
        // Money is written with two decimals, so this comes back as 160.44, and the check after
        // reading expects exactly that.
        o.set_balance(160.4375);
        o.set_signature(QStringLiteral("data:image/png;base64,AAAA"));
        o.set_confirmed(true);
        o.set_date(local(2024, 5, 13, 14, 30));
        o.set_appointment(local(2024, 5, 20, 10, 0));
        o.set_apmins(90);
        o.set_apType(QStringLiteral("Fitting"));
        o.set_sendEmailToCustomer(false);
        o.set_perItemPrice(true);
        o.set_perItemDiscShow(true);
        o.set_hideExtra(2);
        o.set_exVat(true);
        o.set_agreeChk(true);
        o.set_properties(QVariantMap{{QStringLiteral("sortBy"), QStringLiteral("room")}, {QStringLiteral("pif"), false}});

        auto *kitchen = new VelaOrderItem(&o);
        // Seeds the item as if it had been read from a document, with a key that no property
        // covers and an older data map, so the write has to deal with content it did not produce.
        kitchen->json = QJsonObject{{QStringLiteral("itemFuture"), true},
                                    {QStringLiteral("data"), QJsonObject{{QStringLiteral("old"), 1}}}};
        kitchen->set_room(QStringLiteral("Kitchen"));
        kitchen->set_bl_width(1200);
        kitchen->set_bl_drop(1500);
        kitchen->set_bl_fixheight(2100);
        kitchen->set_bl_inches(false);
        kitchen->set_bl_inchesJob(true);
        kitchen->set_bl_controls(QStringLiteral("Left"));
        kitchen->set_bl_fixType(QStringLiteral("Top fix"));
        kitchen->set_bl_measureType(QStringLiteral("Recess"));
        kitchen->turn = true;
        kitchen->set_bl_notes(QStringLiteral("Tile wall"));
        kitchen->set_bl_notesInc(true);
        kitchen->set_bl_notesCust(QStringLiteral("Thank you"));
        kitchen->set_bl_multiple(2);
        kitchen->set_bl_catalogue(QStringLiteral("Local"));
        kitchen->set_bl_product(QStringLiteral("Roller"));
        kitchen->set_bl_supplier(QStringLiteral("Acme"));
        kitchen->set_bl_range(QStringLiteral("Alpha"));
        kitchen->set_bl_color(QStringLiteral("White"));
        kitchen->update_extras_price(12.5);
        kitchen->set_item_price(99.5);
        kitchen->set_bl_band(QStringLiteral("B"));
        kitchen->set_bl_poInfo(QStringLiteral("PO-1"));
        // An ID already set is kept through writing and reading. The second item has none and is
        // given kNowMs + 1 by the writer.
        kitchen->itemID = 1715600000000LL;
        kitchen->update_m_warnings({QStringLiteral("Check drop")});
        kitchen->btypeCode = QStringLiteral("RB");
        kitchen->fabricCode = QStringLiteral("FAB1");
        kitchen->set_calcMap({{QStringLiteral("tradePrice"), 40}, {QStringLiteral("markup"), 2.5}});

        auto *side = new OptionGroup(kitchen);
        side->set_optionGroup(QStringLiteral("Control Side"));
        side->set_description(QStringLiteral("Left"));
        side->m_optionCode = QStringLiteral("CS-L");
        side->set_multiple(1);
        side->update_seq(1);
        kitchen->appendOptionGroup(side);

        // No code yet: the writer takes it from the group's table.
        auto *bracket = new OptionGroup(kitchen);
        bracket->set_optionGroup(QStringLiteral("Bracket"));
        bracket->set_description(QStringLiteral("Wall"));
        // The table runs from code to description, so the writer has to search the values: Wall is
        // found under BR-W, which it stores on the group and reports in a warning.
        bracket->m_codeToDescription = {{QStringLiteral("BR-C"), QStringLiteral("Ceiling")},
                                        {QStringLiteral("BR-W"), QStringLiteral("Wall")}};
        bracket->update_seq(2);
        kitchen->appendOptionGroup(bracket);

        // Not stored: a group the catalogue marks with "-", a group without a choice.
        auto *motor = new OptionGroup(kitchen);
        motor->set_optionGroup(QStringLiteral("Motor-"));
        motor->set_description(QStringLiteral("Solva"));
        kitchen->appendOptionGroup(motor);
        auto *chain = new OptionGroup(kitchen);
        chain->set_optionGroup(QStringLiteral("Chain"));
        kitchen->appendOptionGroup(chain);

        // This is the fifth group, index 4 on the object. Motor- and Chain are left out of the
        // document, so after reading it is index 2 of three.
        auto *extra = new OptionGroup(kitchen);
        extra->set_optionGroup(QStringLiteral("Extra"));
        extra->set_description(QStringLiteral("Pelmet"));
        extra->set_price(QStringLiteral("12.50"));
        extra->set_manualPrice(true);
        extra->set_multiple(3);
        extra->update_isAdded(true);
        extra->update_defaultItem(QStringLiteral("None"));
        extra->update_seq(4);
        // The entry without a value is dropped by the writer, on the object as well, which leaves
        // one entry in the map after the write.
        extra->set_optsCalcMap({{QStringLiteral("custDiscVal"), 1.5}, {QStringLiteral("cleared"), QVariant()}});
        kitchen->appendOptionGroup(extra);
        o.orderItemsModel()->append(kitchen);

        // A partner product, not in the local catalogue, without an item ID yet.
        auto *hall = new VelaOrderItem(&o);
        hall->set_room(QStringLiteral("Hall"));
        hall->set_bl_width(800);
        hall->set_bl_inches(false);
        hall->set_bl_inchesJob(false);
        // The folder of this product is __Duo. The plain name is enough for the writer to find the
        // partner product, and reading gives the prefixed name back.
        hall->set_bl_product(QStringLiteral("Duo"));
        hall->set_bl_exclude(true);
        hall->set_origwidth(QStringLiteral("790"));
        o.orderItemsModel()->append(hall);
    }

    static QJsonObject goldenStartDocument()
    {
        // What the writer finds before it starts. futureKey is unknown to the order; zeroVat is
        // true here but false in the order, so it must not stay true. The first payment equals the
        // stored deposit of 50.00 and so counts as the deposit's own: with the new deposit of 80
        // it becomes 80.00, while the later 20.00 is not touched.
        return QJsonObject{
            {QStringLiteral("futureKey"), QJsonObject{{QStringLiteral("nested"), QJsonArray{1, 2}}}},
            {QStringLiteral("busName"), QStringLiteral("Acme Blinds")},
            {QStringLiteral("date_created"), QStringLiteral("2024-05-13T14:00:00.000")},
            {QStringLiteral("bdaccCode"), QStringLiteral("ZZ9")},
            {QStringLiteral("zeroVat"), true},
            {QStringLiteral("deposit"), QStringLiteral("50.00")},
            {QStringLiteral("payments"),
             QJsonArray{QJsonObject{{QStringLiteral("a"), QStringLiteral("50.00")},
                                    {QStringLiteral("d"), QStringLiteral("2024-05-13T14:30:00.000")},
                                    {QStringLiteral("m"), QStringLiteral("cash")}},
                        QJsonObject{{QStringLiteral("a"), QStringLiteral("20.00")},
                                    {QStringLiteral("d"), QStringLiteral("2024-05-15T10:00:00.000")},
                                    {QStringLiteral("m"), QStringLiteral("debit card")}}}}};
    }

private slots:
    void initTestCase()
    {
        // Called twice: Utils::settings is used right after the first call, and the second runs
        // with the data path set, so that dataFolder and the others lie in the temporary folder.
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        Utils::setPromotedPrefix(QStringLiteral("[P]"));
        Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
        Clock::install(&m_clock);
        Utils::settings->setValue(QStringLiteral("vr_d"), 17.5);
        // Even with this off, write fills in the bracket's missing code, as the golden test
        // checks.
        Utils::settings->setValue(QStringLiteral("fixMissingCodes"), false);
        // An empty folder is all it takes for a product to count as known: Roller in the local
        // catalogue and Duo, with its __ prefix, in the partner's.
        QVERIFY(QDir().mkpath(Utils::dataFolder + QStringLiteral("/V3VelaData/Products/Roller")));
        QVERIFY(QDir().mkpath(Utils::dataFolder + QStringLiteral("/Vela Partners/Products/__Duo")));
    }

    // m_clock dies with the test object, so the global must stop pointing at it first.
    void cleanupTestCase() { Clock::install(nullptr); }

    // The whole document as written, checked by an independent JSON reader,
    // then read back and written again unchanged.
    void goldenDocument()
    {
        const QString golden = TestSupport::dataPath(QStringLiteral("orders/golden_order.json"));
        QJsonObject doc = goldenStartDocument();
        {
            // The block ends the first order before the second is made, so the two share nothing
            // but the JSON.
            OrderFixture f;
            fillGoldenOrder(f.order);
            // Has to be announced before the write that causes it; Qt Test also fails the test if
            // the warning does not come. Each blank followed by a plus accepts one or more blanks
            // between the printed parts.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Item # 1 add missing option code +BR-W +to +Wall")));
            f.order.write(doc);
            QByteArray report;
            QVERIFY2(sameJson(doc, golden, &report), report.constData());
            // The writer fills what it needs on the objects themselves.
            QCOMPARE(f.order.orderItemsModel()->at(1)->itemID, kNowMs + 1);
            QCOMPARE(f.order.orderItemsModel()->at(0)->optionGroups().at(1)->m_optionCode, QStringLiteral("BR-W"));
            QCOMPARE(f.order.orderItemsModel()->at(0)->optionGroups().at(4)->optsCalcMap().size(), 1);
        }

        OrderFixture back;
        const QJsonObject fromFile = readJsonFile(golden);
        back.order.read(fromFile);
        VelaOrder &o = back.order;
        QCOMPARE(o.orderID(), QStringLiteral("240513-ab-3"));
        QCOMPARE(o.busName(), QStringLiteral("Acme Blinds"));
        QCOMPARE(o.date(), local(2024, 5, 13, 14, 30));
        QCOMPARE(o.sentDate(), local(2024, 5, 14, 9, 15, 30, 250));
        QCOMPARE(o.appointment(), local(2024, 5, 20, 10, 0));
        QCOMPARE(o.fittingCost(), 25.0);
        QCOMPARE(o.partsPrice(), 240.5);
        QCOMPARE(o.balance(), 160.44);
        QCOMPARE(o.apmins(), 90);
        QCOMPARE(o.hideExtra(), 2);
        QVERIFY(o.exVat() && !o.zeroVat() && o.agreeChk() && o.confirmed() && !o.sendEmailToCustomer());
        QCOMPARE(o.staffID(), 7);
        QCOMPARE(o.bdaccnt(), QString()); // ZZ9 is not an account of this device
        QCOMPARE(o.properties().value(QStringLiteral("sortBy")).toString(), QStringLiteral("room"));
        QCOMPARE(o.orderItemsModel()->count(), 2);
        // The rooms come in the order in which the items name them, and the load makes the first
        // room and the first item current.
        QCOMPARE(o.roomsModel()->list(), (QVariantList{QStringLiteral("Kitchen"), QStringLiteral("Hall")}));
        QCOMPARE(o.currentRoom(), QStringLiteral("Kitchen"));
        QCOMPARE(o.currentItem(), o.orderItemsModel()->at(0));
        VelaOrderItem *kitchen = o.orderItemsModel()->at(0);
        QCOMPARE(kitchen->bl_multiple(), 2);
        QCOMPARE(kitchen->item_price(), 99.5);
        QCOMPARE(kitchen->itemID, 1715600000000LL);
        QCOMPARE(kitchen->m_warnings(), QStringList{QStringLiteral("Check drop")});
        QCOMPARE(kitchen->optionGroups().size(), 3);
        OptionGroup *extra = kitchen->optionGroups().at(2);
        // The test did not set isMulti; it follows from the stored count of 3.
        QVERIFY(extra->isMulti() && extra->isAdded() && extra->manualPrice());
        QCOMPARE(extra->multiple(), 3);
        QCOMPARE(extra->seq(), 0); // the catalogue gives the order again
        QCOMPARE(o.orderItemsModel()->at(1)->bl_product(), QStringLiteral("__Duo"));

        // Written again over the document it came from: nothing moves but
        // the sequence numbers, which only the catalogue sets.
        QJsonObject again = fromFile;
        o.write(again);
        QJsonObject expected = fromFile;
        QJsonArray items = expected.value("items").toArray();
        // Values taken from a JSON array or object are copies, so changing option alters neither
        // options nor expected. Each level is therefore put back into the one above it, from the
        // option up to the document.
        QJsonObject first = items.at(0).toObject();
        QJsonArray options = first.value("options").toArray();
        for (int i = 0; i < options.size(); ++i) {
            QJsonObject option = options.at(i).toObject();
            option.insert("seq", 0);
            options.replace(i, option);
        }
        first.insert("options", options);
        items.replace(0, first);
        expected.insert("items", items);
        const QString expectedPath = m_data.filePath(QStringLiteral("expected.json"));
        QVERIFY(TestSupport::writeFile(expectedPath, QJsonDocument(expected).toJson()));
        QByteArray report;
        QVERIFY2(sameJson(again, expectedPath, &report), report.constData());
    }

    // An item is ordered from the partner only when its product is a
    // partner product that the local catalogue does not have, whatever
    // catalogue is being browsed.
    void partnerOrder_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("expected");
        // Two things decide: whether the partner has the product under its __ name, and whether
        // the local catalogue lacks it. For Duo both hold, so true; Twin is in the local catalogue
        // as well, so false; Unknown is not with the partner, so false.
        QTest::newRow("local only") << "Roller" << false;
        QTest::newRow("partner only") << "Duo" << true;
        QTest::newRow("partner, prefixed") << "__Duo" << true;
        QTest::newRow("in both") << "Twin" << false;
        QTest::newRow("neither") << "Unknown" << false;
    }

    void partnerOrder()
    {
        QFETCH(QString, product);
        QFETCH(bool, expected);
        QVERIFY(QDir().mkpath(Utils::dataFolder + QStringLiteral("/V3VelaData/Products/Twin")));
        QVERIFY(QDir().mkpath(Utils::dataFolder + QStringLiteral("/Vela Partners/Products/__Twin")));
        // Duo also lies in the catalogue being browsed, which is not the local one. If that folder
        // decided, the Duo row would give false.
        QVERIFY(QDir().mkpath(Utils::dataFolder + QStringLiteral("/Supplier X/Products/Duo")));
        const QString browsed = Utils::catalogueFolder;
        // The write has to look in the local catalogue and then return to this folder. The value
        // is noted right after the write and the old one restored before the checks, since a
        // failing check leaves the function at once.
        Utils::catalogueFolder = Utils::dataFolder + QStringLiteral("/Supplier X");
        OrderFixture f;
        auto *item = new VelaOrderItem(&f.order);
        item->set_bl_product(product);
        f.order.orderItemsModel()->append(item);
        QJsonObject doc;
        f.order.write(doc);
        const QString afterWrite = Utils::catalogueFolder;
        Utils::catalogueFolder = browsed;
        // A missing key also reads as false, so the rows expecting false accept both a stored
        // false and no key.
        QCOMPARE(doc.value("items").toArray().at(0).toObject().value("partnerOrder").toBool(), expected);
        QCOMPARE(afterWrite, Utils::dataFolder + QStringLiteral("/Supplier X")); // switched back
    }

    void textForms_data()
    {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("expected"); // undefined: the key is left out

        const QJsonValue absent(QJsonValue::Undefined);
        // Fitting and discount keep the digits they have, so 25 has no decimals and 12.125 keeps
        // three. Deposit and balance are money with two decimals: 50 gives 50.00 and 0.005 rounds
        // up to 0.01.
        QTest::newRow("fitting whole") << QVariantMap{{"fittingCost", 25.0}} << "fitting" << QJsonValue("25");
        QTest::newRow("fitting fraction") << QVariantMap{{"fittingCost", 12.125}} << "fitting" << QJsonValue("12.125");
        QTest::newRow("discount") << QVariantMap{{"discount", 12.5}} << "discount" << QJsonValue("12.5");
        QTest::newRow("deposit money") << QVariantMap{{"deposit", 50.0}} << "deposit" << QJsonValue("50.00");
        QTest::newRow("balance money") << QVariantMap{{"balance", 0.005}} << "finalPrice" << QJsonValue("0.01");
        // The pay type depends on the deposit: with a deposit of 0 it is left out though it is
        // set, and the card already in the document goes as well.
        QTest::newRow("paytype without deposit") << QVariantMap{{"deposit", 0.0}, {"paytype", "cash"}} << "paytype" << absent;
        QTest::newRow("paytype with deposit") << QVariantMap{{"deposit", 10.0}, {"paytype", " cash "}} << "paytype" << QJsonValue("cash");
        QTest::newRow("exVat false") << QVariantMap{{"exVat", false}} << "exVat" << absent;
        QTest::newRow("exVat true") << QVariantMap{{"exVat", true}} << "exVat" << QJsonValue(true);
        QTest::newRow("zeroVat true") << QVariantMap{{"zeroVat", true}} << "zeroVat" << QJsonValue(true);
        // Without an appointment, apmins and apType are left out even when they are set.
        QTest::newRow("no appointment: apmins") << QVariantMap{{"apmins", 45}} << "apmins" << absent;
        QTest::newRow("no appointment: apType") << QVariantMap{{"apType", "Survey"}} << "apType" << absent;
        QTest::newRow("appointment with ms") << QVariantMap{{"appointment", local(2024, 1, 2, 8, 5, 0, 7)}} << "apmnt"
                                             << QJsonValue("2024-01-02T08:05:00.007");
        // The two forms differ: apmnt has a T and keeps milliseconds, while date has a blank and
        // cuts them off, so half a second does not round up to 14:30:01.
        QTest::newRow("date drops ms") << QVariantMap{{"date", local(2023, 4, 5, 14, 30, 0, 500)}} << "date"
                                       << QJsonValue("2023-04-05 14:30:00");
        QTest::newRow("no date") << QVariantMap{} << "date" << absent;
        QTest::newRow("empty text") << QVariantMap{{"custName", ""}} << "custName" << absent;
        // An empty order ID is still written, unlike an empty custName, whose key is removed.
        QTest::newRow("empty order ID written") << QVariantMap{} << "orderID" << QJsonValue("");
        QTest::newRow("no props") << QVariantMap{} << "props" << absent;
        QTest::newRow("vat rate") << QVariantMap{} << "vatRate" << QJsonValue("17.50");
        QTest::newRow("version") << QVariantMap{} << "v" << QJsonValue(40104);
        QTest::newRow("no items") << QVariantMap{} << "items" << absent;
    }

    void textForms()
    {
        QFETCH(QVariantMap, properties);
        QFETCH(QString, key);
        QFETCH(QJsonValue, expected);

        OrderFixture f;
        // setProperty returns false for a name the class does not declare, so a misspelt row fails
        // here instead of passing for the wrong reason.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            QVERIFY2(f.order.setProperty(it.key().toUtf8().constData(), it.value()), qPrintable(it.key()));
        // Stale values of an earlier write must go when the field is empty.
        QJsonObject doc{{QStringLiteral("paytype"), "card"}, {QStringLiteral("exVat"), true},
                        {QStringLiteral("apmins"), 30},       {QStringLiteral("apType"), "Fitting"},
                        {QStringLiteral("date"), "2020-01-01 10:00:00"}, {QStringLiteral("props"), QJsonObject{{"a", 1}}},
                        {QStringLiteral("custName"), "Old"},  {QStringLiteral("items"), QJsonArray{QJsonObject{}}},
                        {QStringLiteral("vatRate"), "20.00"}};
        f.order.write(doc);
        // A key that is not there reads as undefined, which equals the absent value of the data
        // rows.
        QCOMPARE(doc.value(key), expected);
    }

    void vatRateFollowsTheSetting()
    {
        // The rate is taken from the settings at each write and not remembered: the same order and
        // document give 5.00 and then 17.50.
        OrderFixture f;
        QJsonObject doc;
        Utils::settings->setValue(QStringLiteral("vr_d"), 5);
        f.order.write(doc);
        QCOMPARE(doc.value("vatRate").toString(), QStringLiteral("5.00"));
        // Also puts back the value that the other tests expect.
        Utils::settings->setValue(QStringLiteral("vr_d"), 17.5);
        f.order.write(doc);
        QCOMPARE(doc.value("vatRate").toString(), QStringLiteral("17.50"));
    }

    void readDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("space") << "2023-04-05 14:30:00" << local(2023, 4, 5, 14, 30);
        QTest::newRow("T") << "2023-04-05T14:30:00" << local(2023, 4, 5, 14, 30);
        QTest::newRow("T with ms") << "2023-04-05T14:30:00.123" << local(2023, 4, 5, 14, 30, 0, 123);
        QTest::newRow("space with ms") << "2023-04-05 14:30:00.123" << local(2023, 4, 5, 14, 30, 0, 123);
        // Text that is no date gives an invalid time, equal to a default QDateTime, and not some
        // stand-by date.
        QTest::newRow("not a date") << "soon" << QDateTime();
    }

    void readDates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        OrderFixture f;
        // The writer uses different forms for these keys, but each has to be read in all of them,
        // so one text goes to all three.
        f.order.read(QJsonObject{{"date", text}, {"sentDate", text}, {"apmnt", text}});
        QCOMPARE(f.order.date(), expected);
        QCOMPARE(f.order.sentDate(), expected);
        QCOMPARE(f.order.appointment(), expected);
    }

    // Documents from older versions and other tools.
    void readFixes()
    {
        OrderFixture f;
        const QJsonObject doc = readJsonFile(TestSupport::dataPath(QStringLiteral("orders/legacy_order.json")));
        f.order.read(doc);
        VelaOrder &o = f.order;
        QCOMPARE(o.orderID(), QStringLiteral("1041"));          // a number
        QCOMPARE(o.deposit(), 20.0);                            // a number
        QCOMPARE(o.fittingCost(), 0.0);                         // not a number
        QCOMPARE(o.apmins(), 0);                                // absent: not the cleared 30
        QCOMPARE(o.orderItemsModel()->count(), 3);

        // Item 0 carries both options and extras. Only the options are loaded, and the extras stay
        // in the document, as the last check shows.
        VelaOrderItem *both = o.orderItemsModel()->at(0);
        QCOMPARE(both->optionGroups().size(), 1);               // "options" wins
        QCOMPARE(both->optionGroups().at(0)->description(), QStringLiteral("New choice"));
        QCOMPARE(both->optionGroups().at(0)->price(), QStringLiteral("7.50")); // a number
        QCOMPARE(both->optionGroups().at(0)->multiple(), 1);
        QVERIFY(!both->optionGroups().at(0)->isMulti());
        QCOMPARE(both->origwidth(), QStringLiteral("1000"));
        QCOMPARE(both->itemID, 1715600000123LL);                // a number
        QCOMPARE(both->item_price(), 45.5);                     // a number
        QCOMPARE(both->bl_multiple(), 1);                       // "mult" 0

        VelaOrderItem *legacy = o.orderItemsModel()->at(1);
        QCOMPARE(legacy->optionGroups().size(), 2);             // slots 0 and 2
        // The two filled slots close up in the list, so the group from slot 2 is found at index 1.
        QCOMPARE(legacy->optionGroups().at(1)->price(), QStringLiteral("3.00"));
        QCOMPARE(legacy->optionGroups().at(1)->optionGroup(), QStringLiteral("Fixings"));

        VelaOrderItem *plain = o.orderItemsModel()->at(2);
        QCOMPARE(plain->optionGroups().size(), 1);
        QCOMPARE(plain->optionGroups().at(0)->multiple(), 3);
        QVERIFY(plain->optionGroups().at(0)->isMulti());
        QCOMPARE(plain->calcMap().value("tradePrice").toInt(), 10);

        // Cleared maps do not come back from the old keys.
        plain->set_calcMap(QVariantMap());
        // The write goes over a copy of the same old document, so the old keys are there to be
        // removed.
        QJsonObject written = doc;
        o.write(written);
        const QJsonObject item = written.value("items").toArray().at(2).toObject();
        QVERIFY(!item.contains("calc"));
        QVERIFY(!item.contains("data"));
        QVERIFY(item.value("keepMe").toBool());                  // unknown item key
        QCOMPARE(written.value("someNewerKey").toString(), QStringLiteral("kept"));
        QCOMPARE(written.value("items").toArray().at(0).toObject().value("extras").toArray().size(), 1);
    }

    // Text fields are written trimmed, so they are read so: the catalogue is
    // asked for the names the file will hold, and items of one room are
    // grouped together from the first load on.
    void textFieldsReadTrimmed()
    {
        OrderFixture f;
        // The blanks differ in kind and place: spaces, a tab, a line end and a vertical tab,
        // before or after the text.
        const QJsonObject doc{{"items", QJsonArray{QJsonObject{{"room", " Lounge "},
                                                               {"product", " Roller\u000b"},
                                                               {"supplier", "\tAcme "},
                                                               {"range", " Alpha"},
                                                               {"color", "White\n"}},
                                                   QJsonObject{{"room", "Lounge"}}}}};
        f.order.read(doc);
        const VelaOrderItem *item = f.order.orderItemsModel()->at(0);
        QCOMPARE(QStringList({item->bl_product(), item->bl_supplier(), item->bl_range(), item->bl_color()}),
                 QStringList({"Roller", "Acme", "Alpha", "White"}));
        QCOMPARE(item->room(), QStringLiteral("Lounge"));
        // Both items lie in Lounge and the count starts at 1, so the second has 2. With the blanks
        // kept, it would be the first in a room of its own.
        QCOMPARE(f.order.orderItemsModel()->at(1)->indexInRoom(), 2);
    }

    void optionMultiple_data()
    {
        QTest::addColumn<QJsonValue>("mult");
        QTest::addColumn<int>("multiple");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 1;
        QTest::newRow("one") << QJsonValue(1) << 1;
        QTest::newRow("three") << QJsonValue(3) << 3;
        QTest::newRow("three as text") << QJsonValue("3") << 3;
        // A count below 1 or too large for an int falls back to 1; 1e12 is not cut down to the
        // largest int.
        QTest::newRow("negative") << QJsonValue(-4) << 1;
        QTest::newRow("beyond any count") << QJsonValue(1e12) << 1;
    }
    void optionMultiple()
    {
        QFETCH(QJsonValue, mult);
        QFETCH(int, multiple);
        QJsonObject doc{{"group", "Fixings"}, {"description", "Brackets"}};
        // An undefined value stands for no key at all, so nothing is inserted for it.
        if (!mult.isUndefined())
            doc.insert("mult", mult);
        OptionGroup g;
        g.read(doc);
        QCOMPARE(g.multiple(), multiple);
        QCOMPARE(g.isMulti(), multiple > 1);
    }

    void emptyItemsKeepTheRooms()
    {
        OrderFixture f;
        // On a new order, an empty list of items ends with no room and no current room.
        f.order.read(QJsonObject{{"items", QJsonArray()}});
        QCOMPARE(f.order.roomsModel()->count(), 0);
        QCOMPARE(f.order.currentRoom(), QString());
    }

    // Values read go through the setters, so open screens follow a load.
    void readNotifies()
    {
        OrderFixture f;
        // Connected before the read, so each spy sees all of it. The order is new and already at
        // its defaults, so clearing it sends nothing here and a changed value gives exactly one
        // signal.
        QSignalSpy perItem(&f.order, &VelaOrder::perItemPriceChanged);
        QSignalSpy hide(&f.order, &VelaOrder::hideExtraChanged);
        QSignalSpy props(&f.order, &VelaOrder::propertiesChanged);
        QSignalSpy balance(&f.order, &VelaOrder::balanceChanged);
        f.order.read(QJsonObject{{"itmPrc", true}, {"hideExtra", 1}, {"props", QJsonObject{{"pif", true}}},
                                 {"finalPrice", "0.00"}});
        QCOMPARE(perItem.count(), 1);
        QCOMPARE(hide.count(), 1);
        QCOMPARE(props.count(), 1);
        QCOMPARE(balance.count(), 0); // 0 after clear, 0 read
    }

    void supplierAccounts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The columns are the code in the document, the account name found for it, the account set
        // after reading and the code written. The last two rows both choose no account: after
        // Bravo Ltd this is a change and empties the code, while Q7 had no account to begin with,
        // so nothing changed and its code is kept.
        QTest::newRow("known code") << "A2" << "Bravo Ltd" << "Bravo Ltd" << "A2";
        QTest::newRow("account changed") << "A2" << "Bravo Ltd" << "Alpha Ltd" << "A1";
        QTest::newRow("account removed") << "A2" << "Bravo Ltd" << "" << "";
        QTest::newRow("unknown code kept") << "Q7" << "" << "" << "Q7";
    }

    void supplierAccounts()
    {
        QFETCH(QString, code);
        QFETCH(QString, account);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // The account is looked up from the code during the read, so both files have to be there
        // before it.
        QVERIFY(TestSupport::writeFile(Utils::cfgFolder + "/edi.cfg", "[edi]\n"));
        QVERIFY(TestSupport::writeFile(Utils::cfgFolder + "/bdaccounts.csv", "code,name\r\nA1,Alpha Ltd\r\nA2,Bravo Ltd\r\n"));
        OrderFixture f;
        QJsonObject doc{{"bdaccCode", code}};
        f.order.read(doc);
        QCOMPARE(f.order.bdaccnt(), account);
        f.order.set_bdaccnt(chosen);
        f.order.write(doc);
        QCOMPARE(doc.value("bdaccCode").toString(), written);
        QFile::remove(Utils::cfgFolder + "/edi.cfg");
    }

    // The deposit's own payment follows the deposit of this write; a part
    // payment taken first is left as it is.
    void depositPayment_data()
    {
        QTest::addColumn<QString>("storedDeposit");
        QTest::addColumn<QString>("firstPayment");
        QTest::addColumn<double>("deposit");
        QTest::addColumn<QString>("expected");
        // The first payment follows the deposit only when it equals the deposit stored in the
        // document. Stored 50.00 and paid 50.00 match, so a deposit of 80 makes it 80.00; 30.00
        // against 50.00 does not match and stays; and with the deposit set to 0, the 50.00 already
        // paid stays too.
        QTest::newRow("deposit raised") << "50.00" << "50.00" << 80.0 << "80.00";
        QTest::newRow("deposit lowered") << "50.00" << "50.00" << 30.0 << "30.00";
        QTest::newRow("part payment first") << "50.00" << "30.00" << 60.0 << "30.00";
        QTest::newRow("deposit removed") << "50.00" << "50.00" << 0.0 << "50.00";
    }

    void depositPayment()
    {
        QFETCH(QString, storedDeposit);
        QFETCH(QString, firstPayment);
        QFETCH(double, deposit);
        QFETCH(QString, expected);
        OrderFixture f;
        // The document is not read first: the old deposit comes from the document being written
        // over, the new one from the order.
        f.order.set_deposit(deposit);
        QJsonObject doc{{"deposit", storedDeposit},
                        {"payments", QJsonArray{QJsonObject{{"a", firstPayment}, {"d", "2024-01-01T10:00:00.000"}},
                                                QJsonObject{{"a", "5.00"}, {"d", "2024-02-01T10:00:00.000"}}}}};
        f.order.write(doc);
        const QJsonArray payments = doc.value("payments").toArray();
        QCOMPARE(payments.at(0).toObject().value("a").toString(), expected);
        QCOMPARE(payments.at(1).toObject().value("a").toString(), QStringLiteral("5.00"));
        // The next write with the same deposit changes nothing.
        f.order.write(doc);
        // In the first row the stored deposit and the payment are now both 80.00, so they match
        // again and give the same 80.00.
        QCOMPARE(doc.value("payments").toArray().at(0).toObject().value("a").toString(), expected);
    }
};

VELA_TEST_MAIN(TestOrderJson)
#include "tst_orderjson.moc"
