#include "testsupport.h"

#include "../src/tst_accountsync_support.h"

#include "appsettings.h"
#include "dcloudcomms.h"
#include "utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

// The product-database upload against the S3-compatible store on loopback.

using namespace AccountPeer;

namespace {

QString dbPath()
{
    return Utils::dataFolder + QStringLiteral("/db/products.db3");
}

QString dbKey()
{
    return account + QStringLiteral("/db/anna.db3");
}

bool dbmod()
{
    return Utils::settings->boolValue(QStringLiteral("dbmod"), false);
}

} // namespace

class TestDCloudComms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void upload();
    void nothingToSend();
    void missingFile();
    void emptyFile();
    void refusedUpload();
    void redirectedUpload();
    void noCredentials();
    void syncSelectionDoesNothing();
    void qmlType();

private:
    QTemporaryDir m_storeDir;
    LoopbackPeer m_peer;
    QScopedPointer<Store> m_store;
};

void TestDCloudComms::initTestCase()
{
    Utils::init();
    QVERIFY(m_storeDir.isValid());
    QVERIFY(startStore(m_peer, m_storeDir.path()));
    m_peer.useAsProxy();
    m_store.reset(new Store);
}

void TestDCloudComms::cleanupTestCase()
{
    m_store.reset();
    m_peer.stop();
    LoopbackPeer::clearProxy();
}

void TestDCloudComms::init()
{
    configure();
    Utils::settings->remove(QStringLiteral("allweddi"));
    m_store->remove(accountBucket, dbKey());
}

void TestDCloudComms::upload()
{
    QVERIFY(TestSupport::writeFile(dbPath(), "SQLite format 3 with products"));
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    DCloudComms sync;
    QVERIFY(sync.hasConnection());
    m_peer.clearRequests();
    sync.syncDB();
    QCOMPARE(dbmod(), false);
    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].value("method").toString(), QStringLiteral("PUT"));
    QCOMPARE(requests[0].value("headers").toObject().value("x-amz-tagging").toString(), QStringLiteral("365day"));
    QVERIFY(!requests[0].value("headers").toObject().contains("x-amz-acl"));
    QCOMPARE(m_store->get(accountBucket, dbKey()), QByteArray("SQLite format 3 with products"));
    QVERIFY(sync.lastError().isEmpty());
    QVERIFY(sync.syncResult().isEmpty());
}

void TestDCloudComms::nothingToSend()
{
    QVERIFY(TestSupport::writeFile(dbPath(), "SQLite format 3"));
    Utils::settings->setValue(QStringLiteral("dbmod"), false);
    DCloudComms sync;
    m_peer.clearRequests();
    sync.syncDB();
    QVERIFY(m_peer.requests().isEmpty());
    int code = 0;
    m_store->get(accountBucket, dbKey(), &code);
    QCOMPARE(code, int(QNetworkReply::ContentNotFoundError));
}

void TestDCloudComms::missingFile()
{
    QFile::remove(dbPath());
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    DCloudComms sync;
    m_peer.clearRequests();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to read file: ")));
    QTest::ignoreMessage(QtCriticalMsg, "Failed to upload products db");
    sync.syncDB();
    QCOMPARE(dbmod(), true);
    QVERIFY(m_peer.requests().isEmpty());
}

void TestDCloudComms::emptyFile()
{
    QVERIFY(TestSupport::writeFile(dbPath(), QByteArray()));
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    DCloudComms sync;
    m_peer.clearRequests();
    sync.syncDB();
    QCOMPARE(dbmod(), false);
    QVERIFY(!QFileInfo::exists(dbPath()));
    QVERIFY(m_peer.requests().isEmpty());
}

void TestDCloudComms::refusedUpload()
{
    QVERIFY(TestSupport::writeFile(dbPath(), "SQLite format 3 with products"));
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    // Credentials of the same enciphered form that the store does not know.
    Utils::settings->setValue(QStringLiteral("allweddi"), encipher("AKIDUNKNOWN0001,wrong/secret,mail"));
    DCloudComms sync;
    QVERIFY(sync.hasConnection());
    QTest::ignoreMessage(QtCriticalMsg, "Failed to upload products db");
    QTest::ignoreMessage(QtCriticalMsg, "replyError ContentAccessDenied");
    sync.syncDB();
    QCOMPARE(dbmod(), true);
    QCOMPARE(sync.lastError(),
             QStringLiteral("Access denied. Check that your device time is correct. It must be within 2 mins of actual "
                            "time, and account is correct"));
    int code = 0;
    m_store->get(accountBucket, dbKey(), &code);
    QCOMPARE(code, int(QNetworkReply::ContentNotFoundError));
}

// A store in front of the bucket that sends the upload elsewhere (a bucket
// of another region) has stored nothing: the edits are sent again later.
void TestDCloudComms::redirectedUpload()
{
    QVERIFY(TestSupport::writeFile(dbPath(), "SQLite format 3 with products"));
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    QTemporaryDir scriptDir;
    const QString script = scriptDir.filePath(QStringLiteral("script.json"));
    const QJsonObject answer{
        {QStringLiteral("status"), 307},
        {QStringLiteral("headers"),
         QJsonObject{{QStringLiteral("Location"), QStringLiteral("http://vela-acct-test.s3.eu-west-2.vela.test/")}}},
        {QStringLiteral("body"), QStringLiteral("<Error><Code>TemporaryRedirect</Code></Error>")}};
    LoopbackPeer redirecting;
    QVERIFY(redirecting.startScripted(script, QJsonArray{answer}));
    redirecting.useAsProxy();
    const auto backToStore = qScopeGuard([this] { m_peer.useAsProxy(); });
    DCloudComms sync;
    QTest::ignoreMessage(QtCriticalMsg, "Failed to upload products db");
    sync.syncDB();
    QCOMPARE(dbmod(), true);
    QCOMPARE(sync.lastError(), QStringLiteral("Unexpected answer from the cloud (status 307)"));
    QCOMPARE(redirecting.requests().size(), 1);
}

void TestDCloudComms::noCredentials()
{
    QVERIFY(TestSupport::writeFile(dbPath(), "SQLite format 3"));
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    Utils::settings->remove(QStringLiteral("scramblerKey_s"));
    DCloudComms sync;
    QVERIFY(!sync.hasConnection());
    m_peer.clearRequests();
    QTest::ignoreMessage(QtCriticalMsg, "Failed to upload products db");
    sync.syncDB();
    QCOMPARE(dbmod(), true);
    QVERIFY(m_peer.requests().isEmpty());
}

void TestDCloudComms::syncSelectionDoesNothing()
{
    QVERIFY(TestSupport::writeFile(dbPath(), "SQLite format 3"));
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    DCloudComms sync;
    QSignalSpy spy(&sync, &DCloudComms::syncResultChanged);
    m_peer.clearRequests();
    for (int selection : {0, 1, 7, -1})
        sync.sync(selection);
    QVERIFY(m_peer.requests().isEmpty());
    QCOMPARE(dbmod(), true);
    QCOMPARE(spy.count(), 0);
}

void TestDCloudComms::qmlType()
{
    qmlRegisterType<DCloudComms>("velanet.drive", 1, 0, "DCloudComms");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport velanet.drive 1.0\nDCloudComms { property string r: syncResult }",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(qobject_cast<DCloudComms *>(object.data()));
    QCOMPARE(object->property("r").toString(), QString());
}

VELA_TEST_MAIN(TestDCloudComms)
#include "tst_dcloudcomms.moc"
