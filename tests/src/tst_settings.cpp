#include "appsettings.h"
#include "settings.h"
#include "testsupport.h"
#include "utils.h"

// The typed accessors of the shared settings: what they give without a
// store and for the texts the store hands back, and the few rules that
// live beside them.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_store.clear();
        Utils::settings = &m_store;
    }

    void cleanup() { Utils::settings = nullptr; }

    // Objects made before Utils::init (in tests, or a worker) read the
    // defaults, and a write then goes nowhere instead of crashing.
    void defaultsWithoutAStore()
    {
        Utils::settings = nullptr;
        QCOMPARE(Settings::vatPercent(), 20.0);
        QCOMPARE(Settings::allowAdd(), true);
        QCOMPARE(Settings::currency(), QStringLiteral("&pound;"));
        QCOMPARE(Settings::version(), QStringLiteral("0.0.0"));
        QCOMPARE(Settings::catalogues(), QStringList());
        QCOMPARE(Settings::commaText(QStringLiteral("rms_sl")), QString());
        QVERIFY(!Settings::contains(Settings::vatPercentKey()));
        Settings::set_vatPercent(15);
        Settings::requestVerboseLogNextStart();
        QCOMPARE(Settings::vatPercent(), 20.0);
    }

    // One key, two defaults: the range checks keep 300 mm of a turned
    // fabric, the worksheet's fabric length adds nothing.
    void fabricAllowanceDefaults()
    {
        QCOMPARE(Settings::fabricAllowance(), 300.0);
        QCOMPARE(Settings::fabricLengthAllowance(), 0.0);
        m_store.setValue(Settings::fabricAllowanceKey(), QStringLiteral("150"));
        QCOMPARE(Settings::fabricAllowance(), 150.0);
        QCOMPARE(Settings::fabricLengthAllowance(), 150.0);
    }

    void storedTexts_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: key absent
        QTest::addColumn<double>("vat");
        QTest::newRow("absent") << QVariant() << 20.0;
        QTest::newRow("text") << QVariant(QStringLiteral("17.5")) << 17.5;
        QTest::newRow("blanks round it") << QVariant(QStringLiteral(" 5 ")) << 5.0;
        QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << 20.0;
        QTest::newRow("zero") << QVariant(0) << 0.0;
    }
    void storedTexts()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, vat);
        if (stored.isValid())
            m_store.setValue(Settings::vatPercentKey(), stored);
        QCOMPARE(Settings::vatPercent(), vat);
    }

    void nameValue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QVariant() << "vela-accounts";
        QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << "vela-accounts";
        QTest::newRow("trimmed") << QVariant(QStringLiteral(" test-bucket ")) << "test-bucket";
    }
    void nameValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        if (stored.isValid())
            m_store.setValue(QStringLiteral("accountBucket_s"), stored);
        QCOMPARE(Settings::nameValue(QStringLiteral("accountBucket_s"), QStringLiteral("vela-accounts")), expected);
    }

    // A list typed as one text comes back whole, also when the store made
    // a list of it.
    void commaText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QVariant(QStringLiteral("Lounge, Hall")) << "Lounge, Hall";
        QTest::newRow("list") << QVariant(QStringList{"Lounge", " Hall"}) << "Lounge, Hall";
        QTest::newRow("absent") << QVariant() << "";
    }
    void commaText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        if (stored.isValid())
            m_store.setValue(QStringLiteral("rms_sl"), stored);
        QCOMPARE(Settings::commaText(QStringLiteral("rms_sl")), expected);
    }

    void replyTo_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("expected");
        QTest::newRow("device first") << "me@shop.test" << "office@shop.test" << "me@shop.test";
        QTest::newRow("account else") << "" << "office@shop.test" << "office@shop.test";
        QTest::newRow("none") << "" << "" << "";
    }
    void replyTo()
    {
        QFETCH(QString, device);
        QFETCH(QString, account);
        QFETCH(QString, expected);
        Settings::set_deviceReplyTo(device);
        Settings::set_accountReplyTo(account);
        QCOMPARE(Settings::replyTo(), expected);
    }

    // Verbose logging switched on for good stays on; otherwise the next
    // start only.
    void verboseLogNextStart_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QVariant() << 1;
        QTest::newRow("next start already") << QVariant(1) << 1;
        QTest::newRow("on for good") << QVariant(2) << 2;
        QTest::newRow("on for good, as text") << QVariant(QStringLiteral("5")) << 5;
    }
    void verboseLogNextStart()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        if (stored.isValid())
            m_store.setValue(Settings::verboseLogRestartKey(), stored);
        Settings::requestVerboseLogNextStart();
        QCOMPARE(Settings::verboseLogRestart(), expected);
    }

private:
    AppSettings m_store;
};

VELA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
