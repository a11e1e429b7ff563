#include "crashpoints.h"
#include "mailpeer.h"
#include "supplierpeers.h"
#include "testsupport.h"
#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "cloudcomms.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QXmlStreamReader>

// A posting run and a fetch of incoming transfers, killed at their changes
// to files and peers as a flat battery or the task manager ends them: the
// next start finds every order whole in one list, and the same run done
// again to its end posts each one, with only the order in flight at the
// kill going out a second time.

using namespace AccountPeer;

namespace {

const QString mailDomainForTest = QStringLiteral("mg.crash.example");
const QString business = QStringLiteral("orders@blinds.example");
const QString receiver = QStringLiteral("bob");

QString ordersFolder()
{
    return Utils::ordersFolder;
}

QJsonObject jsonOf(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// An order as it stands, without what each loading or posting makes anew
// (its times, the items' own numbers), so that two postings of one order
// compare equal.
QJsonObject contentOf(const QByteArray &bytes)
{
    QJsonObject o = jsonOf(bytes);
    for (const char *key : {"date", "date_quote", "date_conf", "sentDate"})
        o.remove(QLatin1String(key));
    QJsonArray items = o.value(QLatin1String("items")).toArray();
    for (int i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        item.remove(QLatin1String("itemID"));
        items[i] = item;
    }
    o.insert(QLatin1String("items"), items);
    return o;
}

// What the customer ordered: the address and each blind's product and
// size, which every save of the posting keeps.
QStringList blindsOf(const QJsonObject &order)
{
    QStringList blinds{order.value(QLatin1String("custAddr")).toString()};
    for (const QJsonValue &v : order.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        blinds << QStringLiteral("%1 %2 %3x%4")
                      .arg(item.value(QLatin1String("product")).toString(), item.value(QLatin1String("color")).toString())
                      .arg(item.value(QLatin1String("width")).toInt())
                      .arg(item.value(QLatin1String("drop")).toInt());
    }
    return blinds;
}

QJsonObject contentOf(const QString &path)
{
    return contentOf(TestSupport::readFile(path));
}

// The step in the child, as the application runs it from the orders page:
// "post" sends the queue, "fetch" takes in what other users sent.
int crashStep(const QStringList &args)
{
    Utils::init();
    // The store's peer stands in for every host name of the store.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(args.value(1).toUInt())));
    QObject modelsParent;
    VelaOrder order;
    order.createModels(nullptr, &modelsParent);
    CloudComms comms(&order);
    if (args.value(0) == QLatin1String("post"))
        return comms.sendOrders() ? 0 : 1;
    if (args.value(0) == QLatin1String("fetch")) {
        comms.asyncGetTransfers();
        return 0;
    }
    return 2;
}

// The changes at which a kill is tried: every change but bytes written to a
// file, where the first write of a row stands for the row; of the writes to
// a socket the first and the last, so that a kill falls between the parts
// of a request. The folders a start makes count once: they are there
// already.
QList<int> killPoints(const QStringList &changes)
{
    QList<int> points;
    bool starting = true;
    for (int i = 0; i < changes.size(); ++i) {
        const QString &c = changes.at(i);
        const bool folder = c.startsWith(QLatin1String("mkdir "));
        if (starting && folder && !points.isEmpty())
            continue;
        starting = starting && (folder || i == 0);
        // An open that the write after it follows leaves nothing a kill at
        // that write would not leave.
        if (c.startsWith(QLatin1String("open ")) && i + 1 < changes.size()
            && changes.at(i + 1).startsWith(QLatin1String("write ") + c.mid(5)))
            continue;
        if (c.startsWith(QLatin1String("write "))) {
            const bool first = i == 0 || changes.at(i - 1) != c;
            const bool last = i + 1 == changes.size() || changes.at(i + 1) != c;
            const bool socket = c.startsWith(QLatin1String("write socket:"));
            // An unnamed file becomes visible only by the link after it.
            if (c.endsWith(QLatin1String("(deleted)")) || !(first || (socket && last)))
                continue;
        }
        points << i + 1;
    }
    return points;
}

// The blinds of order `id` in the supplier's document, or -1 when the
// document is cut (a half-sent upload stands under its final name at the
// peer until the order goes again).
int exportedBlinds(const QByteArray &xml, const QString &id)
{
    QXmlStreamReader reader(xml);
    int blinds = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == QLatin1String("TEDIOrderDetails_Details")
            && reader.attributes().value(QLatin1String("OrderID_")) == id)
            ++blinds;
    }
    return reader.hasError() ? -1 : blinds;
}

} // namespace

