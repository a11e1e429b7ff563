/*
 * Runs the sign-in and the user-list refresh of CloudComms over loopback and checks what they
 * leave behind: the message, the settings, the product database file and the requests the peer
 * saw. The peer answering is whichever one was last made the proxy: the store by default, or the
 * scripted server once startScript has switched to it. The store is filled once for the whole run,
 * while init restores the configuration and the proxy before each test and each data row.
 * Utils::settings is shared by all tests, so each one writes the values it depends on before it
 * acts.
 */
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "cloudcomms.h"
#include "utils.h"

#include <QJsonArray>
#include <QSignalSpy>

// The user's sign-in against the S3-compatible store on loopback, with user
// records enciphered here with a test scrambler key; the user list against a
// scripted loopback server (tests/peers/rawhttp.py), because the store
// checks a bucket listing's signature against "/bucket" where the real
// service signs "/bucket/".

using namespace AccountPeer;

namespace {

// Makes registerUser callable from the tests, so its return value and lastMessage can be checked
// directly instead of through the asyncResult signal.
class SignInComms : public CloudComms
{
public:
    using CloudComms::registerUser;
};

// One reply for the scripted server. A JSON string holds characters, not bytes, so fromLatin1
// turns bytes above 0x7f into the characters of the same code, where reading them as UTF-8 could
// alter an enciphered record.
QJsonObject answer(int status, const QByteArray &body = QByteArray())
{
    return QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("body"), QString::fromLatin1(body)}};
}

// Builds a complete one-page bucket listing; IsTruncated is false, so no further page is
// announced. Keys go in unescaped, so a key with an ampersand or an angle bracket would break the
// XML. An empty list still gives a valid document, just without Contents entries.
QString listing(const QStringList &keys)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                                 "<Name>vela-acct-test</Name><IsTruncated>false</IsTruncated>");
    for (const QString &key : keys)
        xml += QStringLiteral("<Contents><Key>%1</Key><Size>40</Size></Contents>").arg(key);
    return xml + QStringLiteral("</ListBucketResult>");
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void signIn_data();
    void signIn();
    void signInWithNewIdFetchesProductDb();
    void signInJobReportsItsText();

    void userList();
    void userListSkipsKeysThatNameNoUser_data();
    void userListSkipsKeysThatNameNoUser();
    void userListFailureKeepsLists_data();
    void userListFailureKeepsLists();

private:
    bool startScript(const QJsonArray &responses);

    // Declared before m_store because members are destroyed in reverse order: the folder is
    // removed only after the peer that works in it is gone.
    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    LoopbackPeer m_script;
    QTemporaryDir m_scriptDir;
    QScopedPointer<Store> m_setup;
};

void TestSignIn::initTestCase()
{
    Utils::init();
    QVERIFY(m_storeDir.isValid());
    QVERIFY(startStore(m_store, m_storeDir.path()));
    m_store.useAsProxy();
    m_setup.reset(new Store);
    // One record for each outcome in signIn_data: anna has surplus fields that must be ignored,
    // xavier has no number in front, one has no name field, and other is enciphered with a
    // different key.
    QVERIFY(m_setup->put(accountBucket, account + QStringLiteral("/uids/anna"), userRecord("7:Anna Smith:extra:fields")));
    QVERIFY(m_setup->put(accountBucket, account + QStringLiteral("/uids/xavier"), userRecord("x:Xavier")));
    QVERIFY(m_setup->put(accountBucket, account + QStringLiteral("/uids/one"), userRecord("12")));
    QVERIFY(m_setup->put(accountBucket, account + QStringLiteral("/uids/other"), userRecord("3:Other", 0x1111)));
}

void TestSignIn::cleanupTestCase()
{
    // The client goes first, while its store still runs. The proxy setting is cleared last so that
    // nothing later is sent to a stopped peer.
    m_setup.reset();
    m_script.stop();
    m_store.stop();
    LoopbackPeer::clearProxy();
}

void TestSignIn::init()
{
    configure();
    // The user-list tests leave the proxy pointing at the script server, which they have stopped
    // by then, so it must be set back before each test.
    m_store.useAsProxy();
}

// The script hands out its responses in order, one for each request, so callers list them in the
// order the code asks. On failure the proxy stays as it was. The caller stops the script; the next
// init switches back to the store.
bool TestSignIn::startScript(const QJsonArray &responses)
{
    if (!m_script.startScripted(m_scriptDir.filePath(QStringLiteral("script.json")), responses))
        return false;
    m_script.useAsProxy();
    return true;
}

