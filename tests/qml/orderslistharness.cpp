/*
 * Puts real order files and local servers under the window tests of the orders page. One reused
 * VelaOrder writes each order as in progress and then moves it on to the wanted state, while the
 * peers stand in for the store, the mail service and the web server. The setup starts the peers
 * and points the settings at them before it publishes both objects to an engine. The peers must be
 * running before configure(), since it asks them for their addresses. Orders are shared with the
 * page only through the files below Utils::ordersFolder.
 */
#include "orderslistharness.h"

#include "../src/tst_accountsync_support.h"

#include "appsettings.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

namespace {

const QString mailDomainForTest = QStringLiteral("mg.orders.example");
const QByteArray trackingBucketName("vela-track-test");
const QByteArray worksheetBucketName("vela-ws-test");

// Each entry is joined directly to Utils::ordersFolder and then to a file name, so it needs its
// trailing slash; the empty entry is the orders folder itself. A folder missing here is passed
// over by reset() and files().
const QStringList stateSubFolders{QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/"),
                                  QStringLiteral("xfer/"), QStringLiteral("b/")};

// An absent or unreadable value gives an invalid QDateTime, so make() checks that the field is
// present before it calls this.
QDateTime isoTime(const QVariant &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

} // namespace

// ---- OrderMaker ----------------------------------------------------------------

OrderMaker::OrderMaker(QObject *parent) : QObject(parent)
{
    m_order = new VelaOrder(this);
    m_order->createModels(nullptr, &m_modelParent);
}

OrderMaker::~OrderMaker()
{
    // Members are destroyed before the QObject base deletes its children, so without this delete
    // the order would outlive m_modelParent, which createModels() was given.
    delete m_order;
}

// Fills the shared order, saves it as in progress, and then lets the switch carry that saved file
// to the requested state. A failed step returns an empty string at once, without the final clear;
// the clear at the start of the next call covers that.
QString OrderMaker::make(int state, const QVariantMap &fields)
{
    VelaOrder &o = *m_order;
    o.clear(true);
    o.set_orderID(fields.contains(QStringLiteral("id")) ? fields.value(QStringLiteral("id")).toString() : o.newOrderID());
    const QString id = o.orderID();
    o.set_custAddress(fields.value(QStringLiteral("custAddress")).toString());
    o.set_custEmail(fields.value(QStringLiteral("custEmail")).toString());
    o.set_custPhone(fields.value(QStringLiteral("custPhone")).toString());
    o.set_orderNotes(fields.value(QStringLiteral("orderNotes")).toString());
    o.set_confirmed(fields.value(QStringLiteral("confirmed")).toBool());
    if (fields.value(QStringLiteral("pif")).toBool())
        o.set_properties(QVariantMap{{QStringLiteral("pif"), true}});
    // The type and length are set only along with an appointment time. A missing apType becomes
    // "Survey" and a missing apmins becomes 0.
    if (fields.contains(QStringLiteral("apmnt"))) {
        o.set_appointment(isoTime(fields.value(QStringLiteral("apmnt"))));
        o.set_apType(fields.value(QStringLiteral("apType"), QStringLiteral("Survey")).toString());
        o.set_apmins(fields.value(QStringLiteral("apmins")).toInt());
    }
    if (fields.contains(QStringLiteral("date")))
        o.set_date(isoTime(fields.value(QStringLiteral("date"))));
    o.setSupplierRcpt(fields.value(QStringLiteral("supplierRcpt")).toString());
    o.setXfer(QString(), fields.value(QStringLiteral("xfrom")).toString());
    o.set_sendEmailToCustomer(true);
    o.set_changed(true);
    // This save comes first for every state, because the moves below take the in-progress file as
    // their source.
    if (!o.saveOrder(0))
        return QString();

    bool ok = true;
    switch (state) {
    case VelaOrder::Received:
        ok = VelaOrder::moveOrder(id, VelaOrder::InProgress, VelaOrder::Received);
        break;
    case VelaOrder::InProgress:
        break;
    case VelaOrder::ForPosting:
        ok = o.saveOrder(1);
        break;
    case VelaOrder::Posted:
        // The && keeps posted() from running when the save for posting has failed.
        ok = o.saveOrder(1) && o.posted(id);
        break;
    case VelaOrder::ForTransfer:
        ok = o.xferOrderTo(fields.value(QStringLiteral("xto")).toString());
        break;
    // Deleting the in-progress order is what produces the backup, so the file is afterwards known
    // by the ID with "-b" added: order "X" is returned as "X-b".
    case VelaOrder::Backup:
        ok = o.deleteOrder(id, VelaOrder::InProgress);
        break;
    // An unknown state is reported as a failure, but the in-progress file saved above stays on
    // disk.
    default:
        ok = false;
    }
    if (!ok)
        return QString();
    // The time is set after the last move, because only then does the file stand under its final
    // folder and name; the steps above still write and move it.
    if (fields.contains(QStringLiteral("modified"))) {
        const QString name = state == VelaOrder::Backup ? id + QStringLiteral("-b") : id;
        Utils::setModified(Utils::orderFilePath(state, name), isoTime(fields.value(QStringLiteral("modified"))));
    }
    o.clear(true);
    return state == VelaOrder::Backup ? id + QStringLiteral("-b") : id;
}

bool OrderMaker::move(const QString &orderID, int from, int to)
{
    return VelaOrder::moveOrder(orderID, VelaOrder::OrderState(from), VelaOrder::OrderState(to));
}

void OrderMaker::reset()
{
    // Only plain files directly inside the folders are removed; the folders themselves stay for
    // the next save.
    for (const QString &sub : stateSubFolders) {
        const QString folder = Utils::ordersFolder + sub;
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + f);
    }
}

