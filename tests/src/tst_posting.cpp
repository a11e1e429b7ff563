/*
 * Runs CloudComms::sendOrders() on order files placed in "post" and judges a run by three things:
 * the mails the mail peer recorded, the files left in "post", "posted" and "b", and the texts of
 * the asyncResult signal, where an empty text means no error. initTestCase() starts the object
 * store and the mail peer once, and init() puts back settings, folders, clock and mail log before
 * each test row and builds a fresh VelaOrder and CloudComms. A test then changes its settings,
 * fills the queue with queue(), runs, and reads back through mails() and filesIn(). init() does
 * not empty the object store, so what a test leaves there is still present for the next one.
 * Clean-up inside a test stands before the checks where it can, because a failed check returns
 * from the test at once.
 */
#include "filesizelimit.h"
#include "mailpeer.h"
#include "testsupport.h"

#include "supplierpeers.h"
#include "tst_accountsync_support.h"
#include "typednames.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTextDocumentFragment>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

// Order posting end to end: queued order files of a fixture data folder
// (the account's real templates) go out through the loopback mail service,
// which parses every form with Python's email parser, and the sign-in and
// cloud copies go to an S3-compatible store on loopback.

using namespace AccountPeer;

namespace {

// The mail peer is started with this domain and init() writes the same one to mailDomain_s. The
// expected sender addresses are built from it too, so all three change together.
const QString mailDomainForTest = QStringLiteral("mg.posting.example");
// This bucket and the next are named three times over: to the store when it starts, to the
// settings in init(), and in the tests that read objects back. The constants keep those places in
// step.
const QByteArray trackingBucketName("vela-track-test");
const QByteArray worksheetBucketName("vela-ws-test");
// init() stores this as busem_s. With ordersem_s absent it is the address the worksheet mail goes
// to, and it is also the Reply-To expected on both mails of an ordinary order.
const QString business = QStringLiteral("orders@blinds.example");

// One form part named "attachment". The data stays as raw bytes, so it can be compared with a file
// byte for byte and checked for its encoding by another reader.
struct Attachment
{
    QString filename;
    QString contentType;
    QByteArray data;
};

// One mail form taken apart by mails(). Attachments share a single part name and so get a list of
// their own. Other parts go into the map, where a repeated name would keep its last value only.
struct Mail
{
    QStringList names; // every part in order
    QMap<QString, QString> fields;
    QList<Attachment> attachments;

