/*
 * Checks that Utils::readEncData() opens data made by SimpleCrypt only when the settings hold the
 * matching key. Each test sets or removes "scramblerKey_s" itself before the call, so none depends
 * on another, and the expected debug messages are part of the result: a test fails if one does not
 * appear.
 */
#include "testsupport.h"
#include "appsettings.h"
#include "simplecrypt.h"
#include "utils.h"

// Stored security data is deciphered with the scrambler key of the settings;
// the program itself holds no key.
class TestUtilsCrypt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Utils::init();
    }

    void noKeyConfigured()
    {
        Utils::settings->remove(QStringLiteral("scramblerKey_s"));
        SimpleCrypt c(Q_UINT64_C(0x0c2ad4a4acb9f023));
        c.setIntegrityCheck(SimpleCrypt::IntegrityHash);
        const QByteArray env = c.encryptToByteArray("secret");
        // Starts with old content to show that a failed call empties the output and does not leave
        // it for the caller to use.
        QByteArray out = "stale";
        QTest::ignoreMessage(QtDebugMsg, "Security file decrypt failure: 1");
        QVERIFY(!Utils::readEncData(env, out));
        QVERIFY(out.isEmpty());
    }

    // The key text is read as hex, with or without "0x" and in either case; both rows give the
    // same number.
    void keyFromSettings_data()
    {
        QTest::addColumn<QString>("keyText");
        QTest::newRow("hex") << "0c2ad4a4acb9f023";
        QTest::newRow("0x prefix, upper case") << "0x0C2AD4A4ACB9F023";
    }
    void keyFromSettings()
    {
        QFETCH(QString, keyText);
        Utils::settings->setValue(QStringLiteral("scramblerKey_s"), keyText);
        SimpleCrypt c(Q_UINT64_C(0x0c2ad4a4acb9f023));
        c.setIntegrityCheck(SimpleCrypt::IntegrityHash);
        const QByteArray plain("keyId=AK\nsecret=xyz");
        QByteArray out;
        QVERIFY(Utils::readEncData(c.encryptToByteArray(plain), out));
        QCOMPARE(out, plain);
    }

    void wrongKeyOrDamage()
    {
        Utils::settings->setValue(QStringLiteral("scramblerKey_s"), QStringLiteral("0c2ad4a4acb9f023"));
        SimpleCrypt other(Q_UINT64_C(0x1111222233334444));
        other.setIntegrityCheck(SimpleCrypt::IntegrityHash);
        QByteArray out;
        // The data is well formed but made with another key, so the failure differs from that of
        // damaged data below.
        QTest::ignoreMessage(QtDebugMsg, "Security file decrypt failure: 3");
        QVERIFY(!Utils::readEncData(other.encryptToByteArray("secret"), out));

        QTest::ignoreMessage(QtDebugMsg, "Security file decrypt failure: 2");
        QVERIFY(!Utils::readEncData(QByteArray("\x02\x04garbage"), out));

        // Text that is no hex number counts as no key at all: the same failure 1 as with the
        // setting removed.
        Utils::settings->setValue(QStringLiteral("scramblerKey_s"), QStringLiteral("not hex"));
        QTest::ignoreMessage(QtDebugMsg, "Security file decrypt failure: 1");
        QVERIFY(!Utils::readEncData(other.encryptToByteArray("secret"), out));
    }
};

VELA_TEST_MAIN(TestUtilsCrypt)
#include "tst_utils_crypt.moc"