void OrderMaker::clearBackups()
{
    const QString folder = Utils::ordersFolder + QStringLiteral("b/");
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + f);
}

QStringList OrderMaker::files() const
{
    QStringList all;
    for (const QString &sub : stateSubFolders) {
        for (const QString &f : QDir(Utils::ordersFolder + sub).entryList(QDir::Files))
            all << sub + f;
    }
    // Sorting the joined list makes the result independent of the order of stateSubFolders, so a
    // test can compare it with a fixed list.
    all.sort();
    return all;
}

// Content that is not a JSON object comes back as an empty map, so a test should check for an
// expected key rather than for the call's success.
QVariantMap OrderMaker::read(const QString &relative) const
{
    return QJsonDocument::fromJson(TestSupport::readFile(Utils::ordersFolder + relative)).object().toVariantMap();
}

// ---- PostingPeers ----------------------------------------------------------------

PostingPeers::PostingPeers(QObject *parent) : QObject(parent) {}

PostingPeers::~PostingPeers()
{
    stop();
}

// Starts the store, the mail service and the web server in that order and gives up at the first
// failure. Peers already started are then left running until stop(), which the destructor calls.
bool PostingPeers::start()
{
    using namespace AccountPeer;
    if (!m_storeDir.isValid())
        return false;
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return false;
    if (!m_store.start(node, {QStringLiteral(VELA_PEERS_DIR "/s3peer.js"), QStringLiteral("--dir"), m_storeDir.path(),
                              QStringLiteral("--bucket"), QString::fromLatin1(accountBucket), QStringLiteral("--bucket"),
                              QString::fromLatin1(contentBucket), QStringLiteral("--bucket"),
                              QString::fromLatin1(trackingBucketName), QStringLiteral("--bucket"),
                              QString::fromLatin1(worksheetBucketName), QStringLiteral("--key-id"),
                              QString::fromLatin1(keyId), QStringLiteral("--secret"), QString::fromLatin1(secret),
                              QStringLiteral("--endpoint"), QStringLiteral("vela.test"), QStringLiteral("--lifetime"),
                              QStringLiteral("290")}))
        return false;
    // The proxy setting is made before the user record is put, so that requests for the made-up
    // endpoint name go to the local store.
    m_store.useAsProxy();
    Store setup;
    if (!setup.put(accountBucket, account + QStringLiteral("/uids/anna"), userRecord("7:Anna Smith:x")))
        return false;
    if (!m_mail.start(mailDomainForTest, QStringLiteral("mail-credential"), 290))
        return false;
    return m_web.start(QStringLiteral(VELA_PYTHON),
                       {QStringLiteral(VELA_PEERS_DIR "/replypeer.py"), QStringLiteral("--lifetime"),
                        QStringLiteral("290"), QStringLiteral("--until-stdin-closes")},
                       10000);
}

