/*
 * Runs the payment functions on small JSON orders and checks what they leave behind. Most tests
 * are tables: a row holds an order as text, json() parses it, the function changes the object in
 * place, and payments() reads the array back for comparison with the expected text. A fixed clock
 * is installed for the whole run, so results that depend on the present date do not change from
 * day to day. The payment types come from the shared settings, which that test sets up for itself.
 */
#include "appsettings.h"
#include "clock.h"
#include "payments.h"
#include "testsupport.h"
#include "utils.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// A fixture with a typing error stops the program here. Going on with the empty object it would
// give could let a test pass without testing anything.
QJsonObject json(const char *text)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(text), &e);
    if (d.isNull())
        qFatal("bad fixture: %s (%s)", text, qPrintable(e.errorString()));
    return d.object();
}
// An order without the key gives an empty array, so an expected "[]" covers both a missing list
// and an empty one.
QJsonArray payments(const QJsonObject &doc)
{
    return doc.value("payments").toArray();
}
} // namespace

class TestPayments : public QObject
{
    Q_OBJECT

    FixedClock m_clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};

private slots:
    void initTestCase()
    {
        Utils::init();
        // Installs a pointer to a member, so cleanupTestCase has to take it out before this object
        // is destroyed.
        Clock::install(&m_clock);
    }
    void cleanupTestCase() { Clock::install(nullptr); }

    // Documents in, payments out: the cases a first load of an old order meets.
    void initPayments_data()
    {
        // An empty message means that the payments and the order's value agree or that there was
        // nothing to compare.
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("expectedPayments");
        QTest::addColumn<QString>("message");
        QTest::newRow("deposit becomes a payment")
            << QByteArray(R"({"deposit":"50.00","paytype":"cash","date":"2026-03-02 10:00:00"})")
            << QByteArray(R"([{"a":"50.00","m":"cash","d":"2026-03-02T10:00:00.000"}])") << "";
        // finalPrice is what remains after the deposit, not the whole value, so a paid order gets
        // two payments: 50 and then 150, together 200.
        QTest::newRow("deposit and paid in full")
            << QByteArray(R"({"deposit":"50.00","finalPrice":"150.00","props":{"pif":true,"pif_pt":"online"}})")
            << QByteArray(R"([{"a":"50.00"},{"a":"150.00","m":"online"}])") << "";
        // The deposit is a number here and text in the payment, yet 50 and "50.00" count as the
        // same amount. It is not added again; only the balance of 150 is.
        QTest::newRow("balance paid after the deposit")
            << QByteArray(R"({"deposit":50,"finalPrice":"150.00","props":{"pif":true,"pif_pt":"cheque"},"payments":[{"a":"50.00"}]})")
            << QByteArray(R"([{"a":"50.00"},{"a":"150.00","m":"cheque"}])") << "";
        QTest::newRow("paid in full, nothing left after the deposit")
            << QByteArray(R"({"deposit":"50.00","finalPrice":"0.00","props":{"pif":true},"payments":[{"a":"50.00"}]})")
            << QByteArray(R"([{"a":"50.00"}])") << "";
        // 0.004 would round to 0.00, so no payment is added for it.
        QTest::newRow("paid in full, a balance below a half penny")
            << QByteArray(R"({"deposit":"50.00","finalPrice":"0.004","props":{"pif":true,"pif_pt":"cash"}})")
            << QByteArray(R"([{"a":"50.00"}])") << "";
        // The order is worth 50 + 150 = 200, but the payments come to 100 + 80 = 180. The
        // difference is only reported; both payments stay as they were, and none is added to close
        // the gap.
        QTest::newRow("discrepancy")
            << QByteArray(R"({"orderID":"Q7","deposit":"50.00","finalPrice":"150.00","props":{"pif":true},"payments":[{"a":"100.00"},{"a":"80.00"}]})")
            << QByteArray(R"([{"a":"100.00"},{"a":"80.00"}])")
            << "Paid in full order Q7 discrepency.\nThe order value is different to the Vela Track value\n"
               "Vela Mobile value = 200\nVela Track value = 180\nCheck in payments for correct values";
        QTest::newRow("nothing paid") << QByteArray(R"({"deposit":"0.00"})") << QByteArray("[]") << "";
        // The deposit of 60 matches the second payment and not the first. Neither is changed, and
        // no third payment is added.
        QTest::newRow("part payment first is kept")
            << QByteArray(R"({"deposit":"60.00","payments":[{"a":"25.00","d":"2026-01-01T09:00:00.000"},{"a":"60.00","d":"2026-02-01T09:00:00.000"}]})")
            << QByteArray(R"([{"a":"25.00","d":"2026-01-01T09:00:00.000"},{"a":"60.00","d":"2026-02-01T09:00:00.000"}])") << "";
    }
    void initPayments()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, expectedPayments);
        QFETCH(QString, message);
        QJsonObject doc = json(in.constData());
        QCOMPARE(Payments::initPayments(doc), message);
        QCOMPARE(payments(doc), QJsonDocument::fromJson(expectedPayments).array());
    }

    void initPaymentsDates_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // empty: key absent
        QTest::newRow("quote date") << QByteArray(R"({"date":"2026-03-02 10:00:00","items":[]})") << "date_quote" << "2026-03-02 10:00:00";
        QTest::newRow("confirmed date") << QByteArray(R"({"date":"2026-03-02 10:00:00","confirm":true,"items":[]})") << "date_conf" << "2026-03-02 10:00:00";
        // The quote date is given only to an order that has an item list, even an empty one as in
        // the first row.
        QTest::newRow("no items no quote date") << QByteArray(R"({"date":"2026-03-02 10:00:00"})") << "date_quote" << "";
        // The first six digits are read as year, month and day: 240513 becomes 13 May 2024, which
        // wins over the later "date".
        QTest::newRow("created from a daily ID") << QByteArray(R"({"date":"2026-03-02 10:00:00","orderID":"240513-ab-2"})") << "date_created" << "2024-05-13T00:00:00.000";
        QTest::newRow("created from the date") << QByteArray(R"({"date":"2026-03-02 10:00:00","orderID":"Q1041"})") << "date_created" << "2026-03-02 10:00:00";
        // An ID that begins like the daily form but gives no creation date
        // before now takes "date" like any other ID.
        QTest::newRow("future daily ID") << QByteArray(R"({"date":"2026-03-02 10:00:00","orderID":"300101-ab-2"})") << "date_created" << "2026-03-02 10:00:00";
        // Order numbers that merely start with digits like a date must not be read as one.
        QTest::newRow("own number starting with 2") << QByteArray(R"({"date":"2026-03-02 10:00:00","orderID":"2001"})") << "date_created" << "2026-03-02 10:00:00";
        QTest::newRow("own number starting with 3") << QByteArray(R"({"date":"2026-03-02 10:00:00","orderID":"30000"})") << "date_created" << "2026-03-02 10:00:00";
        QTest::newRow("own number of 12 digits") << QByteArray(R"({"date":"2026-03-02 10:00:00","orderID":"202400001234"})") << "date_created" << "2026-03-02 10:00:00";
        QTest::newRow("created kept") << QByteArray(R"({"date":"2026-03-02 10:00:00","date_created":"x"})") << "date_created" << "x";
    }
    void initPaymentsDates()
    {
        QFETCH(QByteArray, in);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QJsonObject doc = json(in.constData());
        Payments::initPayments(doc);
        // An empty expected value asks for the key to be absent altogether, not present with an
        // empty text.
        QCOMPARE(doc.contains(key), !value.isEmpty());
        if (!value.isEmpty())
            QCOMPARE(doc.value(key).toString(), value);
    }

    void minusInfinityDiscountReadsAsZero()
    {
        QJsonObject doc = json(R"({"discount":"-inf"})");
        Payments::initPayments(doc);
        // The text "-inf" is replaced by the number 0; a text "0" would fail this comparison.
        QCOMPARE(doc.value("discount"), QJsonValue(0));
    }

    void applyDeposit_data()
    {
        // "previous" is the deposit before the change. The earliest payment takes the new deposit
        // only if its amount equals the previous one.
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QByteArray>("expectedPayments");
        // The April payment is the earliest although it comes second, and its 50 equals the
        // previous deposit, so it becomes 75. The payment of 10 stays.
        QTest::newRow("earliest follows the deposit")
            << QByteArray(R"({"deposit":"75.00","payments":[{"a":"10.00","d":"2026-05-01T00:00:00.000"},{"a":"50.00","d":"2026-04-01T00:00:00.000"}]})")
            << 50.0 << QByteArray(R"([{"a":"10.00","d":"2026-05-01T00:00:00.000"},{"a":"75.00","d":"2026-04-01T00:00:00.000"}])");
        QTest::newRow("equal dates: the first")
            << QByteArray(R"({"deposit":"30.00","payments":[{"a":"20.00","d":"2026-04-01T00:00:00.000"},{"a":"20.00","d":"2026-04-01T00:00:00.000"}]})")
            << 20.0 << QByteArray(R"([{"a":"30.00","d":"2026-04-01T00:00:00.000"},{"a":"20.00","d":"2026-04-01T00:00:00.000"}])");
        // Dates may be written with a space and with or without milliseconds; they still have to
        // be compared as dates.
        QTest::newRow("dates with a space")
            << QByteArray(R"({"deposit":"75.00","payments":[{"a":"10.00","d":"2026-05-01 00:00:00"},{"a":"50.00","d":"2026-04-01 00:00:00.000"}]})")
            << 50.0 << QByteArray(R"([{"a":"10.00","d":"2026-05-01 00:00:00"},{"a":"75.00","d":"2026-04-01 00:00:00.000"}])");
        // 99 is not the previous deposit of 20, so this is money really received and stays.
        QTest::newRow("a part payment is never overwritten")
            << QByteArray(R"({"deposit":"30.00","payments":[{"a":"99.00","d":"2026-04-01T00:00:00.000"}]})")
            << 20.0 << QByteArray(R"([{"a":"99.00","d":"2026-04-01T00:00:00.000"}])");
        QTest::newRow("deposit removed leaves the payment")
            << QByteArray(R"({"deposit":"0.00","payments":[{"a":"20.00"}]})") << 20.0 << QByteArray(R"([{"a":"20.00"}])");
        QTest::newRow("no payments") << QByteArray(R"({"deposit":"30.00"})") << 0.0 << QByteArray("[]");
    }
    void applyDeposit()
    {
        QFETCH(QByteArray, in);
        QFETCH(double, previous);
        QFETCH(QByteArray, expectedPayments);
        QJsonObject doc = json(in.constData());
        Payments::applyDeposit(doc, previous);
        QCOMPARE(payments(doc), QJsonDocument::fromJson(expectedPayments).array());
    }

    void setPayment()
    {
        QJsonObject doc;
        const QDateTime when(QDate(2026, 2, 3), QTime(4, 5));
        // An amount below half a penny is not an error: the message is empty, and not even an
        // empty list is created.
        QCOMPARE(Payments::setPayment(doc, "0.004", "cash", nullptr, "", -1), QString());
        QVERIFY(!doc.contains("payments"));
        // Index -1 appends. The spaces around the method are dropped before it is stored.
        QCOMPARE(Payments::setPayment(doc, "20.00", " cash ", &when, "", -1), QString());
        QCOMPARE(Payments::setPayment(doc, "30.00", "", nullptr, "second", -1), QString());
        // With two payments stored, index 5 is refused with a message, and the final list shows no
        // trace of it.
        QCOMPARE(Payments::setPayment(doc, "1.00", "x", nullptr, "", 5), QStringLiteral("setPayment: invalid index"));
        // Replaces the first payment. No date is passed, so the one stored before stays, while
        // amount and method change.
        QCOMPARE(Payments::setPayment(doc, "25.00", "cheque", nullptr, "", 0), QString());
        const QJsonArray expected = QJsonDocument::fromJson(
            R"([{"a":"25.00","m":"cheque","d":"2026-02-03T04:05:00.000"},{"a":"30.00","n":"second"}])").array();
        QCOMPARE(payments(doc), expected);
        QCOMPARE(Payments::totalPayments(doc), 55.0);
        // Amounts may be numbers as well as text. One that cannot be read, or is missing, counts
        // as zero and does not spoil the sum.
        QCOMPARE(Payments::totalPayments(json(R"({"payments":[{"a":12.5},{"a":"x"},{}]})")), 12.5);
    }

    void paymentTypes()
    {
        Utils::settings->remove("payments_sl");
        QCOMPARE(Payments::paymentTypes().size(), 7);
        QCOMPARE(Payments::paymentTypes().first(), QStringLiteral("cash"));
        // A list with a single entry is not accepted as a choice, and the seven built-in types are
        // used instead.
        Utils::settings->setValue("payments_sl", "only one");
        QCOMPARE(Payments::paymentTypes().size(), 7);
        Utils::settings->setValue("payments_sl", "card, voucher");
        QCOMPARE(Payments::paymentTypes(), (QStringList{"card", "voucher"}));
    }
};

VELA_TEST_MAIN(TestPayments)
#include "tst_payments.moc"