// The userName column shows how far a sign-in got. "Previous Name" means it was refused before
// anything changed, an empty name means the old one was dropped and the attempt then failed, and a
// new name means success. AcctError is raised just for the missing entries, not for a bad record
// or an unknown ID.
void TestSignIn::signIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("userName"); // after the sign-in
    QTest::addColumn<bool>("acctError"); // after the sign-in, which starts with it false

    const QString good = QStringLiteral("Anna Smith");
    const QString missing = QStringLiteral("You must enter values for your Vela Account email and your User ID");
    QTest::newRow("empty ID") << account << "" << false << missing << "Previous Name" << true;
    QTest::newRow("empty account") << "" << "anna" << false << missing << "Previous Name" << true;
    QTest::newRow("unknown ID") << account << "nobody" << false
                                << "Unknown user ID. Check that your user ID has been configured using Vela Setup on a "
                                   "PC or Mac"
                                << "" << false;
    QTest::newRow("first field not a number") << account << "xavier" << false << "Invalid uid file in cloud" << ""
                                              << false;
    QTest::newRow("one field") << account << "one" << false << "Invalid uid file in cloud" << "" << false;
    QTest::newRow("other key") << account << "other" << false << "Security file decrypt failure: 3" << "" << false;
    QTest::newRow("good record") << account << "anna" << true << "Successfully signed in as Anna Smith" << good << false;
    // The record is stored under "anna", so this row passes only if the ID is put in lower case
    // before the key is built.
    QTest::newRow("ID in capitals") << account << "ANNA" << true << "Successfully signed in as Anna Smith" << good
                                    << false;
}

void TestSignIn::signIn()
{
    QFETCH(QString, email);
    QFETCH(QString, userId);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QString, userName);
    QFETCH(bool, acctError);

    Utils::settings->setValue(QStringLiteral("regem_s"), email);
    Utils::settings->setValue(QStringLiteral("userID_s"), userId);
    Utils::settings->setValue(QStringLiteral("userName_s"), QStringLiteral("Previous Name"));
    Utils::settings->setValue(QStringLiteral("AcctError"), false);
    SignInComms comms;
    // Cleared after comms is made, so that requests from its construction are not counted as part
    // of the sign-in.
    m_store.clearRequests();

    QCOMPARE(comms.registerUser(), ok);
    QCOMPARE(comms.lastMessage(), message);
    QCOMPARE(Utils::settings->stringValue(QStringLiteral("userName_s")), userName);
    QCOMPARE(Utils::settings->boolValue(QStringLiteral("AcctError")), acctError);

    const QList<QJsonObject> requests = m_store.requests();
    // With an entry missing, the refusal must come before any network traffic.
    if (email.isEmpty() || userId.isEmpty()) {
        QVERIFY(requests.isEmpty());
    } else {
        // The two counts together pin the request: one GET below /uids/ in total, and that one for
        // this very user.
        QCOMPARE(countRequests(requests, "GET", "/uids/"), 1);
        QCOMPARE(countRequests(requests, "GET", account + QStringLiteral("/uids/") + userId.toLower()), 1);
    }
}

void TestSignIn::signInWithNewIdFetchesProductDb()
{
    QVERIFY(m_setup->put(accountBucket, account + QStringLiteral("/db/anna.db3"), "SQLite format 3 products"));
    const QString db = Utils::dataFolder + QStringLiteral("/db/products.db3");
    QFile::remove(db);
    // Set to true beforehand, so that finding it false afterwards proves the download reset it.
    Utils::settings->setValue(QStringLiteral("dbmod"), true);

    SignInComms comms;
    QSignalSpy spy(&comms, &CloudComms::asyncResult);
    comms.asyncRegisterUser(true);
    // Counted without waiting: asyncRegisterUser has to emit asyncResult before it returns, or
    // this fails.
    QCOMPARE(spy.count(), 1);
    QVERIFY(spy.at(0).at(0).toString().contains(QStringLiteral("uccess")));
    QCOMPARE(TestSupport::readFile(db), QByteArray("SQLite format 3 products"));
    QCOMPARE(Utils::settings->boolValue(QStringLiteral("dbmod")), false);

    // Posting and transfers sign in again later in the same run: products
    // added on this device since then are not overwritten.
    QVERIFY(TestSupport::writeFile(db, "products added here"));
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    QVERIFY(comms.registerUser());
    QCOMPARE(TestSupport::readFile(db), QByteArray("products added here"));
    QCOMPARE(Utils::settings->boolValue(QStringLiteral("dbmod")), true);

    // The same user again, ID unchanged: the database is not fetched.
    QFile::remove(db);
    // The file was just removed, so its absence afterwards shows that nothing was downloaded. The
    // job still reports, which brings the count to 2.
    comms.asyncRegisterUser(false);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!QFileInfo::exists(db));
}

// A failed sign-in must reach the listener as well, with the reason as the first argument of
// asyncResult.
void TestSignIn::signInJobReportsItsText()
{
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("nobody"));
    SignInComms comms;
    QSignalSpy spy(&comms, &CloudComms::asyncResult);
    comms.asyncRegisterUser(false);
    QCOMPARE(spy.count(), 1);
    QVERIFY(spy.at(0).at(0).toString().startsWith(QStringLiteral("Unknown user ID.")));
}