class TestPostingCrash : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QTemporaryDir m_storeDir;
    QTemporaryDir m_ftpDir;
    LoopbackPeer m_store;
    LoopbackPeer m_ftp;
    MailPeer m_mail;
    QScopedPointer<Store> m_setup;

    QString ftpHome() const { return m_ftpDir.filePath(QStringLiteral("edi")); }

    // Business and customer mails of each order, counted by the order
    // document each business mail carries and the address of each
    // customer mail; a cut request is no mail.
    struct Mails
    {
        QMap<QString, int> business;
        QMap<QString, int> customer;
    };
    Mails mails()
    {
        Mails m;
        const QJsonArray requests = m_mail.requests();
        for (const QJsonValue &r : requests) {
            const QJsonObject request = r.toObject();
            if (request.contains(QLatin1String("rejected")))
                continue;
            QString to;
            QString id;
            for (const MailPeer::Part &p : MailPeer::partsOf(request)) {
                if (p.name == QLatin1String("to"))
                    to = QString::fromUtf8(p.data);
                if (p.name == QLatin1String("attachment") && p.filename.endsWith(QLatin1String(".vela")))
                    id = jsonOf(p.data).value(QLatin1String("orderID")).toString();
            }
            if (to == business)
                ++m.business[id];
            else
                ++m.customer[to];
        }
        return m;
    }

    void resetPeers(const QStringList &storeKeys)
    {
        m_mail.reset();
        QDir(ftpHome()).removeRecursively();
        QDir().mkpath(ftpHome());
        for (const QString &key : storeKeys)
            m_setup->remove(accountBucket, key);
    }

    void resetOrders(const QMap<QString, QByteArray> &queued)
    {
        QDir(ordersFolder()).removeRecursively();
        for (const char *sub : {"in", "post", "posted", "xfer", "b"})
            QDir().mkpath(ordersFolder() + QLatin1String(sub));
        for (auto it = queued.constBegin(); it != queued.constEnd(); ++it)
            QVERIFY(TestSupport::writeFile(ordersFolder() + it.key(), it.value()));
        Utils::settings->sync();
    }

    static QByteArray fixture(const QString &name)
    {
        return TestSupport::readFile(TestSupport::dataPath(QStringLiteral("posting/orders/") + name));
    }

    QStringList stepArgs(const QString &op) const { return {op, QString::number(m_store.port())}; }