    // A part that was not sent reads as "(absent)", which sets it apart from one sent empty. The
    // checks that a copy carries no Reply-To depend on that difference.
    QString field(const QString &name) const { return fields.value(name, QStringLiteral("(absent)")); }
    // The names come in the order of the form's parts, so comparing this list checks the sequence
    // of the attachments as well as their names.
    QStringList attachmentNames() const
    {
        QStringList n;
        for (const Attachment &a : attachments)
            n.append(a.filename);
        return n;
    }
    // Returns the first attachment of that exact name, or nullptr. The pointer leads into this
    // Mail's own list, so the Mail has to outlive it; a caller that has not already compared
    // attachmentNames() must test it first.
    const Attachment *attachment(const QString &name) const
    {
        for (const Attachment &a : attachments) {
            if (a.filename == name)
                return &a;
        }
        return nullptr;
    }
};

// ordersFolder is joined without a separator, so it has to end in one. Without a name the result
// is the folder "post/" itself.
QString postPath(const QString &name = QString())
{
    return Utils::ordersFolder + QStringLiteral("post/") + name;
}

// Sorting ignores case, so the queue reads a-1, B-2, c-3; by character code B-2 would come first.
// Hidden files are not listed, and a folder that does not exist gives the same empty list as an
// empty one.
QStringList filesIn(const QString &state)
{
    return QDir(Utils::ordersFolder + state).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QByteArray fixture(const QString &name)
{
    return TestSupport::readFile(TestSupport::dataPath(QStringLiteral("posting/orders/") + name));
}

// Bytes that are not a JSON object give an empty object instead of an error. A broken file
// therefore shows up as empty strings in the value checks that follow.
QJsonObject jsonOf(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// The plain text of an HTML mail body as Qt's HTML reader makes it, with the
// empty comments of the customer document read as browsers read them.
QString plainTextOf(QString html)
{
    // Only the exact empty comment is replaced, and the space put into it adds nothing to the
    // resulting text. The parameter is taken by value because it is changed here.
    html.replace(QLatin1String("<!---->"), QLatin1String("<!-- -->"));
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

#ifdef Q_OS_UNIX
// Device and inode together identify a file whatever its name, and the link count says how many
// names it has. The defaults describe a path where nothing was found.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    bool symlink = false;
};

FileIdentity identityOf(const QString &path)
{
    struct stat st;
    FileIdentity id;
    // lstat() describes a symbolic link itself, where stat() would follow it and report the
    // target. Any failure, not only a missing file, returns the defaults with exists still false.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.links = st.st_nlink;
    id.symlink = S_ISLNK(st.st_mode);
    return id;
}
#endif

// An existing key is replaced, a new one added. The order is written anew as compact JSON, so its
// bytes can differ from the fixture's; a test for an untouched queue file has to compare with this
// result and not with fixture().
QByteArray withValue(const QByteArray &order, const QString &key, const QJsonValue &value)
{
    QJsonObject o = jsonOf(order);
    o.insert(key, value);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// The smart pointers are declared in the order they depend on each other. C++ destroys members in
// reverse, so CloudComms goes before the order it was built on, the order before the parent of its
// models, and the clock after all of them. init() and cleanupTestCase() release them in the same
// sequence.
class TestPosting : public QObject
{
    Q_OBJECT

    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    MailPeer m_mail;
    // Clock::install() is given the bare pointer, so this object has to stay alive until
    // cleanupTestCase() installs nullptr.
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<QObject> m_modelParent;
    std::unique_ptr<VelaOrder> m_order;
    std::unique_ptr<CloudComms> m_comms;

    // Reads the peer's whole log since its last reset, so the counts add up over several runs in
    // one test. A mail the service answered with an error is still counted if its form was read: a
    // refused customer mail gives 2, the business mail before it and the refused one.
    QList<Mail> mails()
    {
        QList<Mail> result;
        const QJsonArray requests = m_mail.requests();
        for (const QJsonValue &r : requests) {
            const QJsonObject request = r.toObject();
            // An entry marked as rejected yields no Mail. It is skipped with a warning, so a test
            // that counts mails comes out short and the log says why.
            if (request.contains(QLatin1String("rejected"))) {
                qWarning() << "mail rejected:" << request.value(QLatin1String("rejected")).toString();
                continue;
            }
            Mail mail;
            for (const MailPeer::Part &p : MailPeer::partsOf(request)) {
                mail.names.append(p.name);
                // Attachment bytes are kept as they came, while the other parts are decoded as
                // UTF-8 text for the string comparisons.
                if (p.name == QLatin1String("attachment"))
                    mail.attachments.append(Attachment{p.filename, p.contentType, p.data});
                else
                    mail.fields.insert(p.name, QString::fromUtf8(p.data));
            }
            result.append(mail);
        }
        return result;
    }

    // A QVERIFY in a helper returns from the helper only. A failed write is recorded as a test
    // failure, but the calling test goes on with its next line.
    void queue(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(TestSupport::writeFile(postPath(name), bytes));
    }

    // A file of its own for an independent reader; it lives until the
    // test function ends.
    QString writeTemp(const QByteArray &bytes)
    {
        // The counter rises with each call, giving read-1, read-2 and so on, so a path handed out
        // earlier in the run is not overwritten by a later one.
        const QString path = m_readDir.filePath(QStringLiteral("read-%1").arg(++m_tempFiles));
        TestSupport::writeFile(path, bytes);
        return path;
    }
    QTemporaryDir m_readDir;
    int m_tempFiles = 0;

    void set(const char *key, const QVariant &value) { Utils::settings->setValue(QString::fromLatin1(key), value); }

    static QString businessSender() { return QStringLiteral("Anna-Smith <anna@") + mailDomainForTest + QLatin1Char('>'); }

private slots:
    void initTestCase()
    {
        Utils::init();
        // Requests are signed to expire a little after the fixed "now"; the
        // store checks that against the real time, so "now" lies ahead of it.
        m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2036, 12, 21), QTime(15, 4, 5)));
        // The clock is installed once for the whole run. init() moves this same object back to the
        // start time, so it needs no second install.
        Clock::install(m_clock.get());

        QVERIFY(m_storeDir.isValid());
        // findExecutable() searches the PATH and returns an empty string when nothing is found.
        // The whole test then fails here with a clear reason, before any test function runs.
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        QVERIFY2(!node.isEmpty(), "node is needed for the object-store peer");
        // A bucket has to be listed here before a test can use it. "vela-no-such-bucket" is not on
        // the list, which is how trackingCopyBeforeTheMails() gets a store that refuses the card.
        QVERIFY(m_store.start(node, {QStringLiteral(VELA_PEERS_DIR "/s3peer.js"), QStringLiteral("--dir"), m_storeDir.path(),
                                     QStringLiteral("--bucket"), QString::fromLatin1(accountBucket),
                                     QStringLiteral("--bucket"), QString::fromLatin1(contentBucket),
                                     QStringLiteral("--bucket"), QString::fromLatin1(trackingBucketName),
                                     QStringLiteral("--bucket"), QString::fromLatin1(worksheetBucketName),
                                     QStringLiteral("--key-id"), QString::fromLatin1(keyId), QStringLiteral("--secret"),
                                     QString::fromLatin1(secret), QStringLiteral("--endpoint"), QStringLiteral("vela.test"),
                                     QStringLiteral("--lifetime"), QStringLiteral("250")}));
        // This comes before the first Store call, because the store's host name is to be reached
        // through the loopback peer. The setting outlasts this function, and cleanupTestCase()
        // takes it back with clearProxy().
        m_store.useAsProxy();
        Store setup;
        QVERIFY(setup.put(accountBucket, account + QStringLiteral("/uids/anna"), userRecord("7:Anna Smith:x")));

        // init() reads the peer's address from messagesUrl(), so the peer has to be running before
        // the first test function is prepared.
        QVERIFY(m_mail.start(mailDomainForTest, QStringLiteral("mail-credential"), 250));

        // The account templates of the document tests.
        QVERIFY(TestSupport::installDocumentTemplates());
    }

    // CloudComms, the order and the model parent go while clock and peers still exist. The clock
    // is uninstalled last but before m_clock itself is destroyed with the test object, so no
    // dangling pointer stays installed.
    void cleanupTestCase()
    {
        m_comms.reset();
        m_order.reset();
        m_modelParent.reset();
        m_store.stop();
        LoopbackPeer::clearProxy();
        m_mail.stop();
        Clock::install(nullptr);
    }

    // Qt Test calls this before each row of a data-driven test, not just once for each function,
    // so rows do not see one another's files, mails or settings named here.
    void init()
    {
        // The common account settings come first, so the values written below win over them.
        configure();
        AppSettings *s = Utils::settings;
        s->setValue(QStringLiteral("trackingBucket_s"), QString::fromLatin1(trackingBucketName));
        s->setValue(QStringLiteral("wsbucket_s"), QString::fromLatin1(worksheetBucketName));
        s->setValue(QStringLiteral("mgurl"), m_mail.messagesUrl());
        s->setValue(QStringLiteral("mailDomain_s"), mailDomainForTest);
        s->setValue(QStringLiteral("fixMissingCodes"), false);
        s->setValue(QStringLiteral("busem_s"), business);
        s->setValue(QStringLiteral("bus_s"), QStringLiteral("Blinds Ltd"));
        // Single tests switch these on. Removing a key is not the same as setting it empty:
        // without ordersem_s the worksheet goes to busem_s, with an empty ordersem_s there is no
        // business mail. "trello" is the group that holds trello/orders and trello/quotes.
        // userxd_b is not in this list, so the tests that set it remove it themselves.
        for (const char *key : {"ordersem_s", "ordersfrom_s", "busfrom_s", "busreplyto_loc", "busreplyto_s", "inccust_b",
                                "jhtml_b", "jcsv_b", "json_b", "wsbyprod_b", "ws2s3_b", "wsPublic_b", "saveins3_b",
                                "subj_s", "wspTypes_sl", "trello"})
            s->remove(QString::fromLatin1(key));
        // This follows the removal of wspTypes_sl. The tests that set that key make the same call
        // after setting it, so that the new list of types is the one used.
        Utils::clearWorksheetTypes();
        s->remove(QStringLiteral("ediEnabled"));
        // A supplier configuration left by a test that stopped early would send the next confirmed
        // order to a supplier that is no longer running.
        QFile::remove(Utils::cfgFolder + QStringLiteral("/edi.cfg"));
        s->sync();

        // The tests compare whole folder listings, so one file left over from the row before would
        // make them fail. Subfolders are not touched.
        for (const char *state : {"post", "posted", "b", "xfer"}) {
            const QString folder = Utils::ordersFolder + QLatin1String(state);
            for (const QString &f : QDir(folder).entryList(QDir::Files))
                QFile::remove(folder + QLatin1Char('/') + f);
        }
        m_mail.reset();
        // The posting stamps are compared to the second, so each row starts at the same moment.
        m_clock->set(QDateTime(QDate(2036, 12, 21), QTime(15, 4, 5)));

        // The old CloudComms was built on the old order and has to go first. Assigning the new
        // m_modelParent then deletes the old parent, at a point where the order that used it is
        // already gone.
        m_comms.reset();
        m_order.reset();
        m_modelParent = std::make_unique<QObject>();
        m_order = std::make_unique<VelaOrder>();
        m_order->createModels(nullptr, m_modelParent.get());
        m_comms = std::make_unique<CloudComms>(m_order.get());
    }

    // Three queued orders in mixed-case names and a stray export: "post/"
    // empties in name order ignoring case, each order's mails carry its own
    // documents, and the files end in "posted/" with their backups in "b/".
    void postsTheQueueInNameOrder_data()
    {
        QTest::addColumn<bool>("inccust");
        QTest::addColumn<bool>("jcsv");
        // The first flag puts the customer's name into the HTML and CSV attachment names, the
        // second adds the CSV. With both on, a-1 is mailed as "Quote-a-1-Ann Able.html" and its
        // worksheet with the same ending, while the order file stays "Quote-a-1.vela".
        QTest::newRow("plain names") << false << false;
        QTest::newRow("customer names and CSV") << true << true;
    }

    void postsTheQueueInNameOrder()
    {
        QFETCH(bool, inccust);
        QFETCH(bool, jcsv);
        set("inccust_b", inccust);
        set("jcsv_b", jcsv);
        // The files are created in the reverse of the expected order, so a run that followed
        // creation time would send c-3 first and fail the checks below.
        queue(QStringLiteral("c-3"), fixture(QStringLiteral("c-3")));
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        queue(QStringLiteral("a-1"), fixture(QStringLiteral("a-1")));
        // Its name sorts before the real orders. It has to be gone from "post" afterwards without
        // turning up in "posted" or causing a mail, so the lists below stay at three files and the
        // mails at six.
        queue(QStringLiteral("0-export.xml"), "<order/>");

        // The spy has to exist before the run, because it records only what is emitted after it
        // was made.
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        // last() on an empty list is undefined, so this check also guards the line after it.
        QVERIFY(!results.isEmpty());
        QCOMPARE(results.last().at(0).toString(), QString());
        for (const QList<QVariant> &r : qAsConst(results))
            QCOMPARE(r.at(0).toString(), QString());

        QCOMPARE(filesIn(QStringLiteral("post")), QStringList());
        QCOMPARE(filesIn(QStringLiteral("posted")), (QStringList{"a-1", "B-2", "c-3"}));
        QCOMPARE(filesIn(QStringLiteral("b")), (QStringList{"a-1-b", "B-2-b", "c-3-b"}));
        // The move to "posted/" refreshes the backup with the posted order.
        QCOMPARE(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("b/B-2-b")),
                 TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/B-2")));

        const QList<Mail> sent = mails();
        // Three orders with a business and a customer mail each. Order i has its worksheet mail at
        // 2 * i and the customer's at 2 * i + 1, so the last order, c-3, is found at 4 and 5.
        QCOMPARE(sent.size(), 6);
        struct Expected
        {
            // subjectTail and suffix show what stands for the customer; for c-3 that is an address
            // line instead of a person's name. otherName belongs to a different order of the queue
            // and must not appear, which catches a document left from the order before.
            QString id, label, customerTo, subjectTail, suffix, customerName, otherName;
        };
        const QList<Expected> expected{
            {"a-1", "Quote", "ann.able@example.com", "Ann Able", "-Ann Able", "Ann Able", "Bob Brown"},
            {"B-2", "Order", "bob@example.com", "Bob Brown", "-Bob Brown", "Bob Brown", "Ann Able"},
            {"c-3", "Receipt", "carol@example.com", "12 High St", "-12 High St", "12 High St", "Bob Brown"},
        };
        for (int i = 0; i < expected.size(); ++i) {
            const Expected &e = expected.at(i);
            const QString s = inccust ? e.suffix : QString();
            const Mail &bus = sent.at(2 * i);
            const Mail &cust = sent.at(2 * i + 1);

            QCOMPARE(bus.field("to"), business);
            QCOMPARE(bus.field("subject"), QStringLiteral("Vela worksheet for %1 %2 %3").arg(e.label, e.id, e.subjectTail));
            QCOMPARE(bus.field("from"), businessSender());
            QCOMPARE(bus.field("h:Reply-To"), business);
            QVERIFY(bus.field("html").contains(QStringLiteral("Worksheet ") + e.id));
            // The order of this list is the order of the attachments: customer document,
            // worksheet, the CSV if asked for, then the order file. Only the order file is named
            // without the customer suffix.
            QStringList names{QStringLiteral("%1-%2%3.html").arg(e.label, e.id, s),
                              QStringLiteral("Worksheet-%1-%2%3.html").arg(e.label, e.id, s)};
            if (jcsv)
                names << QStringLiteral("Worksheet-%1-%2%3.csv").arg(e.label, e.id, s);
            names << QStringLiteral("%1-%2.vela").arg(e.label, e.id);
            QCOMPARE(bus.attachmentNames(), names);
            QCOMPARE(bus.attachments.at(0).contentType, QStringLiteral("text/html"));
            QCOMPARE(bus.attachments.last().contentType, QStringLiteral("application/octet-stream"));
            // The customer document attached is this order's, never another's.
            const QString quote = QString::fromUtf8(bus.attachments.at(0).data);
            QVERIFY(quote.contains(e.customerName));
            QVERIFY(!quote.contains(e.otherName));
            // The worksheet is sent twice in this mail, as its HTML body and as the second
            // attachment, and both have to be the same text.
            QCOMPARE(QString::fromUtf8(bus.attachments.at(1).data), bus.field("html"));
            QCOMPARE(jsonOf(bus.attachments.last().data).value(QLatin1String("orderID")).toString(), e.id);
            if (jcsv) {
                const Attachment &csv = bus.attachments.at(2);
                QCOMPARE(csv.contentType, QStringLiteral("text/csv"));
                QByteArray rows;
                // The exit code is the check. Python ends with an error when the file is not UTF-8
                // or has no first cell, so 0 means a readable CSV with content.
                QCOMPARE(TestSupport::runPython(QStringLiteral("import csv,sys\nr=list(csv.reader(open(sys.argv[1],"
                                                               "newline='',encoding='utf-8')))\nprint(len(r), r[0][0])"),
                                                {Utils::catalogueFolder + QStringLiteral("/worksheet.csv")}, &rows),
                         0);
                if (i == expected.size() - 1) // the file holds the last order's CSV
                    QCOMPARE(QString::fromUtf8(csv.data), QString::fromUtf8(TestSupport::readFile(
                                                              Utils::catalogueFolder + QStringLiteral("/worksheet.csv"))));
                QVERIFY(csv.data.contains(e.id.toUtf8()));
            }

            QCOMPARE(cust.field("to"), e.customerTo);
            QCOMPARE(cust.field("subject"), QStringLiteral("Your %1 from Blinds Ltd").arg(e.label));
            // The customer's mail comes from the business name in bus_s and not from the signed-in
            // user. The shown name keeps its space, while the part before the @ gets a hyphen.
            QCOMPARE(cust.field("from"), QStringLiteral("Blinds Ltd <Blinds-Ltd@") + mailDomainForTest + QLatin1Char('>'));
            QCOMPARE(cust.field("h:Reply-To"), business);
            QVERIFY(cust.attachments.isEmpty());
            // The customer gets the document as the mail body, with nothing attached; it has to be
            // the same text the business received as its first attachment.
            QCOMPARE(cust.field("html"), quote);
            // The plain body keeps the item rows behind the document's empty comments.
            QVERIFY(quote.contains(QLatin1String("<!---->")));
            QVERIFY2(cust.field("text").contains(QStringLiteral("Roller")), qPrintable(cust.field("text")));
            QVERIFY(cust.field("text").contains(e.customerName));
        }

        // Posted: the time of posting, the sender, a trimmed lower-case
        // customer address; the first quote and order dates are kept.
        const QJsonObject a1 = jsonOf(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/a-1")));
        QCOMPARE(a1.value(QLatin1String("custEmail")).toString(), QStringLiteral("ann.able@example.com"));
        QCOMPARE(a1.value(QLatin1String("date")).toString(), QStringLiteral("2036-12-21 15:04:05"));
        QVERIFY(a1.contains(QLatin1String("date_quote")));
        // The value only has to differ from the time of this run. Had posting overwritten the
        // first quote date, it would be exactly this string.
        QVERIFY(a1.value(QLatin1String("date_quote")).toString() != QLatin1String("2036-12-21T15:04:05.000"));
        QCOMPARE(a1.value(QLatin1String("xfrom")).toString(), QStringLiteral("anna"));
        const QJsonObject b2 = jsonOf(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/B-2")));
        // B-2 already had this date when it was queued, and a posting ten years later by the fixed
        // clock must not move it. Since it is an order and not a quote, no quote date is added
        // either.
        QCOMPARE(b2.value(QLatin1String("date_conf")).toString(), QStringLiteral("2026-12-02T10:00:00.000"));
        QVERIFY(!b2.contains(QLatin1String("date_quote")));
    }

    // A refused mail leaves the order in "post/" as it was queued, says which
    // order failed and why, and the orders behind it wait.
    void mailFailureKeepsTheOrder_data()
    {
        QTest::addColumn<QString>("settingKey");
        QTest::addColumn<QString>("settingValue");
        QTest::addColumn<QString>("custEmail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mailsSent");

        // The business mail goes out before the customer's, so a refusal of the customer address
        // leaves two recorded mails: the accepted worksheet and the refused copy.
        QTest::newRow("customer address refused") << "" << "" << "invalid@example.com"
                                                  << "Invalid email address (order B-2)" << 2;
        // The service's reply is shown as it came, JSON and all, with the order's name added
        // behind it.
        QTest::newRow("customer mail not queued") << "" << "" << "notqueued@example.com"
                                                  << "{\"message\": \"Domain is disabled\"} (order B-2)" << 2;
        // The first mail is the one refused, so the customer's is not tried and the count stays at
        // 1. An empty expected text means the test only looks for the order's name in the message.
        QTest::newRow("business mail server error") << "ordersem_s" << "fail500@blinds.example" << "bob@example.com"
                                                    << "" << 1;
        // A missing or malformed business address is found before anything is mailed, so this row
        // and the next expect no mail at all.
        QTest::newRow("no business email") << "busem_s" << "" << "bob@example.com"
                                           << "There is no business email configured in your settings data. (order B-2)" << 0;
        QTest::newRow("business email without @") << "busem_s" << "blinds.example" << "bob@example.com"
                                                  << "Invalid business email: blinds.example Please check your Vela Setup "
                                                     "email for receiving orders (order B-2)"
                                                  << 0;
    }

    void mailFailureKeepsTheOrder()
    {
        QFETCH(QString, settingKey);
        QFETCH(QString, settingValue);
        QFETCH(QString, custEmail);
        QFETCH(QString, text);
        QFETCH(int, mailsSent);
        // A row without a key leaves the settings as init() made them; its failure comes from the
        // customer address alone.
        if (!settingKey.isEmpty())
            Utils::settings->setValue(settingKey, settingValue);
        // The exact bytes are kept, because the queue file has to be unchanged after the failure
        // and not merely equal in content.
        const QByteArray queued = withValue(fixture(QStringLiteral("B-2")), QStringLiteral("custEmail"), custEmail);
        queue(QStringLiteral("B-2"), queued);
        // c-3 comes after the failing B-2 and would post without trouble. Finding it still in
        // "post" shows that a mail failure ends the run, unlike an unreadable file, which is
        // passed over.
        queue(QStringLiteral("c-3"), fixture(QStringLiteral("c-3")));

        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        QVERIFY(!m_comms->sendOrders());
        QVERIFY(!results.isEmpty());
        const QString last = results.last().at(0).toString();
        QVERIFY(last.contains(QLatin1String("B-2")));
        if (!text.isEmpty())
            QCOMPARE(last, text);

        QCOMPARE(filesIn(QStringLiteral("post")), (QStringList{"B-2", "c-3"}));
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList());
        QCOMPARE(TestSupport::readFile(postPath(QStringLiteral("B-2"))), queued);
        QCOMPARE(mails().size(), mailsSent);
        // The attempt is undone in the order object too: its date and the
        // first-order date the attempt added.
        QCOMPARE(m_order->date(), QDateTime(QDate(2026, 12, 2), QTime(10, 0)));
        QCOMPARE(m_order->json().value(QLatin1String("date_conf")).toString(), QStringLiteral("2026-12-02T10:00:00.000"));
    }

    // An order whose CSV cannot be made (a multiple of an order file beyond
    // what a file lists) is not posted without it: it stays queued, named,
    // and no mail goes.
    void csvThatCannotBeMadeKeepsTheOrder()
    {
        set("jcsv_b", true);
        QJsonObject doc = jsonOf(fixture(QStringLiteral("B-2")));
        QJsonArray items = doc.value(QStringLiteral("items")).toArray();
        QVERIFY(!items.isEmpty());
        QJsonObject item = items.at(0).toObject();
        // The value still fits an int, so the order loads as usual and the limit is met only when
        // the CSV would have to list the item 2147483647 times.
        item.insert(QStringLiteral("mult"), std::numeric_limits<int>::max());
        items[0] = item;
        doc.insert(QStringLiteral("items"), items);
        const QByteArray queued = QJsonDocument(doc).toJson(QJsonDocument::Compact);
        queue(QStringLiteral("B-2"), queued);

        // This has to come before the run. Qt Test then keeps the message out of the log, and
        // fails the test if no such message arrives.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^No CSV of order B-2")));
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        QVERIFY(!m_comms->sendOrders());
        QVERIFY(!results.isEmpty());
        QCOMPARE(results.last().at(0).toString(),
                 QStringLiteral("Error creating the Worksheet CSV: an item's quantity is more than a file can list. "
                                "(order B-2)"));
        QCOMPARE(filesIn(QStringLiteral("post")), QStringList{"B-2"});
        QCOMPARE(TestSupport::readFile(postPath(QStringLiteral("B-2"))), queued);
        QCOMPARE(mails().size(), 0);
    }

    // A first-quote date the attempt added goes again; one the order had
    // keeps its value.
    void failedQuoteAttemptRemovesItsDateKey()
    {
        set("ordersem_s", QStringLiteral("fail500@blinds.example"));
        QJsonObject doc = jsonOf(fixture(QStringLiteral("a-1")));
        // With no date of its own, the order has to end up without one again: after the failed
        // attempt date() is invalid and the date_quote key is gone, not just emptied.
        doc.remove(QStringLiteral("date"));
        queue(QStringLiteral("a-1"), QJsonDocument(doc).toJson(QJsonDocument::Compact));
        QVERIFY(!m_comms->sendOrders());
        QVERIFY(!m_order->json().contains(QLatin1String("date_quote")));
        QVERIFY(!m_order->date().isValid());
        QVERIFY(m_comms->lastMessage().contains(QLatin1String("a-1")));

        m_mail.reset();
        // The first attempt failed and left its file in "post". This call replaces it with the
        // unchanged fixture, whose own dates have to survive the second failure.
        queue(QStringLiteral("a-1"), fixture(QStringLiteral("a-1")));
        QVERIFY(!m_comms->sendOrders());
        QVERIFY(m_order->json().value(QLatin1String("date_quote")).toString() != QLatin1String("2036-12-21T15:04:05.000"));
        QCOMPARE(m_order->date(), QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        QVERIFY(m_comms->lastMessage().contains(QLatin1String("a-1")));
    }

    // No customer address: the customer's copy comes to the business,
    // marked so, with no reply-to.
    void customerWithoutEmail()
    {
        queue(QStringLiteral("d-4"), fixture(QStringLiteral("d-4")));
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        const QList<Mail> sent = mails();
        QCOMPARE(sent.size(), 2);
        // The business mail is sent first, so the copy meant for the customer is the second. Both
        // now go to the same address, and the subject tells them apart.
        const Mail &copy = sent.at(1);
        QCOMPARE(copy.field("to"), business);
        QCOMPARE(copy.field("subject"), QStringLiteral("Your Order from Blinds Ltd No customer email"));
        // As the copy stays within the business it comes from the signed-in user, not from the
        // business name that a real customer mail carries.
        QCOMPARE(copy.field("from"), businessSender());
        QCOMPARE(copy.field("h:Reply-To"), QStringLiteral("(absent)"));
        QVERIFY(copy.field("html").contains(QStringLiteral("Dan Dee")));
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"d-4"});
    }

    // A file that cannot be read is named, stays, and holds nothing up.
    void unreadableFileIsPassedOver()
    {
        // The name sorts before B-2, so the run meets the unreadable file first and has to carry
        // on past it.
        queue(QStringLiteral("a-0"), "not an order {");
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        // The run reports failure although B-2 was posted, so a skipped file cannot be taken for a
        // full success.
        QVERIFY(!m_comms->sendOrders());
        QCOMPARE(filesIn(QStringLiteral("post")), QStringList{"a-0"});
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"B-2"});
        QCOMPARE(mails().size(), 2);
        // The bad file is named when it is met and again in the last result. If only the first
        // named it, the success of B-2 would hide the problem from a caller that looks at the
        // final text.
        QVERIFY(results.first().at(0).toString().contains(QLatin1String("a-0")));
        QVERIFY(results.last().at(0).toString().contains(QLatin1String("a-0")));
        QCOMPARE(TestSupport::readFile(postPath(QStringLiteral("a-0"))), QByteArray("not an order {"));
    }

    // What a save cut short leaves beside an order ("<ID>.XXXXXX", a whole
    // copy) is no order: it is neither posted under that name nor reported,
    // and the real order beside it goes as usual.
    void leftoverSaveFileIsNotPosted()
    {
        queue(QStringLiteral("a-1.bJzltN"), fixture(QStringLiteral("a-1")));
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        QCOMPARE(results.last().at(0).toString(), QString());
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"B-2"});
        // The leftover stays where it was, in contrast to the stray "0-export.xml" of
        // postsTheQueueInNameOrder(), which is cleared from the queue.
        QCOMPARE(filesIn(QStringLiteral("post")), QStringList{"a-1.bJzltN"});
        const QList<Mail> sent = mails();
        QCOMPARE(sent.size(), 2);
        for (const Mail &m : sent)
            QVERIFY2(!m.field("subject").contains(QLatin1String("a-1")), qPrintable(m.field("subject")));
    }

    // No business recipient: nothing is mailed, the board copy goes, and the
    // file is filed without the posting stamp.
    void noBusinessRecipientStillFilesAndCopiesToTheBoard()
    {
        set("ordersem_s", QString());
        set("trello/orders", QStringLiteral("board@boards.example"));
        set("trello/quotes", QStringLiteral("quotes@boards.example"));
        // ordersem_s is present but empty here, which means that no one receives the worksheet.
        // Were the key missing, the mail would go to the busem_s address.
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        const QList<Mail> sent = mails();
        // The one mail is the board copy; the customer gets nothing either. With an orders and a
        // quotes address both set, the confirmed order goes to the first.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).field("to"), QStringLiteral("board@boards.example"));
        QCOMPARE(sent.at(0).field("subject"), QStringLiteral("B-2 Bob Brown"));
        QCOMPARE(sent.at(0).field("from"), businessSender());
        QCOMPARE(sent.at(0).field("h:Reply-To"), QStringLiteral("(absent)"));
        QCOMPARE(sent.at(0).attachmentNames(),
                 (QStringList{"Order-B-2.html", "Worksheet-Order-B-2.html", "Order-B-2.vela"}));
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"B-2"});
        const QJsonObject b2 = jsonOf(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/B-2")));
        // This is the date the order was queued with. A posting stamp would show the fixed clock's
        // 2036-12-21 15:04:05.
        QCOMPARE(b2.value(QLatin1String("date")).toString(), QStringLiteral("2026-12-02 10:00:00"));
    }

    // A board mailbox that refuses its copy does not keep a mailed order
    // in "post/", where the next run would mail it again.
    void refusedBoardCopyStillFilesTheOrder()
    {
        set("trello/orders", QStringLiteral("fail500@boards.example"));
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        // Business mail, customer mail and the refused board copy, which the peer records as well.
        // The run still counts as a success, because the two mails that matter went out.
        QCOMPARE(mails().size(), 3);
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"B-2"});
    }

    // One worksheet per worksheet type of a confirmed order, named by type.
    void worksheetPerType()
    {
        set("wsbyprod_b", true);
        set("wspTypes_sl", QStringLiteral("Roller,Vertical"));
        set("subj_s", QStringLiteral("Job"));
        // The list of types was just changed in the settings, so the one held from before has to
        // be dropped before the run.
        Utils::clearWorksheetTypes();
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        const QList<Mail> sent = mails();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).field("subject"), QStringLiteral("Job Order B-2 Bob Brown"));
        // With one worksheet for each type, the type replaces the order label in the name:
        // "Worksheet-Roller-B-2.html" instead of "Worksheet-Order-B-2.html". The customer document
        // and the order file keep their usual names.
        QCOMPARE(sent.at(0).attachmentNames(),
                 (QStringList{"Order-B-2.html", "Worksheet-Roller-B-2.html", "Worksheet-Vertical-B-2.html", "Order-B-2.vela"}));
        // attachment() can return nullptr, but the list compared just above holds both names, and
        // a mismatch there would already have ended the test.
        const QString roller = QString::fromUtf8(sent.at(0).attachment("Worksheet-Roller-B-2.html")->data);
        const QString vertical = QString::fromUtf8(sent.at(0).attachment("Worksheet-Vertical-B-2.html")->data);
        // The blue item is the roller blind and the grey one the vertical. Looking for both
        // colours in both sheets shows that the items were divided and not copied to each sheet.
        QVERIFY(roller.contains(QLatin1String("Blue")) && !roller.contains(QLatin1String("Grey")));
        QVERIFY(vertical.contains(QLatin1String("Grey")) && !vertical.contains(QLatin1String("Blue")));
    }

    // A worksheet type from the account's settings names a file in the
    // catalogue folder and never a path out of it.
    void worksheetTypeIsOneFileName()
    {
        set("wsbyprod_b", true);
        set("wspTypes_sl", QStringLiteral("../Roller,Vertical"));
        Utils::clearWorksheetTypes();
        QJsonObject doc = jsonOf(fixture(QStringLiteral("B-2")));
        QJsonArray items = doc.value(QStringLiteral("items")).toArray();
        QJsonObject first = items.at(0).toObject();
        // The product has to match the odd type name, so that this item is put on the "../Roller"
        // worksheet and the file is really made.
        first.insert(QStringLiteral("product"), QStringLiteral("../Roller blind"));
        items.replace(0, first);
        doc.insert(QStringLiteral("items"), items);
        queue(QStringLiteral("B-2"), QJsonDocument(doc).toJson(QJsonDocument::Compact));
        // This is where "../Roller.html" would lead from the catalogue folder. Removing it first
        // means that a file found there afterwards was made by this run.
        QFile::remove(Utils::dataFolder + QStringLiteral("/Roller.html"));
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        QVERIFY(!QFileInfo::exists(Utils::dataFolder + QStringLiteral("/Roller.html")));
        // The two dots and the slash each become an underscore, so "../Roller" gives
        // "___Roller.html" inside the catalogue folder.
        QVERIFY(QFileInfo::exists(Utils::catalogueFolder + QStringLiteral("/___Roller.html")));
        const QList<Mail> sent = mails();
        QVERIFY(!sent.isEmpty());
        const Mail &bus = sent.at(0);
        // Only the name on disk is changed. In the mail the type is a label and stays as the
        // account wrote it.
        QVERIFY2(bus.attachment(QStringLiteral("Worksheet-../Roller-B-2.html")), qPrintable(bus.attachmentNames().join(", ")));
        QVERIFY(QString::fromUtf8(bus.attachment(QStringLiteral("Worksheet-../Roller-B-2.html"))->data).contains(QLatin1String("Blue")));
    }

    // A posting file that cannot be replaced stops the order before any
    // mail, so an older document is never sent in its place.
    void postingFileThatCannotBeWritten()
    {
        const QString blocker = Utils::catalogueFolder + QStringLiteral("/worksheet.html");
        QFile::remove(blocker);
        // A folder that holds another folder stands where the worksheet file should go. It can
        // neither be opened for writing nor removed by a plain delete, so the write has to fail.
        QVERIFY(QDir().mkpath(blocker + QStringLiteral("/keep")));
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        const bool ok = m_comms->sendOrders();
        // The folder goes before the first check. If it stayed after a failed check, later tests
        // could not write their worksheet either.
        QDir(blocker).removeRecursively();
        QVERIFY(!ok);
        QCOMPARE(mails().size(), 0);
        QCOMPARE(filesIn(QStringLiteral("post")), QStringList{"B-2"});
        const QString text = results.last().at(0).toString();
        QVERIFY2(text.contains(QLatin1String("worksheet.html")) && text.contains(QLatin1String("B-2")), qPrintable(text));
    }

    // A full disk while an order is posted. A step before the mails that
    // cannot write (the backup, a posting file) sends nothing and leaves the
    // order queued with its bytes. Once the mails went out the order is
    // filed under posted with its queued bytes even when its posting record
    // cannot be written, so the next run does not mail it a second time.
    // With space back the same run posts the order whole.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("asWritten"); // queued as the order object writes it, so nothing rewrites it first
        QTest::addColumn<int>("sentBefore");
        QTest::addColumn<QString>("text");
        // The rows that share this text fail while the order file is being written anew, which
        // comes before the backup. Rows queued in the form the order object writes skip that step
        // and fail at the backup instead.
        const QString prepare = QStringLiteral("could not be prepared for sending (the order file could not be written: ");
        QTest::newRow("nothing fits") << "0" << false << 0 << prepare;
        QTest::newRow("a few bytes") << "3" << false << 0 << prepare;
        QTest::newRow("inside the order file") << "half" << false << 0 << prepare;
        QTest::newRow("nothing fits, no rewrite") << "0" << true << 0 << "Failed to copy backup";
        QTest::newRow("inside the order file, no rewrite") << "half" << true << 0 << "Failed to copy backup";
        // The limit is exactly the size of the order file, so its backup just fits, and the first
        // longer document is what fails.
        QTest::newRow("the order file, not its documents") << "order" << true << 0
                                                            << "Failed to write the posting file order.html: ";
        // The limit is a few bytes above the queued file. The documents stay below it because of
        // the long history added in the test, while the order with its posting stamps goes over
        // it. By then both mails have left.
        QTest::newRow("the documents, not the posting record") << "record" << true << 2
                                                               << "Order B-2 was sent but could not be saved as posted.";
    }

    void fullDisk()
    {
        QFETCH(QString, limit);
        QFETCH(bool, asWritten);
        QFETCH(int, sentBefore);
        QFETCH(QString, text);
        QByteArray queued = fixture(QStringLiteral("B-2"));
        // A history far longer than the documents made from the order.
        if (limit == QLatin1String("record"))
            queued = withValue(queued, QStringLiteral("history"), QString(20000, QLatin1Char('h')));
        // Reading and writing the order once gives it the layout it would be saved in, with the
        // same keys and values.
        if (asWritten)
            queued = QJsonDocument(jsonOf(queued)).toJson(QJsonDocument::Compact);
        queue(QStringLiteral("B-2"), queued);
        const qint64 size = queued.size();
        // An order of 1000 bytes would give a limit of 500 for "half", 1000 for "order" and 1008
        // for "record". The other rows hold the number itself, so "3" means three bytes.
        const rlim_t bytes = limit == QLatin1String("half")     ? rlim_t(size / 2)
                             : limit == QLatin1String("order")  ? rlim_t(size)
                             : limit == QLatin1String("record") ? rlim_t(size + 8)
                                                                : rlim_t(limit.toULong());
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        {
            // The limit holds for the size of each file and not for their total, which is why a
            // short backup can succeed and a longer document then fail. It is confined to this
            // block, so the checks and the second run below write without it.
            FileSizeLimit full{bytes};
            QVERIFY(full.isSet());
            QVERIFY(!m_comms->sendOrders());
        }
        QVERIFY(!results.isEmpty());
        const QString said = results.last().at(0).toString();
        QVERIFY2(said.contains(text) && said.contains(QLatin1String("B-2")), qPrintable(said));
        QCOMPARE(mails().size(), sentBefore);
        // The two outcomes are opposite. Before the mails nothing may have moved; after them the
        // order has to leave the queue, even though it is filed with its queued bytes and no
        // posting stamp.
        if (sentBefore == 0) {
            QCOMPARE(filesIn(QStringLiteral("post")), QStringList{"B-2"});
            QCOMPARE(filesIn(QStringLiteral("posted")), QStringList());
            QCOMPARE(TestSupport::readFile(postPath(QStringLiteral("B-2"))), queued);
        } else {
            QCOMPARE(filesIn(QStringLiteral("post")), QStringList());
            QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"B-2"});
            QCOMPARE(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/B-2")), queued);
        }
        // A backup exists only in the rows whose limit let the whole order file through. In the
        // others no partial copy may be left behind under the backup's name.
        QCOMPARE(filesIn(QStringLiteral("b")), limit == QLatin1String("order") || limit == QLatin1String("record")
                                                   ? QStringList{"B-2-b"}
                                                   : QStringList());

        // The total comes to two mails in both cases. An order held back is mailed now; one
        // already mailed left an empty queue, so nothing is added to the two from the first run.
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        QCOMPARE(mails().size(), 2);
        QCOMPARE(filesIn(QStringLiteral("post")), QStringList());
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"B-2"});
        const QJsonObject posted = jsonOf(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/B-2")));
        QCOMPARE(posted.value(QLatin1String("orderID")).toString(), QStringLiteral("B-2"));
        // The order that was filed during the full disk has no new stamp and the second run does
        // not touch it, so the date is checked only for the rows posted just now.
        if (sentBefore == 0)
            QCOMPARE(posted.value(QLatin1String("date")).toString(), QStringLiteral("2036-12-21 15:04:05"));
    }

    // A posting file is rewritten where it stands when it is a plain file
    // of ours; a link in its place is replaced by a file of its own, and
    // what the link led to stays as it was.
    void postingFileInPlaceOfALink_data()
    {
        QTest::addColumn<QString>("before");
        // The three rows are told apart by what stands at the worksheet's path before the run: a
        // file with one name, a link that points elsewhere, or a second name for a file elsewhere.
        QTest::newRow("plain file of an earlier posting") << "plain";
        QTest::newRow("symbolic link to a file outside") << "symlink";
        QTest::newRow("hard link to a file outside") << "hardlink";
    }

    void postingFileInPlaceOfALink()
    {
#ifndef Q_OS_UNIX
        QSKIP("links and file identities are checked on Unix");
#else
        QFETCH(QString, before);
        const QString sheet = Utils::catalogueFolder + QStringLiteral("/worksheet.html");
        const QString outside = Utils::dataFolder + QStringLiteral("/outside-worksheet.html");
        const QByteArray outsideBytes("<p>not a posting file</p>");
        QFile::remove(sheet);
        QFile::remove(outside);
        if (before == QLatin1String("plain")) {
            // The old content is long on purpose of the comparison below: if the rewrite did not
            // cut the file to its new length, old bytes would remain behind a shorter document.
            QVERIFY(TestSupport::writeFile(sheet, QByteArray(256 * 1024, 'x')));
        } else {
            QVERIFY(TestSupport::writeFile(outside, outsideBytes));
            // In both calls the existing file comes first and the new name second, so the posting
            // file's path becomes the link.
            if (before == QLatin1String("symlink"))
                QVERIFY(QFile::link(outside, sheet));
            else
                QCOMPARE(::link(QFile::encodeName(outside).constData(), QFile::encodeName(sheet).constData()), 0);
        }
        const FileIdentity earlier = identityOf(sheet);
        QVERIFY(earlier.exists);
        // Held open, the earlier file keeps its identity even if it were
        // removed, and shows whether the new document went into it.
        QFile held(sheet);
        // Opening the symbolic link would open the file it points to, so that row leaves the
        // handle closed. The handle is read again only in the plain-file row.
        QVERIFY(before == QLatin1String("symlink") || held.open(QIODevice::ReadOnly));

        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        const QList<Mail> sent = mails();
        QCOMPARE(sent.size(), 2);
        const Attachment *attached = sent.at(0).attachment(QStringLiteral("Worksheet-Order-B-2.html"));
        QVERIFY(attached);
        // Reading by path shows that the new worksheet can be found where the program expects it;
        // whether it is the same file as before is decided by the identities below.
        QCOMPARE(TestSupport::readFile(sheet), attached->data);
        QCOMPARE(QString::fromUtf8(attached->data), sent.at(0).field("html"));

        const FileIdentity now = identityOf(sheet);
        QVERIFY(!now.symlink);
        // One name is left in each row: the plain file never had more, and a hard link has been
        // replaced by a separate file. The cast is there because QCOMPARE needs both sides to have
        // the same type.
        QCOMPARE(int(now.links), 1);
        if (before == QLatin1String("plain")) {
            // The same device and inode mean that the earlier file was written into and not
            // replaced. The handle opened before the run then reads the new document from the
            // start.
            QCOMPARE(now.device, earlier.device);
            QCOMPARE(now.inode, earlier.inode);
            QVERIFY(held.seek(0));
            QCOMPARE(held.readAll(), attached->data);
        } else {
            QCOMPARE(TestSupport::readFile(outside), outsideBytes);
            // After the hard link was replaced, the outside file is down to its own single name
            // and still holds its own bytes.
            QCOMPARE(int(identityOf(outside).links), 1);
            QFile::remove(outside);
        }
#endif
    }

    // The plain-text part of each mail is the plain text of its HTML part,
    // also when a document is made again after its conversion began: a
    // partner order marks its items in the worksheet it then makes anew.
    void plainTextPartsFollowTheirDocuments_data()
    {
        QTest::addColumn<bool>("partnerOrder");
        QTest::newRow("documents as first made") << false;
        QTest::newRow("worksheet made again for a partner order") << true;
    }

    void plainTextPartsFollowTheirDocuments()
    {
        QFETCH(bool, partnerOrder);
        const QString partners = Utils::dataFolder + QStringLiteral("/partner_suppliers.ini");
        QByteArray order = fixture(QStringLiteral("B-2"));
        if (partnerOrder) {
            QVERIFY(TestSupport::writeFile(partners, "partnerQuoteEmail=partner@partners.example\n"
                                                     "quotables=Vertical, Partner Verticals\n"));
            order = withValue(order, QStringLiteral("partnerQuoteRequested"), 2);
        }
        queue(QStringLiteral("B-2"), order);
        const bool ok = m_comms->sendOrders();
        // The partner file lies in the shared data folder, so it is removed right after the run,
        // before a failed check could leave it to the next test.
        QFile::remove(partners);
        QVERIFY2(ok, qPrintable(m_comms->lastMessage()));

        const QList<Mail> sent = mails();
        // The partner order adds one mail, which goes out ahead of the usual two.
        QCOMPARE(sent.size(), partnerOrder ? 3 : 2);
        for (const Mail &mail : sent) {
            const QString html = mail.field("html");
            // If a mail had neither an HTML nor a text part, both would read as "(absent)". This
            // check makes sure there is a real document before the two are compared.
            QVERIFY2(html.contains(QLatin1String("<!DOCTYPE html"), Qt::CaseInsensitive), qPrintable(mail.field("subject")));
            QCOMPARE(mail.field("text").toUtf8(), plainTextOf(html).toUtf8());
        }
        // Counting from the end finds the same two mails whether or not a partner mail comes
        // first. Inside this function the name hides the address constant called business.
        const Mail &business = sent.at(sent.size() - 2);
        const Mail &customer = sent.last();
        QVERIFY(business.field("subject").startsWith(QLatin1String("Vela worksheet for")));
        QCOMPARE(customer.field("to"), QStringLiteral("bob@example.com"));
        // The mark appears only once the worksheet has been made again. Finding it in the text
        // part shows that the text was taken from the new worksheet and not from the first one.
        QCOMPARE(business.field("text").contains(QLatin1String("Ordered: ")), partnerOrder);
        QVERIFY(customer.field("text").contains(QLatin1String("Bob Brown")));
    }

    // The worksheet copy names the customer: private unless the account
    // asks for a public one.
    void worksheetCopyAccess_data()
    {
        QTest::addColumn<bool>("makePublic");
        QTest::newRow("private by default") << false;
        QTest::newRow("public when asked") << true;
    }

    void worksheetCopyAccess()
    {
        QFETCH(bool, makePublic);
        set("ws2s3_b", true);
        if (makePublic)
            set("wsPublic_b", true);
        // The value of kvid becomes part of the object's key, as the expected path
        // "/kv/K-9/B-2_ws.html" shows.
        queue(QStringLiteral("B-2"), withValue(fixture(QStringLiteral("B-2")), QStringLiteral("kvid"), QStringLiteral("K-9")));
        // The store's log is separate from the mail log and init() does not clear it. Without this
        // line an upload from an earlier test could be found instead.
        m_store.clearRequests();
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        QJsonObject put;
        // The loop keeps the last PUT of the run, which has to be the worksheet copy.
        for (const QJsonObject &r : m_store.requests()) {
            if (r.value(QLatin1String("method")).toString() == QLatin1String("PUT"))
                put = r;
        }
        QVERIFY(!put.isEmpty());
        // The key is percent-decoded first, so the comparison does not depend on how the request
        // escaped it.
        const QString url = QUrl::fromPercentEncoding(put.value(QLatin1String("url")).toString().toUtf8());
        // A bucket can be named in the path or as the first part of the host name, and either form
        // is accepted.
        QVERIFY2(url.contains(QString::fromLatin1(worksheetBucketName)) || put.value("headers").toObject().value("host").toString().startsWith(QString::fromLatin1(worksheetBucketName)), qPrintable(url));
        QVERIFY2(url.contains(account + QStringLiteral("/kv/K-9/B-2_ws.html")), qPrintable(url));
        const QJsonObject headers = put.value(QLatin1String("headers")).toObject();
        QCOMPARE(headers.value(QLatin1String("x-amz-tagging")).toString(), QStringLiteral("kvws"));
        QCOMPARE(headers.value(QLatin1String("x-amz-meta-velaid")).toString(), QStringLiteral("B-2"));
        QCOMPARE(headers.value(QLatin1String("x-amz-meta-ordtype")).toString(), QStringLiteral("conf"));
        // The header appears only in the public row, so without the setting the copy keeps the
        // bucket's own access rule.
        QCOMPARE(headers.contains(QLatin1String("x-amz-acl")), makePublic);
        Store setup;
        // Starting at -1 means that a call which left the code alone would not be taken for the
        // success value 0. The other tests that read from the store do the same.
        int code = -1;
        const QByteArray stored = setup.get(worksheetBucketName, account + QStringLiteral("/kv/K-9/B-2_ws.html"), &code);
        QCOMPARE(code, 0);
        QCOMPARE(QString::fromUtf8(stored), mails().at(0).field("html"));
    }

    void nothingToSend()
    {
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        QVERIFY(m_comms->sendOrders());
        // An empty queue still ends with one result carrying the empty text, so a page waiting for
        // the end of a run gets its signal.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toString(), QString());
    }

    // The page asking again while a run waits on the mail service gets a
    // refusal, and no order goes twice.
    void refusesASecondRun()
    {
        queue(QStringLiteral("a-1"), fixture(QStringLiteral("a-1")));
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QStringList inner;
        bool asked = false;
        connect(m_comms.get(), &CloudComms::asyncResult, this, [&](const QString &) {
            // The refused call emits asyncResult as well, which enters this lambda a second time.
            // The flag is set before that call, so the nested entry returns at once instead of
            // asking again without end.
            if (asked)
                return;
            asked = true;
            // This spy is made inside the handler, so it catches only what the second request
            // emits and not the result that led here.
            QSignalSpy refusal(m_comms.get(), &CloudComms::asyncResult);
            inner << (m_comms->sendOrders() ? QStringLiteral("ran") : QStringLiteral("refused"));
            if (!refusal.isEmpty())
                inner << refusal.first().at(0).toString();
        });
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        QCOMPARE(inner, (QStringList{"refused", "Orders are already being sent."}));
        // Two orders with two mails each. Had the second request been carried out, there would be
        // more.
        QCOMPARE(mails().size(), 4);
        QCOMPARE(filesIn(QStringLiteral("posted")), (QStringList{"a-1", "B-2"}));
    }

    // The tracking copy goes before any mail; when it fails no mail goes.
    void trackingCopyBeforeTheMails_data()
    {
        QTest::addColumn<bool>("storeWorks");
        QTest::newRow("intake copy made") << true;
        QTest::newRow("card store refuses") << false;
    }

    void trackingCopyBeforeTheMails()
    {
        QFETCH(bool, storeWorks);
        set("saveins3_b", true);
        // With userxd_b off the copy is a tracking card and no longer an order file under "rxd",
        // and the bucket set here does not exist, so the store refuses it.
        if (!storeWorks) {
            set("userxd_b", false);
            set("trackingBucket_s", QStringLiteral("vela-no-such-bucket"));
        }
        const QByteArray queued = fixture(QStringLiteral("B-2"));
        queue(QStringLiteral("B-2"), queued);
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        const bool ok = m_comms->sendOrders();
        // init() does not reset this key by name, so it goes here, before the checks. Removing it
        // is harmless in the row that never set it.
        Utils::settings->remove(QStringLiteral("userxd_b"));
        QCOMPARE(ok, storeWorks);
        Store setup;
        int code = -1;
        const QByteArray intake = setup.get(accountBucket, account + QStringLiteral("/rxd/B-2.vela"), &code);
        if (storeWorks) {
            QCOMPARE(code, 0);
            QCOMPARE(jsonOf(intake).value(QLatin1String("orderID")).toString(), QStringLiteral("B-2"));
            QCOMPARE(mails().size(), 2);
            QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"B-2"});
        } else {
            QCOMPARE(mails().size(), 0);
            QCOMPARE(filesIn(QStringLiteral("post")), QStringList{"B-2"});
            QVERIFY(!results.isEmpty());
            QVERIFY(!results.last().at(0).toString().isEmpty());
            QVERIFY2(results.last().at(0).toString().contains(QLatin1String("B-2")), qPrintable(results.last().at(0).toString()));
            // The content is compared and not the bytes, so this allows the order file to have
            // been written again in another layout, as long as no value changed.
            QCOMPARE(jsonOf(TestSupport::readFile(postPath(QStringLiteral("B-2")))), jsonOf(queued));
        }
        // The store keeps its objects from test to test. A copy left here would let a later check
        // find B-2 without a new upload.
        setup.remove(accountBucket, account + QStringLiteral("/rxd/B-2.vela"));
    }

    // The customer's name in the attachment names stays whole, whatever it
    // holds, and each attachment keeps its type.
    void customerNameInAttachmentNames_data()
    {
        QTest::addColumn<QString>("custName");
        QTest::addColumn<QString>("custAddr");
        QTest::addColumn<QString>("shown");
        // The semicolon becomes a comma in the attachment name, since a semicolon separates the
        // parameters of a mail header. The name comes from custName although an address is
        // present.
        QTest::newRow("semicolon") << "Smith; Jones" << "Smith; Jones\n1 Road" << "-Smith, Jones";
        // Without a name, the first line of the address is used, up to the line break. The
        // accented letters have to arrive unchanged.
        QTest::newRow("address line when no name") << "" << "Zo\u00eb; Bront\u00eb\n1 Road" << "-Zo\u00eb, Bront\u00eb";
        // Neither the percent sign nor the slash is replaced. The address "x" plays no part,
        // because there is a name.
        QTest::newRow("percent and slash") << "50% Blinds/Shades" << "x" << "-50% Blinds/Shades";
    }

    void customerNameInAttachmentNames()
    {
        QFETCH(QString, custName);
        QFETCH(QString, custAddr);
        QFETCH(QString, shown);
        set("inccust_b", true);
        set("jcsv_b", true);
        QJsonObject doc = jsonOf(fixture(QStringLiteral("B-2")));
        doc.insert(QStringLiteral("custName"), custName);
        doc.insert(QStringLiteral("custAddr"), custAddr);
        queue(QStringLiteral("B-2"), QJsonDocument(doc).toJson(QJsonDocument::Compact));
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        // The list returned by mails() is gone at the end of this statement, so the mail is copied
        // and not held by reference.
        const Mail bus = mails().at(0);
        QCOMPARE(bus.attachmentNames(), (QStringList{QStringLiteral("Order-B-2%1.html").arg(shown),
                                                     QStringLiteral("Worksheet-Order-B-2%1.html").arg(shown),
                                                     QStringLiteral("Worksheet-Order-B-2%1.csv").arg(shown),
                                                     QStringLiteral("Order-B-2.vela")}));
        QCOMPARE(bus.attachments.at(0).contentType, QStringLiteral("text/html"));
        QCOMPARE(bus.attachments.at(2).contentType, QStringLiteral("text/csv"));
    }

    // A confirmed order's card without the service's settings file goes
    // without a due date; the posting is whole: mailed once, filed as
    // posted, and a second run sends nothing again.
    void cardWithoutServiceSettingsStillPosts()
    {
        set("saveins3_b", true);
        set("userxd_b", false);
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        const bool ok = m_comms->sendOrders();
        Utils::settings->remove(QStringLiteral("userxd_b"));
        QVERIFY2(ok, qPrintable(m_comms->lastMessage()));
        QCOMPARE(results.last().at(0).toString(), QString());
        QCOMPARE(filesIn(QStringLiteral("post")), QStringList());
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"B-2"});
        Store setup;
        int code = -1;
        // With userxd_b off, a confirmed order is stored as a card under "cards/1/" in the
        // tracking bucket.
        const QJsonObject card = jsonOf(setup.get(trackingBucketName, account + QStringLiteral("/cards/1/B-2"), &code));
        QCOMPARE(code, 0);
        QCOMPARE(card.value(QLatin1String("listID")).toString(), QStringLiteral("conf"));
        QVERIFY(!card.contains(QLatin1String("due")));
        // The queue is empty by now, so this run succeeds without adding to the two mails counted
        // next.
        QVERIFY(m_comms->sendOrders());
        QCOMPARE(mails().size(), 2);
        setup.remove(trackingBucketName, account + QStringLiteral("/cards/1/B-2"));
    }

    // A partner order that went out marks the partner's items as ordered,
    // in the posted file and in the documents mailed after it.
    void partnerOrderMarksItsItems()
    {
        // The partner takes products of the "Vertical" kind. B-2 has one such item, its second, so
        // only that one should be ordered from the partner.
        QVERIFY(TestSupport::writeFile(Utils::dataFolder + QStringLiteral("/partner_suppliers.ini"),
                                       "partnerQuoteEmail=partner@partners.example\n"
                                       "quotables=Vertical, Partner Verticals\n"));
        queue(QStringLiteral("B-2"), withValue(fixture(QStringLiteral("B-2")), QStringLiteral("partnerQuoteRequested"), 2));
        const bool ok = m_comms->sendOrders();
        QFile::remove(Utils::dataFolder + QStringLiteral("/partner_suppliers.ini"));
        QVERIFY2(ok, qPrintable(m_comms->lastMessage()));
        const QList<Mail> sent = mails();
        // The partner's mail comes first, then the business and customer mails, whose documents
        // can therefore already show the items as ordered.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).field("to"), QStringLiteral("partner@partners.example"));
        QCOMPARE(sent.at(0).field("from"), businessSender());
        const QJsonArray items =
            jsonOf(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/B-2"))).value(QLatin1String("items")).toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).toObject().value(QLatin1String("poInfo")).toString(), QString());
        // The time is the fixed clock's 15:04:05 in twelve-hour form. The roller blind before it
        // is not a partner product and keeps an empty entry.
        QCOMPARE(items.at(1).toObject().value(QLatin1String("poInfo")).toString(),
                 QStringLiteral("21 Dec 2036 03:04pm,N/A,Vela Mobile Partner Order"));
    }

    // The queue may change while a run works through it: an order queued
    // meanwhile still goes in the same run, and one taken out of "post/"
    // meanwhile is neither looked for nor reported.
    void queueChangingDuringTheRun_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("posted");
        // "0-late" sorts before an order that has already gone. It is posted all the same, which a
        // run that only moved forward through a list made at the start would miss.
        QTest::newRow("order queued after the first went") << "0-late" << "" << QStringList{"0-late", "a-1", "B-2", "c-3"};
        QTest::newRow("order taken out after the first went") << "" << "B-2" << QStringList{"a-1", "c-3"};
    }

    void queueChangingDuringTheRun()
    {
        QFETCH(QString, added);
        QFETCH(QString, removed);
        QFETCH(QStringList, posted);
        for (const char *name : {"a-1", "B-2", "c-3"})
            queue(QString::fromLatin1(name), fixture(QString::fromLatin1(name)));
        bool changed = false;
        // The guard is the context of the connection below. It is declared after the flag and so
        // destroyed before it, which cuts the connection while the variables the lambda refers to
        // still exist.
        QObject guard;
        connect(m_comms.get(), &CloudComms::asyncResult, &guard, [&](const QString &) {
            // The change is made once, and only after a first order has reached "posted", so it
            // falls in the middle of the run and not before it.
            if (changed || filesIn(QStringLiteral("posted")).isEmpty())
                return;
            changed = true;
            // The new file is a copy of a-1 with its own ID, so that the ID inside agrees with the
            // file name.
            if (!added.isEmpty())
                queue(added, withValue(fixture(QStringLiteral("a-1")), QStringLiteral("orderID"), added));
            if (!removed.isEmpty())
                QVERIFY(QFile::remove(postPath(removed)));
        });
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        QVERIFY2(m_comms->sendOrders(), qPrintable(m_comms->lastMessage()));
        QVERIFY(changed);
        // Each text has to be empty. If the removed order were still looked for, its error would
        // show up here.
        for (const QList<QVariant> &r : qAsConst(results))
            QCOMPARE(r.at(0).toString(), QString());
        QCOMPARE(filesIn(QStringLiteral("posted")), posted);
        QCOMPARE(filesIn(QStringLiteral("post")), QStringList());
        // Two mails for each order in the row's list, so 8 when one was added and 4 when one was
        // taken out.
        QCOMPARE(mails().size(), 2 * posted.size());
    }

    // A stop asked for while an order is in hand is honoured after it.
    void stopAfterTheOrderInHand()
    {
        queue(QStringLiteral("a-1"), fixture(QStringLiteral("a-1")));
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        queue(QStringLiteral("c-3"), fixture(QStringLiteral("c-3")));
        QObject guard;
        // The stop is asked for from a result signal, while sendOrders() is still running. The
        // order in hand is finished with both mails and its move to "posted", and the next is not
        // begun. The guard ends the connection with this function.
        connect(m_comms.get(), &CloudComms::asyncResult, &guard, [this](const QString &) { m_comms->stopPosting(); });
        m_comms->sendOrders();
        QCOMPARE(filesIn(QStringLiteral("posted")), QStringList{"a-1"});
        QCOMPARE(filesIn(QStringLiteral("post")), (QStringList{"B-2", "c-3"}));
        QCOMPARE(mails().size(), 2);
    }

    // The event-driven form: each posted order queues the next step, and
    // the empty text ends the chain.
    void eventDrivenChain()
    {
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        queue(QStringLiteral("a-1"), fixture(QStringLiteral("a-1")));
        QVERIFY(m_comms->sendOrders()); // signs in
        queue(QStringLiteral("d-4"), fixture(QStringLiteral("d-4")));
        queue(QStringLiteral("c-3"), fixture(QStringLiteral("c-3")));
        // The first run already sent four mails. The log is cleared so that the four counted at
        // the end belong to c-3 and d-4 alone.
        m_mail.reset();
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        // Emitting the signal by hand takes the place of a finished order and starts the chain.
        // The work is done in later turns of the event loop, so the macros below keep that loop
        // running while they wait, for up to ten seconds each.
        emit m_comms->orderPosted();
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(QStringLiteral("post")), QStringList(), 10000);
        // One result for each of the two orders and one empty text for the end. The queue can be
        // empty shortly before that last one arrives, so the count is waited for separately.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 3, 10000);
        QCOMPARE(filesIn(QStringLiteral("posted")), (QStringList{"a-1", "B-2", "c-3", "d-4"}));
        const QList<Mail> sent = mails();
        QCOMPARE(sent.size(), 4);
        // c-3 goes first although d-4 was queued before it, so the chain follows the name order as
        // well.
        QCOMPARE(sent.at(0).field("subject"), QStringLiteral("Vela worksheet for Receipt c-3 12 High St"));
    }

    // A confirmed order of an account with a supplier order system goes
    // to the supplier before any mail; the export is recorded in the order
    // file at once, and a refused export sends no mail.
    void exportToTheSupplierBeforeTheMails_data()
    {
        QTest::addColumn<QString>("ftpUser");
        QTest::addColumn<QString>("businessRecipient");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<int>("mailsSent");
        QTest::newRow("exported and mailed") << "edi" << "" << true << 2;
        // The export has already happened when the business mail is refused. The order stays
        // queued for another run, but its file has to say that the supplier already has it.
        QTest::newRow("exported, business mail refused") << "edi" << "fail500@blinds.example" << true << 1;
        // This user can sign in to the supplier's server but is refused the upload, so the failure
        // comes from storing the file and not from the password.
        QTest::newRow("export refused") << "reader" << "" << false << 0;
    }

    void exportToTheSupplierBeforeTheMails()
    {
        QFETCH(QString, ftpUser);
        QFETCH(QString, businessRecipient);
        QFETCH(bool, exported);
        QFETCH(int, mailsSent);
        QTemporaryDir dir;
        // Declared after the temporary folder, so the server is destroyed first and its folder is
        // removed only after that.
        LoopbackPeer ftp;
        const QString home = dir.filePath(QStringLiteral("edi"));
        QVERIFY(SupplierPeers::startFtp(ftp, {{QStringLiteral("edi"), QStringLiteral("edi-post-pass"), home, QStringLiteral("elradfmw")},
                                              {QStringLiteral("reader"), QStringLiteral("reader-post-pass"),
                                               dir.filePath(QStringLiteral("reader")), QStringLiteral("elr")}}));
        // Both accounts form their password from the user name in the same way, so the row's user
        // is enough to choose the right one.
        const QString password = ftpUser + QStringLiteral("-post-pass");
        // The file can only be written once the server runs, because it contains the port the
        // server was given. The password is enciphered and then put into Base64 to fit on one text
        // line.
        QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/edi.cfg"),
                                       "ediEnabled=true\nediRemote=Blindata\nediScheme=ftp\n"
                                       "ediAddress=127.0.0.1:" + QByteArray::number(ftp.port()) + "\n"
                                       "ediUserName=" + ftpUser.toUtf8() + "\n"
                                       "ediUserPass=" + encipher(password.toUtf8()).toBase64() + "\n"
                                       "ediAccntCode=ACME01\nediAccntName=Blinds Ltd\n"));
        if (!businessRecipient.isEmpty())
            set("ordersem_s", businessRecipient);
        const QByteArray queued = fixture(QStringLiteral("B-2"));
        queue(QStringLiteral("B-2"), queued);

        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        const bool ok = m_comms->sendOrders();
        // Removed before the checks, so that no later order is exported because of this file.
        QFile::remove(Utils::cfgFolder + QStringLiteral("/edi.cfg"));
        // The run succeeds only in the first row: the export has to go through and the business
        // mail must not be refused.
        QCOMPARE(ok, exported && businessRecipient.isEmpty());
        QCOMPARE(mails().size(), mailsSent);

        // The backup holds the order as queued until the order is filed as
        // posted, whatever the export wrote into the order file since.
        QCOMPARE(jsonOf(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("b/B-2-b"))),
                 jsonOf(ok ? TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/B-2")) : queued));

        // This is the folder of the user "edi". In the refused row nothing is stored there, and
        // the read is expected to give no bytes.
        const QByteArray sent = TestSupport::readFile(home + QStringLiteral("/EDI-B-2.xml"));
        if (exported) {
            // What arrived at the server has to match the program's own copy of the export byte
            // for byte, so the transfer changed no line endings.
            QCOMPARE(sent, TestSupport::readFile(Utils::dataFolder + QStringLiteral("/tmp/EDI-B-2.xml")));
            QVERIFY(sent.contains("OrderID_=\"B-2\""));
            QVERIFY(!sent.contains("OrderType_"));
            // After a refused mail the order is still in "post", and the supplier's name and the
            // time of sending have to be there already, not only once it is filed.
            const QString state = ok ? QStringLiteral("posted/B-2") : QStringLiteral("post/B-2");
            const QJsonObject doc = jsonOf(TestSupport::readFile(Utils::ordersFolder + state));
            QCOMPARE(doc.value(QLatin1String("supplierRcpt")).toString(), QStringLiteral("Blindata"));
            QCOMPARE(doc.value(QLatin1String("sentDate")).toString(), QStringLiteral("2036-12-21T15:04:05.000"));
        } else {
            QVERIFY(sent.isEmpty());
            QCOMPARE(filesIn(QStringLiteral("post")), QStringList{"B-2"});
            QCOMPARE(jsonOf(TestSupport::readFile(postPath(QStringLiteral("B-2")))), jsonOf(queued));
            QVERIFY(!results.isEmpty());
            const QString last = results.last().at(0).toString();
            QVERIFY2(last.contains(QLatin1String("Not enough privileges")) && last.contains(QLatin1String("B-2")),
                     qPrintable(last));
            // The error text is meant to be shown to the user, so it must not repeat the password
            // used for the login.
            QVERIFY(!last.contains(password));
        }
    }

    // One order with a customer, salesperson, range and notes beyond ASCII,
    // posted with every copy switched on: each mail field and attachment,
    // the CSV, the order file, the tracking card, the worksheet copy and
    // the supplier's XML are read back by readers of their own (Python's
    // csv, json and XML parsers, xmllint) and hold the texts as typed.
    void typedNamesReachEveryCopy_data() { TypedNames::addRows("customer"); }

    void typedNamesReachEveryCopy()
    {
        QFETCH(QString, customer);
        const QString salesperson = QStringLiteral("Ren\u00e9e \u00d3 Briain");
        const QString range = QStringLiteral("Cr\u00e8me Br\u00fbl\u00e9e");
        // The notes hold a character that takes four bytes in UTF-8 and two units in a QString,
        // and a Unicode line separator that JSON allows inside a string. Both are easily lost or
        // split by code that counts units or lines.
        const QString notes = QStringLiteral("Fit \U0001F600 inside\u2028the recess");
        // The first line repeats the customer and the other two are the street and the town. The
        // supplier's XML is expected to hold those two as separate delivery lines, and the
        // apostrophe tests its quoting.
        const QString address = customer + QStringLiteral("\n2 Rue de l'\u00c9glise\nM\u00fcnster");

        Store setup;
        // The salesperson's name reaches the mails through the sign-in, so a second user is stored
        // for this test and chosen with userID_s.
        QVERIFY(setup.put(accountBucket, account + QStringLiteral("/uids/renee"), userRecord("8:" + salesperson.toUtf8() + ":x")));
        set("userID_s", QStringLiteral("renee"));
        set("inccust_b", true);
        set("jcsv_b", true);
        set("saveins3_b", true);
        set("userxd_b", false);
        set("ws2s3_b", true);
        QTemporaryDir dir;
        LoopbackPeer ftp;
        const QString home = dir.filePath(QStringLiteral("edi"));
        QVERIFY(SupplierPeers::startFtp(ftp, {{QStringLiteral("edi"), QStringLiteral("edi-post-pass"), home, QStringLiteral("elradfmw")}}));
        QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/edi.cfg"),
                                       "ediEnabled=true\nediRemote=Blindata\nediScheme=ftp\n"
                                       "ediAddress=127.0.0.1:" + QByteArray::number(ftp.port()) + "\n"
                                       "ediUserName=edi\nediUserPass=" + encipher("edi-post-pass").toBase64() + "\n"
                                       "ediAccntCode=ACME01\nediAccntName=Blinds Ltd\n"));

        QJsonObject doc = jsonOf(fixture(QStringLiteral("B-2")));
        doc.insert(QStringLiteral("custName"), customer);
        doc.insert(QStringLiteral("custAddr"), address);
        doc.insert(QStringLiteral("jobNotes"), notes);
        doc.insert(QStringLiteral("kvid"), QStringLiteral("K-9"));
        QJsonArray items = doc.value(QLatin1String("items")).toArray();
        QJsonObject first = items.at(0).toObject();
        first.insert(QStringLiteral("range"), range);
        first.insert(QStringLiteral("notes"), notes);
        items.replace(0, first);
        doc.insert(QStringLiteral("items"), items);
        // The orders, cards and copies that follow are all made from this one file, so a text that
        // differs later was changed on the way out.
        queue(QStringLiteral("B-2"), QJsonDocument(doc).toJson(QJsonDocument::Compact));

        const bool ok = m_comms->sendOrders();
        QFile::remove(Utils::cfgFolder + QStringLiteral("/edi.cfg"));
        Utils::settings->remove(QStringLiteral("userxd_b"));
        QVERIFY2(ok, qPrintable(m_comms->lastMessage()));

        // The mails.
        const QList<Mail> sent = mails();
        QCOMPARE(sent.size(), 2);
        const Mail &bus = sent.at(0);
        // simplified() applies to the whole expected subject: blanks at the ends go and runs of
        // them become one. The attachment names below use the customer's name exactly as typed.
        QCOMPARE(bus.field("subject"), QStringLiteral("Vela worksheet for Order B-2 %1").arg(customer).simplified());
        QCOMPARE(bus.field("from"), CloudComms::emailLocalPart(salesperson) + QStringLiteral(" <renee@") + mailDomainForTest
                                        + QLatin1Char('>'));
        // The comparison above relies on the program's own helper, so a mistake in it would go
        // unnoticed. Here the result is written out: blanks become hyphens and the accented
        // letters stay.
        QVERIFY2(bus.field("from").startsWith(QStringLiteral("Ren\u00e9e-\u00d3-Briain <")), qPrintable(bus.field("from")));
        const QString s = QLatin1Char('-') + customer;
        QCOMPARE(bus.attachmentNames(), (QStringList{QStringLiteral("Order-B-2%1.html").arg(s),
                                                     QStringLiteral("Worksheet-Order-B-2%1.html").arg(s),
                                                     QStringLiteral("Worksheet-Order-B-2%1.csv").arg(s),
                                                     QStringLiteral("Order-B-2.vela")}));
        QCOMPARE(sent.at(1).field("subject"), QStringLiteral("Your Order from Blinds Ltd"));

        // The documents, as an HTML reader other than Qt's reads them.
        auto htmlHolds = [this](const QByteArray &html, const QString &text) {
            QByteArray out;
            // The text is unescaped first, so a letter written as an entity counts the same as the
            // letter itself. Python returns 3 when the text is missing and another non-zero code
            // when it cannot read the file, so only 0 counts as found.
            const int rc = TestSupport::runPython(
                QStringLiteral("import html, sys\nt = html.unescape(open(sys.argv[1], encoding='utf-8').read())\n"
                               "sys.exit(0 if sys.argv[2] in t else 3)"),
                {writeTemp(html), text}, &out);
            return rc == 0;
        };
        // The first two attachments are the customer document and the worksheet. Both have to hold
        // the customer's name and the address line with the apostrophe.
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(htmlHolds(bus.attachments.at(i).data, customer), qPrintable(bus.attachments.at(i).filename));
            QVERIFY2(htmlHolds(bus.attachments.at(i).data, QStringLiteral("l'\u00c9glise")), qPrintable(bus.attachments.at(i).filename));
        }
        QVERIFY(htmlHolds(bus.attachments.at(1).data, range));
        QVERIFY(htmlHolds(sent.at(1).field("html").toUtf8(), customer));

        // The CSV, as Python's csv module reads it.
        QByteArray cells;
        // The rows are handed back as JSON, so that line breaks, commas and quotes inside a cell
        // reach the comparison without a second CSV reader.
        QCOMPARE(TestSupport::runPython(QStringLiteral("import csv, json, sys\n"
                                                       "r = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                                                       "sys.stdout.buffer.write(json.dumps(r).encode())"),
                                        {writeTemp(bus.attachments.at(2).data)}, &cells),
                 0);
        const QJsonArray rows = QJsonDocument::fromJson(cells).array();
        // This makes sure the fixed positions read below exist, and prints the whole table if they
        // do not.
        QVERIFY2(rows.size() >= 5, cells.constData());
        // The address has line breaks in it and still has to come back as one cell, the second of
        // the second row.
        QCOMPARE(rows.at(1).toArray().at(1).toString(), address);
        QCOMPARE(rows.at(1).toArray().at(5).toString(), notes);
        bool rangeRow = false;
        // Rows differ in length. QJsonArray returns an undefined value past its end, which reads
        // as an empty string, so a short row simply does not match. Range and notes have to be
        // found in the same row.
        for (const QJsonValue &row : rows)
            rangeRow = rangeRow || (row.toArray().at(4).toString() == range && row.toArray().at(15).toString() == notes);
        QVERIFY2(rangeRow, cells.constData());

        // The order file as it left by mail and as it was filed.
        auto pythonJson = [this](const QByteArray &bytes) {
            // Python writes the object back with the non-ASCII letters escaped, so the return path
            // does not depend on an encoding. If it cannot read the input, the output stays empty
            // and the value checks fail on an empty object.
            QByteArray out;
            TestSupport::runPython(QStringLiteral("import json, sys\nd = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                                  "sys.stdout.buffer.write(json.dumps(d).encode())"),
                                   {writeTemp(bytes)}, &out);
            return jsonOf(out);
        };
        // The mailed order file and the one filed under "posted" are written separately, so both
        // are read back.
        for (const QByteArray &file : {bus.attachments.at(3).data, TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/B-2"))}) {
            const QJsonObject read = pythonJson(file);
            QCOMPARE(read.value(QLatin1String("custName")).toString(), customer);
            QCOMPARE(read.value(QLatin1String("custAddr")).toString(), address);
            QCOMPARE(read.value(QLatin1String("jobNotes")).toString(), notes);
            QCOMPARE(read.value(QLatin1String("items")).toArray().at(0).toObject().value(QLatin1String("range")).toString(), range);
        }

        // The tracking card and the worksheet copy in the store.
        int code = -1;
        // The card is made from the order but is a document of its own; it passes through the same
        // Python reader before its texts are compared.
        const QJsonObject card = pythonJson(setup.get(trackingBucketName, account + QStringLiteral("/cards/1/B-2"), &code));
        QCOMPARE(code, 0);
        QCOMPARE(card.value(QLatin1String("custName")).toString(), customer);
        QCOMPARE(card.value(QLatin1String("jobNotes")).toString(), notes);
        const QByteArray sheet = setup.get(worksheetBucketName, account + QStringLiteral("/kv/K-9/B-2_ws.html"), &code);
        QCOMPARE(code, 0);
        QCOMPARE(QString::fromUtf8(sheet), bus.field("html"));

        // The supplier's XML: well-formed, its declared encoding read by
        // Python's parser.
        const QString xml = home + QStringLiteral("/EDI-B-2.xml");
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
        // waitForFinished() also returns false when the program could not be started, so a machine
        // without xmllint fails here and not at the exit code.
        QVERIFY(xmllint.waitForFinished(20000));
        QCOMPARE(xmllint.exitCode(), 0);
        QByteArray names;
        // The attributes of all elements are gathered in one table, so the checks need no
        // knowledge of the element structure. Where two elements share an attribute name, the
        // later one stays.
        QCOMPARE(TestSupport::runPython(QStringLiteral("import json, sys, xml.etree.ElementTree as ET\n"
                                                       "a = {}\n"
                                                       "for e in ET.parse(sys.argv[1]).iter(): a.update(e.attrib)\n"
                                                       "sys.stdout.buffer.write(json.dumps(a).encode())"),
                                        {xml}, &names),
                 0);
        const QJsonObject attributes = jsonOf(names);
        QCOMPARE(attributes.value(QLatin1String("DelFirstName_")).toString(), customer);
        // These are the second and third lines of the address. The first line repeats the
        // customer's name, which is checked in its own attribute above.
        QCOMPARE(attributes.value(QLatin1String("DelLine1_")).toString(), QStringLiteral("2 Rue de l'\u00c9glise"));
        QCOMPARE(attributes.value(QLatin1String("DelLine2_")).toString(), QStringLiteral("M\u00fcnster"));

        // The card and the second user would otherwise stay in the store for the tests that
        // follow.
        setup.remove(trackingBucketName, account + QStringLiteral("/cards/1/B-2"));
        setup.remove(accountBucket, account + QStringLiteral("/uids/renee"));
    }

    // A failed sign-in sends nothing.
    void signInFailureSendsNothing()
    {
        set("userID_s", QStringLiteral("nobody"));
        queue(QStringLiteral("B-2"), fixture(QStringLiteral("B-2")));
        QSignalSpy results(m_comms.get(), &CloudComms::asyncResult);
        QVERIFY(!m_comms->sendOrders());
        // There is a single result, since the run ends at the sign-in and does not go on to report
        // each order.
        QCOMPARE(results.size(), 1);
        QVERIFY(results.at(0).at(0).toString().startsWith(QLatin1String("Unknown user ID")));
        QCOMPARE(mails().size(), 0);
        // The order has not been touched, so it can go with the next run once the user is known.
        QCOMPARE(filesIn(QStringLiteral("post")), QStringList{"B-2"});
    }
};

// The moc file is included after this line because the Q_OBJECT class is declared in this source
// file and not in a header.
VELA_TEST_GUI_MAIN(TestPosting)
#include "tst_posting.moc"