void TestSignIn::userList()
{
    const QString prefix = account + QStringLiteral("/uids/");
    CloudComms comms;
    // The listing comes first, then one record for each key in listing order. Xavier's record has
    // no number and gone answers 404; both must be left out without ending the run, so carl is
    // still read.
    QVERIFY(startScript({answer(200, listing({prefix + "anna", prefix + "bob", prefix + "xavier", prefix + "gone",
                                               prefix + "carl"})
                                            .toUtf8()),
                         answer(200, userRecord("1:Anna Smith")), answer(200, userRecord("2:Bob Jones:x")),
                         answer(200, userRecord("x:Xavier")), answer(404, "<Error><Code>NoSuchKey</Code></Error>"),
                         answer(200, userRecord("3:Carl"))}));
    // Old entries that must vanish: a refresh replaces both lists and does not append to them.
    Utils::settings->setList(QStringLiteral("users"), QStringList{QStringLiteral("Stale")});
    Utils::settings->setList(QStringLiteral("uidList"), QStringList{QStringLiteral("stale")});

    m_script.clearRequests();
    comms.refreshUserList();
    const QList<QJsonObject> requests = m_script.requests();
    m_script.stop();

    QCOMPARE(Utils::settings->getList(QStringLiteral("users")).toStringList(),
             (QStringList{QStringLiteral("Anna Smith"), QStringLiteral("Bob Jones"), QStringLiteral("Carl")}));
    QCOMPARE(Utils::settings->getList(QStringLiteral("uidList")).toStringList(),
             (QStringList{QStringLiteral("anna"), QStringLiteral("bob"), QStringLiteral("carl")}));

    // One listing plus five records. This also guards the index 5 used below, since a failed
    // QCOMPARE leaves the function.
    QCOMPARE(requests.size(), 6);
    const QString listLine = requests[0].value("requestline").toString();
    // In the query the slashes of the prefix are percent-encoded too; in the object path below
    // they stay and only the at sign is encoded.
    QVERIFY2(listLine.contains(QStringLiteral("prefix=jo%40example.com%2Fuids%2F")), qPrintable(listLine));
    QVERIFY(requests[5].value("requestline").toString().contains(QStringLiteral("/jo%40example.com/uids/carl?")));
}

// Each of these ids must be refused on the key alone, before its record is requested.
void TestSignIn::userListSkipsKeysThatNameNoUser_data()
{
    QTest::addColumn<QString>("id");

    QTest::newRow("parent folder") << "..";
    QTest::newRow("this folder") << ".";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("drive colon") << "c:x";
}

void TestSignIn::userListSkipsKeysThatNameNoUser()
{
    QFETCH(QString, id);
    const QString prefix = account + QStringLiteral("/uids/");
    CloudComms comms;
    // Should the key be taken, its record answers the second request.
    QVERIFY(startScript({answer(200, listing({prefix + id, prefix + "anna"}).toUtf8()),
                         answer(200, userRecord("4:Mallory")), answer(200, userRecord("1:Anna Smith"))}));
    m_script.clearRequests();
    comms.refreshUserList();
    const QList<QJsonObject> requests = m_script.requests();
    m_script.stop();

    QCOMPARE(Utils::settings->getList(QStringLiteral("uidList")).toStringList(), QStringList{QStringLiteral("anna")});
    // The listing and anna's record. With the first key skipped, anna's request receives the
    // second answer, "4:Mallory", which is why the test compares the ids and the request count but
    // not the user names.
    QCOMPARE(requests.size(), 2);
}

// A listing that fails keeps the stored lists, while a valid listing without entries empties them.
// Status 200 with an empty body is no listing and counts as a failure.
void TestSignIn::userListFailureKeepsLists_data()
{
    QTest::addColumn<QJsonArray>("responses");
    QTest::addColumn<QStringList>("users");

    QTest::newRow("refused listing") << QJsonArray{answer(403, "<Error><Code>AccessDenied</Code></Error>")}
                                     << QStringList{QStringLiteral("Anna")};
    QTest::newRow("empty body") << QJsonArray{answer(200)} << QStringList{QStringLiteral("Anna")};
    QTest::newRow("no records") << QJsonArray{answer(200, listing({}).toUtf8())} << QStringList();
}

void TestSignIn::userListFailureKeepsLists()
{
    QFETCH(QJsonArray, responses);
    QFETCH(QStringList, users);
    // Made while the store answers: its own update check must not take the script's answers.
    CloudComms comms;
    QVERIFY(startScript(responses));
    Utils::settings->setList(QStringLiteral("users"), QStringList{QStringLiteral("Anna")});
    Utils::settings->setList(QStringLiteral("uidList"), QStringList{QStringLiteral("anna")});

    comms.refreshUserList();
    m_script.stop();
    QCOMPARE(Utils::settings->getList(QStringLiteral("users")).toStringList(), users);
    // Both lists must stay equally long, since an entry in one belongs to the entry at the same
    // position in the other.
    QCOMPARE(Utils::settings->getList(QStringLiteral("uidList")).toStringList().size(), users.size());
    // An emptied list is still stored under its key; the key is not removed.
    QVERIFY(Utils::settings->contains(QStringLiteral("uidList")));
}

VELA_TEST_MAIN(TestSignIn)
#include "tst_signin.moc"