private slots:
    void initTestCase()
    {
        VELA_SKIP_UNLESS_WATCHABLE();
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        QVERIFY(TestSupport::installDocumentTemplates());

        QVERIFY(startStore(m_store, m_storeDir.path(), {QStringLiteral("--like-service"), QStringLiteral("yes")}));
        m_store.useAsProxy();
        m_setup.reset(new Store);
        QVERIFY(m_setup->put(accountBucket, account + QStringLiteral("/uids/anna"), userRecord("7:Anna Smith:x")));
        QVERIFY(m_mail.start(mailDomainForTest, QStringLiteral("mail-credential"), 250));
        QVERIFY(SupplierPeers::startFtp(m_ftp, {{QStringLiteral("edi"), QStringLiteral("edi-post-pass"), ftpHome(),
                                                 QStringLiteral("elradfmw")}}));

        configure();
        AppSettings *s = Utils::settings;
        s->setValue(QStringLiteral("mgurl"), m_mail.messagesUrl());
        s->setValue(QStringLiteral("mailDomain_s"), mailDomainForTest);
        s->setValue(QStringLiteral("fixMissingCodes"), false);
        s->setValue(QStringLiteral("busem_s"), business);
        s->setValue(QStringLiteral("bus_s"), QStringLiteral("Blinds Ltd"));
        s->setValue(QStringLiteral("userName_s"), QStringLiteral("Anna Smith"));
        s->sync();
    }

    void cleanupTestCase()
    {
        m_setup.reset();
        m_store.stop();
        LoopbackPeer::clearProxy();
        m_mail.stop();
        m_ftp.stop();
    }

    // A posting run killed at its changes: a transfer to another user, an
    // order that goes to the supplier and into the tracking intake, and a
    // receipt. After each kill every order is whole in one list, and an
    // order filed as done has every copy whole where it went; the run done
    // again ends as one that nothing stopped, and only the order in flight
    // at the kill went out twice.
    void postingKilled_data()
    {
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("transfers");
        QTest::newRow("transfer, supplier export and receipt") << QStringList{"B-2", "c-3"} << QStringList{"d-4"};
    }

    void postingKilled()
    {
        QFETCH(QStringList, queued);
        QFETCH(QStringList, transfers);

        AppSettings *s = Utils::settings;
        s->setValue(QStringLiteral("saveins3_b"), true);
        const QString ediConfig = Utils::cfgFolder + QStringLiteral("/edi.cfg");
        QVERIFY(TestSupport::writeFile(ediConfig, "ediEnabled=true\nediRemote=Blindata\nediScheme=ftp\n"
                                                  "ediAddress=127.0.0.1:" + QByteArray::number(m_ftp.port()) + "\n"
                                                  "ediUserName=edi\nediUserPass=" + encipher("edi-post-pass").toBase64() + "\n"
                                                  "ediAccntCode=ACME01\nediAccntName=Blinds Ltd\n"));
        QMap<QString, QByteArray> files;
        QStringList storeKeys;
        QStringList all;
        for (const QString &id : queued) {
            files.insert(QStringLiteral("post/") + id, fixture(id));
            storeKeys << intakeKeyOf(id);
            all << id;
        }
        for (const QString &id : transfers) {
            QJsonObject o = jsonOf(fixture(id));
            o.insert(QStringLiteral("xto"), receiver);
            files.insert(QStringLiteral("xfer/") + id, QJsonDocument(o).toJson(QJsonDocument::Compact));
            storeKeys << transferKeyOf(id);
            all << id;
        }
        const QString exportName = QStringLiteral("/EDI-B-2.xml");
        auto waitingIn = [&files](const QString &id) {
            return files.contains(QStringLiteral("post/") + id) ? QStringLiteral("post/") : QStringLiteral("xfer/");
        };

        // The run to its end: what every run after a kill must end with.
        resetPeers(storeKeys);
        resetOrders(files);
        const CrashPoints::Run whole = CrashPoints::runStep(stepArgs(QStringLiteral("post")), m_data.path(), 0);
        QVERIFY(whole.started);
        QCOMPARE(whole.exitCode, 0);
        QStringList done;
        QMap<QString, QJsonObject> expected;
        for (const QString &id : all) {
            done << QStringLiteral("b/") + id + QStringLiteral("-b") << QStringLiteral("posted/") + id;
            expected.insert(id, contentOf(ordersFolder() + QStringLiteral("posted/") + id));
        }
        done.sort();
        QCOMPARE(TestSupport::orderFiles(), done);
        const Mails wholeMails = mails();
        for (const QString &id : queued)
            QCOMPARE(wholeMails.business.value(id), 1);
        const int exportedItems = jsonOf(fixture(QStringLiteral("B-2"))).value(QLatin1String("items")).toArray().size();
        QCOMPARE(exportedBlinds(TestSupport::readFile(ftpHome() + exportName), QStringLiteral("B-2")), exportedItems);

        // Every copy of an order that left, as the run to its end made it.
        auto copiesWhole = [&](const QString &id, const Mails &m) -> QString {
            if (transfers.contains(id)) {
                int code = -1;
                const QByteArray sent = m_setup->get(accountBucket, transferKeyOf(id), &code);
                return code == 0 && jsonOf(sent) == jsonOf(files.value(QStringLiteral("xfer/") + id))
                           ? QString()
                           : QStringLiteral("transfer not in the store whole");
            }
            if (m.business.value(id) < 1)
                return QStringLiteral("never mailed");
            const QString customer = expected.value(id).value(QLatin1String("custEmail")).toString();
            if (!customer.isEmpty() && m.customer.value(customer) < 1)
                return QStringLiteral("no mail to the customer");
            int code = -1;
            const QByteArray intake = m_setup->get(accountBucket, intakeKeyOf(id), &code);
            if (code != 0 || jsonOf(intake).value(QLatin1String("orderID")).toString() != id)
                return QStringLiteral("no intake copy");
            if (id == QLatin1String("B-2")
                && exportedBlinds(TestSupport::readFile(ftpHome() + exportName), id) != exportedItems)
                return QStringLiteral("supplier export not whole");
            return QString();
        };

        const QList<int> points = killPoints(whole.changeList);
        QSet<QByteArray> seen;
        for (int n : points) {
            resetPeers(storeKeys);
            resetOrders(files);
            const CrashPoints::Run cut = CrashPoints::runStep(stepArgs(QStringLiteral("post")), m_data.path(), n);
            const QString where = QStringLiteral("killed at change %1 of %2 (%3); files: %4")
                                      .arg(n)
                                      .arg(whole.changes)
                                      .arg(cut.lastChange, TestSupport::orderFiles().join(QLatin1Char(' ')));
            QVERIFY2(cut.killedOrDone(), qPrintable(where));

            // Each order is in one list, whole; one filed as done left whole.
            const Mails before = mails();
            for (const QString &id : all) {
                const QString waiting = waitingIn(id);
                const bool queuedStill = QFile::exists(ordersFolder() + waiting + id);
                const bool posted = QFile::exists(ordersFolder() + QStringLiteral("posted/") + id);
                QVERIFY2(queuedStill != posted, qPrintable(id + ": in both lists or in none; " + where));
                const QJsonObject doc = contentOf(ordersFolder() + (posted ? QStringLiteral("posted/") : waiting) + id);
                QVERIFY2(blindsOf(doc) == blindsOf(jsonOf(files.value(waiting + id))),
                         qPrintable(id + ": not whole; " + where));
                if (posted) {
                    const QString copies = copiesWhole(id, before);
                    QVERIFY2(copies.isEmpty(), qPrintable(id + " filed as done, but " + copies + "; " + where));
                }
            }
            for (const QString &f : TestSupport::orderFiles())
                QVERIFY2(jsonOf(TestSupport::readFile(ordersFolder() + f)).contains(QLatin1String("orderID")),
                         qPrintable(f + ": not an order; " + where));

            // What the next start finds; two kills that leave the same
            // need the run done again only once.
            QByteArray found;
            QDirIterator it(ordersFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                found += it.filePath().toUtf8() + QJsonDocument(contentOf(it.filePath())).toJson(QJsonDocument::Compact);
            }
            for (auto m = before.business.constBegin(); m != before.business.constEnd(); ++m)
                found += m.key().toUtf8() + QByteArray::number(m.value());
            for (auto m = before.customer.constBegin(); m != before.customer.constEnd(); ++m)
                found += m.key().toUtf8() + QByteArray::number(m.value());
            found += QByteArray::number(exportedBlinds(TestSupport::readFile(ftpHome() + exportName), QStringLiteral("B-2")));
            for (const QString &key : storeKeys) {
                int code = -1;
                found += QByteArray::number(m_setup->get(accountBucket, key, &code).size()) + QByteArray::number(code);
            }
            if (seen.contains(found))
                continue;
            seen.insert(found);

            // The next start does the same run again, to its end.
            m_mail.reset();
            const CrashPoints::Run again = CrashPoints::runStep(stepArgs(QStringLiteral("post")), m_data.path(), 0);
            QVERIFY2(again.exitCode == 0, qPrintable("again: " + where));
            QVERIFY2(TestSupport::orderFiles() == done, qPrintable("again: " + TestSupport::orderFiles().join(' ') + "; " + where));
            const Mails after = mails();
            Mails both = before;
            for (auto it = after.business.constBegin(); it != after.business.constEnd(); ++it)
                both.business[it.key()] += it.value();
            for (auto it = after.customer.constBegin(); it != after.customer.constEnd(); ++it)
                both.customer[it.key()] += it.value();
            int twice = 0;
            for (const QString &id : all) {
                QVERIFY2(contentOf(ordersFolder() + QStringLiteral("posted/") + id) == expected.value(id),
                         qPrintable(id + ": posted otherwise; " + where));
                const QString copies = copiesWhole(id, both);
                QVERIFY2(copies.isEmpty(), qPrintable(id + ": " + copies + "; " + where));
                const int sent = both.business.value(id);
                QVERIFY2(sent <= 2, qPrintable(id + ": mailed " + QString::number(sent) + " times; " + where));
                const int customerSent = both.customer.value(expected.value(id).value(QLatin1String("custEmail")).toString());
                QVERIFY2(customerSent <= 2, qPrintable(id + ": customer mailed " + QString::number(customerSent) + " times; " + where));
                twice += qMax(0, sent - 1);
            }
            QVERIFY2(twice <= 1, qPrintable("more than the order in flight mailed twice; " + where));
        }
        QFile::remove(ediConfig);
        s->remove(QStringLiteral("saveins3_b"));
        s->sync();
    }

    // The fetch of what other users sent, killed at each of its changes:
    // a transfer is in "in/" whole or still in the store (or both, when the
    // kill came between the two), never lost and never cut; the fetch done
    // again leaves it received once and gone from the store.
    void fetchKilled()
    {
        const QString name = QStringLiteral("t-7");
        QJsonObject o = jsonOf(fixture(QStringLiteral("a-1")));
        o.insert(QStringLiteral("orderID"), name);
        o.insert(QStringLiteral("xfrom"), receiver);
        const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
        const QString key = CloudComms::transferKey(account, QStringLiteral("anna"), name);
        const QString received = QStringLiteral("in/") + name;
        auto reset = [&] {
            resetOrders({});
            Utils::settings->remove(QStringLiteral("postcheck"));
            Utils::settings->sync();
            QVERIFY(m_setup->put(accountBucket, key, body));
        };
        auto inStore = [&] {
            int code = -1;
            const QByteArray stored = m_setup->get(accountBucket, key, &code);
            return code == 0 && stored == body;
        };

        reset();
        const CrashPoints::Run whole = CrashPoints::runStep(stepArgs(QStringLiteral("fetch")), m_data.path(), 0);
        QVERIFY(whole.started);
        QCOMPARE(whole.exitCode, 0);
        QCOMPARE(TestSupport::orderFiles(), QStringList{received});
        QCOMPARE(TestSupport::readFile(ordersFolder() + received), body);
        QVERIFY(!inStore());

        QSet<QByteArray> seen;
        for (int n : killPoints(whole.changeList)) {
            reset();
            const CrashPoints::Run cut = CrashPoints::runStep(stepArgs(QStringLiteral("fetch")), m_data.path(), n);
            const QString where = QStringLiteral("killed at change %1 of %2 (%3); files: %4")
                                      .arg(n)
                                      .arg(whole.changes)
                                      .arg(cut.lastChange, TestSupport::orderFiles().join(QLatin1Char(' ')));
            QVERIFY2(cut.killedOrDone(), qPrintable(where));
            const bool here = TestSupport::orderFiles() == QStringList{received};
            QVERIFY2(here || TestSupport::orderFiles().isEmpty(), qPrintable("more than the transfer; " + where));
            QVERIFY2(!here || TestSupport::readFile(ordersFolder() + received) == body, qPrintable("cut; " + where));
            QVERIFY2(here || inStore(), qPrintable("lost; " + where));
            const QByteArray found = TestSupport::orderFiles().join(' ').toUtf8() + QByteArray::number(inStore());
            if (seen.contains(found))
                continue; // done again once already from what this kill left
            seen.insert(found);

            const CrashPoints::Run again = CrashPoints::runStep(stepArgs(QStringLiteral("fetch")), m_data.path(), 0);
            QVERIFY2(again.exitCode == 0, qPrintable("again: " + where));
            QVERIFY2(TestSupport::orderFiles() == QStringList{received}, qPrintable("again: " + TestSupport::orderFiles().join(' ') + "; " + where));
            QVERIFY2(TestSupport::readFile(ordersFolder() + received) == body, qPrintable("again: cut; " + where));
            QVERIFY2(!inStore(), qPrintable("again: still in the store; " + where));
        }
    }

private:
    static QString intakeKeyOf(const QString &id) { return CloudComms::intakeKey(account, id); }
    static QString transferKeyOf(const QString &id) { return CloudComms::transferKey(account, receiver, id); }
};

VELA_CRASH_TEST_GUI_MAIN(TestPostingCrash, crashStep)
#include "tst_postingcrash.moc"