// Runs from cleanupTestCase() and again from the destructor, so every step here has to bear being
// repeated. The proxy is cleared as well, or later requests would still be sent to a store that
// has gone.
void PostingPeers::stop()
{
    m_store.stop();
    LoopbackPeer::clearProxy();
    m_mail.stop();
    m_web.stop();
}

// Must follow a successful start(), because the mail URL and the web port are read from the
// running peers. The account settings are written first and the ones for posting are added to
// them.
void PostingPeers::configure()
{
    AccountPeer::configure();
    AppSettings *s = Utils::settings;
    s->setValue(QStringLiteral("trackingBucket_s"), QString::fromLatin1(trackingBucketName));
    s->setValue(QStringLiteral("wsbucket_s"), QString::fromLatin1(worksheetBucketName));
    s->setValue(QStringLiteral("mgurl"), m_mail.messagesUrl());
    s->setValue(QStringLiteral("mailDomain_s"), mailDomainForTest);
    s->setValue(QStringLiteral("netCheckEndpoint_s"), webBase() + QStringLiteral("/head-only"));
    s->setValue(QStringLiteral("fixMissingCodes"), false);
    s->sync();
    TestSupport::installDocumentTemplates();
}

QString PostingPeers::mailBase() const
{
    return m_mail.base();
}

QString PostingPeers::webBase() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_web.port());
}

// Turns each accepted request into one map. Attachment names collect in a list, while a repeated
// to, subject or from part replaces the earlier one. Two attachment parts a.pdf and b.pdf give
// attachments [a.pdf, b.pdf]; a mail without any still has the key, with an empty list.
QVariantList PostingPeers::mails()
{
    QVariantList result;
    for (const QJsonValue &r : m_mail.requests()) {
        const QJsonObject request = r.toObject();
        if (request.contains(QLatin1String("rejected")))
            continue;
        QVariantMap mail;
        QStringList attachments;
        for (const MailPeer::Part &part : MailPeer::partsOf(request)) {
            if (part.name == QLatin1String("attachment"))
                attachments << part.filename;
            else if (part.name == QLatin1String("to") || part.name == QLatin1String("subject")
                     || part.name == QLatin1String("from"))
                mail.insert(part.name, QString::fromUtf8(part.data));
        }
        mail.insert(QStringLiteral("attachments"), attachments);
        result << mail;
    }
    return result;
}

// Counts without the filter of mails(): after three requests of which one was rejected this gives
// 3, while mails() holds two entries.
int PostingPeers::mailRequests()
{
    return m_mail.requests().size();
}

void PostingPeers::resetMail()
{
    m_mail.reset();
}

// ---- OrdersListSetup ----------------------------------------------------------------

OrdersListSetup::OrdersListSetup(bool realWebView) : WindowTestSetup(realWebView) {}

// The peers run and the settings point at them before an engine exists, so no page can start with
// other addresses. A failed start ends the whole run, since the tests could not post anything.
void OrdersListSetup::applicationAvailable()
{
    WindowTestSetup::applicationAvailable();
    m_peers = new PostingPeers(this);
    if (!m_peers->start())
        qFatal("the loopback peers of the orders page did not start");
    m_peers->configure();
    m_maker = new OrderMaker(this);
}

// Quick Test makes an engine for each test file, and all of them get these same two objects.
// Orders and recorded mails therefore carry over until a test resets them.
void OrdersListSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    WindowTestSetup::qmlEngineAvailable(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("peers"), m_peers);
    engine->rootContext()->setContextProperty(QStringLiteral("orderMaker"), m_maker);
}

// The window is taken down while the peers still answer. The maker is deleted here, but m_peers is
// only stopped and goes with its parent.
void OrdersListSetup::cleanupTestCase()
{
    WindowTestSetup::cleanupTestCase();
    delete m_maker;
    m_maker = nullptr;
    if (m_peers)
        m_peers->stop();
}
