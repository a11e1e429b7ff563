/*
 * Drives CloudComms::canSendToEDI and uploadTo3rdParty from tables of configurations and checks
 * four things per row: the return value, the message, what the FTP peer stored and what the order
 * holds afterwards. The server, its temporary directory and the clock last for the whole run,
 * while init() rebuilds the order, its models and the CloudComms object before each row. A row
 * writes edi.cfg as a working set-up plus a few changes, so it states just its difference from the
 * good case. The peer's port goes into that configuration, so the server must be started before
 * writeEdiCfg() is called.
 */
#include "testsupport.h"

#include "supplierpeers.h"
#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>

#include <memory>

// The gate of the supplier export: what the account's edi.cfg and the
// order's type decide, the texts a screen gets, what a successful export
// records in the order, and that the supplier's password never shows,
// against a real FTP server on loopback.

using namespace SupplierPeers;

namespace {

// Contains characters that have a meaning of their own in a URL, so its plain and percent-encoded
// forms differ and gate() has to search the log for both.
const QString ediPassword = QStringLiteral("Gate:pass/77@x");
const QString readerPassword = QStringLiteral("reader-gate-55");
// Marker value in a row's changes: writeEdiCfg() drops the key altogether, which is a different
// case from a key with an empty value.
const QString removeKey = QStringLiteral("<remove>");

QString ediCfgPath()
{
    return Utils::cfgFolder + QStringLiteral("/edi.cfg");
}

// Gives a password the form edi.cfg keeps it in: UTF-8 bytes, enciphered, then Base64, so that the
// result fits on one line of the file.
QString cipherOf(const QString &password)
{
    return QString::fromLatin1(AccountPeer::encipher(password.toUtf8()).toBase64());
}

} // namespace

// Holds the fixture shared by the two tables and the single unreadable-file test. Members are
// declared in the order they depend on each other: CloudComms points to the order, so it is
// declared after it and destroyed before it.
class TestCloudCommsEdi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Time stands still, so the sent date an export records can be compared for equality instead
    // of within a tolerance.
    FixedClock m_clock{QDateTime(QDate(2026, 3, 6), QTime(11, 12, 13))};
    LoopbackPeer m_ftp;
    // Parent handed to VelaOrder::createModels(). It is replaced together with the order in
    // init(), so models do not pile up from row to row.
    std::unique_ptr<QObject> m_modelParent;
    std::unique_ptr<VelaOrder> m_order;
    std::unique_ptr<CloudComms> m_comms;

    QString ftpHome() const { return m_dir.filePath(QStringLiteral("ftp/edi")); }

    // edi.cfg of a working Blindata set-up with some keys changed or removed.
    void writeEdiCfg(const QVariantMap &changes)
    {
        // The good case that rows start from. The address carries the port the loopback server was
        // given, and the password must be one the server was started with, or the plain "order"
        // row could not log in.
        QMap<QString, QString> keys{
            {"ediEnabled", "true"},
            {"ediRemote", "Blindata Trade"},
            {"ediAddress", QStringLiteral("127.0.0.1:%1").arg(m_ftp.port())},
            {"ediScheme", "ftp"},
            {"ediUserName", "edi"},
            {"ediUserPass", cipherOf(ediPassword)},
            {"ediAccntCode", "ACME01"},
            {"ediAccntName", "Blinds Ltd"},
        };
        // Changes are applied over the defaults: an existing key is overwritten, a new one such as
        // other/sendQuote is added, and one set to the marker is taken out.
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
            if (it.value().toString() == removeKey)
                keys.remove(it.key());
            else
                keys.insert(it.key(), it.value().toString());
        }
        QByteArray general("[General]\n");
        QByteArray other("[other]\n");
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            // The part before the slash picks the section and is cut from the written key:
            // "other/sendQuote" becomes sendQuote= under [other], while "ediEnabled" has no slash,
            // stays whole and goes under [General].
            const QByteArray line = it.key().section(QLatin1Char('/'), -1).toUtf8() + '=' + it.value().toUtf8() + '\n';
            (it.key().startsWith(QLatin1String("other/")) ? other : general) += line;
        }
        QVERIFY(TestSupport::writeFile(ediCfgPath(), general + other));
    }

    // Writes the order to a file called Q1041 and returns its path. That name comes back in the
    // expected upload name EDI-Q1041.xml and in the read-failure message, so renaming it means
    // changing those too.
    QString orderFile(const QByteArray &content = QByteArray())
    {
        const QString path = m_dir.filePath(QStringLiteral("post/Q1041"));
        // The test is for null, not for empty: the default argument selects the sample order,
        // whereas an empty but non-null array would be written as an empty file.
        TestSupport::writeFile(path, content.isNull() ? TestSupport::readFile(TestSupport::dataPath(QStringLiteral("edi/order.json")))
                                                      : content);
        return path;
    }

private slots:
    void initTestCase()
    {
        Utils::init();
        Clock::install(&m_clock);
        QVERIFY(m_dir.isValid());
        // Two accounts that differ in their rights string. "edi" can store files; "reader" can log
        // in but has no right to store, which the "store refused" row depends on.
        QVERIFY(startFtp(m_ftp, {{QStringLiteral("edi"), ediPassword, ftpHome(), QStringLiteral("elradfmw")},
                                 {QStringLiteral("reader"), readerPassword, m_dir.filePath(QStringLiteral("ftp/reader")),
                                  QStringLiteral("elr")}}));
        // The key is stored as hexadecimal text. It has to be the key AccountPeer::encipher()
        // works with, or the passwords from cipherOf() would not decipher and the rows that expect
        // a login would report a missing password.
        Utils::settings->setValue(QStringLiteral("scramblerKey_s"), QString::number(AccountPeer::scramblerKey, 16));
    }

    // Releases the objects from the user to the used: CloudComms, then the order it points to,
    // then the parent of the models. The clock is uninstalled because m_clock is a member and ends
    // with this object.
    void cleanupTestCase()
    {
        m_comms.reset();
        m_order.reset();
        m_modelParent.reset();
        QFile::remove(ediCfgPath());
        Clock::install(nullptr);
    }

    // Qt Test calls this before each data row, so a row cannot see the configuration, setting,
    // uploaded file or server events of the one before.
    void init()
    {
        QFile::remove(ediCfgPath());
        Utils::settings->remove(QStringLiteral("ediEnabled"));
        QDir(ftpHome()).removeRecursively();
        QDir().mkpath(ftpHome());
        // gate() compares the upload with the copy in this folder; a copy left by an earlier row
        // would make that comparison meaningless.
        QDir(Utils::dataFolder + QStringLiteral("/tmp")).removeRecursively();
        m_ftp.clearRequests();
        // CloudComms goes first because it holds a plain pointer to the order that is about to be
        // deleted.
        m_comms.reset();
        m_order.reset();
        m_modelParent = std::make_unique<QObject>();
        m_order = std::make_unique<VelaOrder>();
        m_order->createModels(nullptr, m_modelParent.get());
        m_comms = std::make_unique<CloudComms>(m_order.get());
    }

    // What a screen is told before it posts an order of that type.
    void canSendToEdiTexts_data()
    {
        // An empty text means the screen may go on. Rows without a change use the default edi.cfg,
        // which has no [other] keys, so quotes and receipts are off unless a row turns them on.
        QTest::addColumn<bool>("withCfg");
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("sentBefore");
        QTest::addColumn<QString>("text");

        const QVariantMap none;
        QTest::newRow("no edi.cfg") << false << none << "conf" << false << "No EDI configured";
        QTest::newRow("order") << true << none << "conf" << false << "";
        QTest::newRow("quote not sent") << true << none << "quot" << false << "Not sending quotes to EDI";
        QTest::newRow("quote sent") << true << QVariantMap{{"other/sendQuote", "true"}} << "quot" << false << "";
        QTest::newRow("receipt not sent") << true << none << "rcpt" << false << "Not sending receipts to EDI";
        QTest::newRow("receipt sent") << true << QVariantMap{{"other/sendReceipt", "true"}} << "rcpt" << false << "";
        // Differs from the row above just in the earlier sent date: a receipt goes out once, and
        // the text says why the second is held back.
        QTest::newRow("receipt already sent") << true << QVariantMap{{"other/sendReceipt", "true"}} << "rcpt" << true
                                              << "Receipt already sent to EDI";
        // With the switch off, a quote gets no text although sendQuote is missing too, so the
        // switch outranks the rule for the order type.
        QTest::newRow("switched off") << true << QVariantMap{{"ediEnabled", "false"}} << "quot" << false << "";
    }

    void canSendToEdiTexts()
    {
        QFETCH(bool, withCfg);
        QFETCH(QVariantMap, changes);
        QFETCH(QString, type);
        QFETCH(bool, sentBefore);
        QFETCH(QString, text);
        if (withCfg)
            writeEdiCfg(changes);
        if (sentBefore)
            m_order->set_sentDate(QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
        QCOMPARE(m_comms->canSendToEDI(type), text);
        // The answer has to come from the configuration and the order alone; a login here would
        // mean that asking already contacts the supplier.
        QVERIFY(events(m_ftp, QStringLiteral("login")).isEmpty());
    }

    // The gate: whether an order goes to the supplier, what posting is told
    // and what the order records. A failure stops the posting; an order
    // that need not go lets it go on with nothing recorded.
    void gate_data()
    {
        // result is the return value, message the text expected on failure, and exported whether a
        // file reached the server. true with exported false is the case of an order that need not
        // go.
        QTest::addColumn<bool>("withCfg");
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("sentBefore");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("exported");

        const QVariantMap none;
        QTest::newRow("no edi.cfg") << false << none << "conf" << false << true << "" << false;
        QTest::newRow("switched off") << true << QVariantMap{{"ediEnabled", "false"}} << "conf" << false << true << ""
                                      << false;
        QTest::newRow("order") << true << none << "conf" << false << true << "" << true;
        QTest::newRow("quote not sent") << true << none << "quot" << false << true << "" << false;
        // Written as "yes" here and as "true" for the receipt, so both spellings must turn a
        // switch on.
        QTest::newRow("quote sent") << true << QVariantMap{{"other/sendQuote", "yes"}} << "quot" << false << true << ""
                                    << true;
        QTest::newRow("receipt not sent") << true << none << "rcpt" << false << true << "" << false;
        QTest::newRow("receipt sent") << true << QVariantMap{{"other/sendReceipt", "true"}} << "rcpt" << false << true
                                      << "" << true;
        // Read together with the next row: with a sent date already set, a receipt is skipped and
        // keeps its old date, while a "conf" order is uploaded again and gets the new one.
        QTest::newRow("receipt of an order already sent") << true << QVariantMap{{"other/sendReceipt", "true"}} << "rcpt"
                                                          << true << true << "" << false;
        QTest::newRow("an order already sent goes again") << true << none << "conf" << true << true << "" << true;
        // A missing address or a different remote system counts as nothing to do and lets posting
        // go on. A missing user or password, below, counts as a broken set-up and stops it.
        QTest::newRow("no address") << true << QVariantMap{{"ediAddress", removeKey}} << "conf" << false << true << ""
                                    << false;
        QTest::newRow("another order system") << true << QVariantMap{{"ediRemote", "OtherSystem"}} << "conf" << false
                                              << true << "" << false;
        // The text is compared exactly, blanks included. Every missing value adds its name with a
        // blank on either side, hence two blanks after the colon and one at the end.
        QTest::newRow("no user") << true << QVariantMap{{"ediUserName", removeKey}} << "conf" << false << false
                                 << "missing EDI values:  Username " << false;
        // This value does not come from cipherOf(). Failing to decipher must end in the same text
        // as an absent password, before the server is contacted.
        QTest::newRow("password that does not decipher")
            << true << QVariantMap{{"ediUserPass", QStringLiteral("bm90IGEgY2lwaGVy")}} << "conf" << false << false
            << "missing EDI values:  Password " << false;
        // With three values gone, the names appear in the fixed order Username, Password, Account.
        QTest::newRow("nothing to log in with")
            << true << QVariantMap{{"ediUserName", removeKey}, {"ediUserPass", removeKey}, {"ediAccntCode", removeKey}} << "conf"
            << false << false << "missing EDI values:  Username  Password  Account " << false;
        QTest::newRow("store refused")
            << true << QVariantMap{{"ediUserName", "reader"}, {"ediUserPass", cipherOf(readerPassword)}} << "conf" << false
            << false << "Uploading file failed:\nNot enough privileges." << false;
        // Enciphered properly, so it passes the check for missing values and it is the server that
        // refuses it. The expected text names the host without its port.
        QTest::newRow("login refused") << true << QVariantMap{{"ediUserPass", cipherOf(QStringLiteral("wrong-gate-pass"))}}
                                       << "conf" << false << false
                                       << "Logging in to 127.0.0.1 failed: authentication required" << false;
    }

    void gate()
    {
        QFETCH(bool, withCfg);
        QFETCH(QVariantMap, changes);
        QFETCH(QString, type);
        QFETCH(bool, sentBefore);
        QFETCH(bool, result);
        QFETCH(QString, message);
        QFETCH(bool, exported);
        if (withCfg)
            writeEdiCfg(changes);
        // Starts from a value that makes the outcomes at the end distinguishable: still present if
        // there is no edi.cfg, removed if the file switches EDI off, and true otherwise.
        Utils::settings->setValue(QStringLiteral("ediEnabled"), false);
        // Earlier than the fixed clock's 6 March 2026, so a date that was kept and one that was
        // renewed cannot be confused.
        const QDateTime earlier(QDate(2026, 2, 1), QTime(9, 0));
        if (sentBefore)
            m_order->set_sentDate(earlier);
        // A recognisable old value, so the checks below can tell an untouched field from one that
        // was cleared or rewritten.
        m_order->setSupplierRcpt(QStringLiteral("earlier supplier"));

        const QString file = orderFile();
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        LogCapture log;
        QCOMPARE(m_comms->uploadTo3rdParty(file, type), result);

        QStringList texts;
        for (const QList<QVariant> &r : qAsConst(results))
            texts << r.at(0).toString();
        if (result) {
            // Success is silent: no asyncResult is emitted, and the message column is not looked
            // at for these rows.
            QCOMPARE(texts, QStringList());
        } else {
            QCOMPARE(m_comms->lastMessage(), message);
            QCOMPARE(texts, QStringList{message});
        }

        const QList<QJsonObject> stored = events(m_ftp, QStringLiteral("stored"));
        QCOMPARE(!stored.isEmpty(), exported);
        if (exported) {
            // Exactly one store event, so an export that uploaded the file twice would fail here.
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().value(QLatin1String("path")).toString(), QStringLiteral("EDI-Q1041.xml"));
            // What arrived must equal, byte for byte, the file that was generated under the data
            // folder.
            QCOMPARE(TestSupport::readFile(ftpHome() + QStringLiteral("/EDI-Q1041.xml")),
                     TestSupport::readFile(Utils::dataFolder + QStringLiteral("/tmp/EDI-Q1041.xml")));
            QCOMPARE(m_order->supplierRcpt(), QStringLiteral("Blindata Trade"));
            QCOMPARE(m_order->sentDate(), m_clock.currentDateTime());
        } else {
            // A refused export leaves no supplier receipt; one never tried
            // leaves the order as it was.
            const bool tried = !result && !message.startsWith(QLatin1String("missing EDI values"));
            // For example, "login refused" fails with a text that does not start with "missing EDI
            // values", so the field must now be empty; "no user" does start with it and keeps
            // "earlier supplier", as do the rows that return true without exporting.
            QCOMPARE(m_order->supplierRcpt(), tried ? QString() : QStringLiteral("earlier supplier"));
            QCOMPARE(m_order->sentDate(), sentBefore ? earlier : QDateTime());
        }

        // The setting follows edi.cfg's switch once an order was looked at.
        const bool enabledLeft = Utils::settings->contains(QStringLiteral("ediEnabled"));
        // Rows that do not mention ediEnabled yield an empty string here and take the last branch,
        // since the default file switches EDI on. That includes rows whose export fails.
        if (!withCfg)
            QVERIFY(enabledLeft);
        else if (changes.value(QStringLiteral("ediEnabled")).toString() == QLatin1String("false"))
            QVERIFY(!enabledLeft);
        else
            QCOMPARE(Utils::settings->value(QStringLiteral("ediEnabled")).toBool(), true);

        // The third value repeats the wrong password of the "login refused" row and must be
        // changed along with it.
        for (const QString &secret : {ediPassword, readerPassword, QStringLiteral("wrong-gate-pass")}) {
            QVERIFY2(!log.all().contains(secret), qPrintable(log.all()));
            // A log line may hold a password as part of a URL: "Gate:pass/77@x" would then read
            // Gate%3Apass%2F77%40x and slip past the plain search.
            QVERIFY2(!log.all().contains(QString::fromLatin1(QUrl::toPercentEncoding(secret))), qPrintable(log.all()));
            QVERIFY(!texts.join(QLatin1Char('\n')).contains(secret));
            QVERIFY(!m_comms->lastMessage().contains(secret));
        }
    }

    // An order file that cannot be read is a failed export, never a
    // supplier receipt.
    void unreadableOrderFails()
    {
        writeEdiCfg(QVariantMap());
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        // The configuration is complete and the content is not valid JSON, so the order file is
        // the one thing that can fail.
        QVERIFY(!m_comms->uploadTo3rdParty(orderFile("{ not json"), QStringLiteral("conf")));
        // The text carries the file's name without its folder.
        QCOMPARE(m_comms->lastMessage(), QStringLiteral("The order file could not be read: Q1041"));
        QCOMPARE(results.size(), 1);
        QCOMPARE(m_order->supplierRcpt(), QString());
        QVERIFY(!m_order->sentDate().isValid());
        // The order is read before the server is contacted, so an unreadable one causes no login.
        QVERIFY(events(m_ftp, QStringLiteral("login")).isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so moc's output has to be included after it for
// the meta-object code to be compiled.
VELA_TEST_GUI_MAIN(TestCloudCommsEdi)
#include "tst_cloudcomms_edi.moc"
