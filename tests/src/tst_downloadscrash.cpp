#include "crashpoints.h"
#include "sqlitecli.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "cloudcomms.h"
#include "dcloudcomms.h"
#include "processlauncher.h"
#include "productdb.h"
#include "settings.h"
#include "userprompt.h"
#include "utils.h"
#include "velaadvertisement.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QRegularExpression>

// The version check and its installer, the advertisement download, and the
// product database's download, upload and edits, each killed at its changes
// to files and peers: the next start finds every file, stored object and
// recorded time, stamp or flag as it was before the job or as the job leaves
// it, never a record of data that is not in place whole, and the job done
// again ends as an uninterrupted one, with nothing left of the cut writes.

using namespace AccountPeer;

namespace {

using Files = QMap<QString, QByteArray>;
using State = QMap<QString, QByteArray>;

const QByteArray none("<none>");

// Bytes that do not compress, so that a download or an upload goes in many
// writes.
QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

const QByteArray installerBytes = "MZ" + noise(300000, 7);

QByteArray versionFile(const QString &version, const QByteArray &installer = QByteArray())
{
    QByteArray ini = "[VelaMobile]\nversion=" + version.toUtf8() + "\nlastUpdate="
        + QByteArray::number(QDateTime::currentSecsSinceEpoch() - 86400) + "\nupdateMaxDelay=10\n";
    if (!installer.isEmpty())
        ini += "sha256=" + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + "\n";
    return ini;
}

QString productDbKey()
{
    return CloudComms::productDbKey(account, QStringLiteral("anna"));
}

// What a single-file write killed before its rename leaves, as the next
// start tells it.
QStringList leftovers()
{
    QStringList names;
    for (const QString &name : TestSupport::filesBelow(Utils::dataFolder).keys()) {
        if (!name.startsWith(QLatin1String("tmp/")) && Utils::isDataSaveLeftover(name.section(QLatin1Char('/'), -1)))
            names << name;
    }
    return names;
}

// The check as its worker runs it, here on the thread of the step.
class CheckingComms : public CloudComms
{
public:
    using CloudComms::_versionCheck;
};

// The step in the child: one job of the application, to its end.
int downloadStep(const QStringList &args)
{
    Utils::init();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(args.value(0).toUInt())));
    const QString op = args.value(1);
    int code = 1;
    if (op == QLatin1String("check")) {
        CheckingComms comms;
        comms._versionCheck();
        code = comms.getVersionCheckResult().value(0).toBool() ? 0 : 1;
    } else if (op == QLatin1String("install")) {
        // Started, the application ends at once with 0; any prompt is a
        // failure.
        RecordingPrompt prompt;
        UserPrompt::install(&prompt);
        RecordingProcessLauncher launcher;
        launcher.setResult(true);
        ProcessLauncher::install(&launcher);
        CloudComms comms;
        comms.installLatestVersion();
    } else if (op == QLatin1String("ads")) {
        VelaAdvertisement::refreshAdData();
        code = 0;
    } else if (op == QLatin1String("dbdown")) {
        CloudComms comms;
        comms.downloadProductsDb();
        code = Settings::productDbModified() ? 1 : 0;
    } else if (op == QLatin1String("dbup")) {
        DCloudComms comms;
        comms.syncDB();
        code = Settings::productDbModified() ? 1 : 0;
    } else if (op == QLatin1String("dbseed")) {
        ProductDb db;
        code = db.addProduct(QStringLiteral("Roller")) ? 0 : 1;
    } else if (op == QLatin1String("dbedit")) {
        // Done again after a kill that came after its commit, the add fails
        // on the row already there; what the file holds is checked.
        ProductDb db;
        db.addSupplier(QStringLiteral("Roller"), QStringLiteral("Sun Co"));
        code = 0;
    }
    Utils::settings->sync();
    return code;
}

} // namespace

class TestDownloadsCrash : public QObject
{
    Q_OBJECT

    StoreForSteps m_account;
    Files m_data;
    QByteArray m_settings;

    CrashPoints::Run step(const QString &op, int killAt) { return m_account.step(op, killAt); }

    void setValue(const QString &key, const QVariant &value)
    {
        Utils::settings->setValue(key, value);
        Utils::settings->sync();
    }

    // The device and the store before the job.
    void arrange(const QString &op)
    {
        QDir(Utils::dataFolder).removeRecursively();
        QDir().mkpath(Utils::dataFolder);
        for (const char *key : {"vchk_lm", "ad_data", "dbmod"})
            Utils::settings->remove(QLatin1String(key));
        setValue(QStringLiteral("installerBucket_s"), QString::fromLatin1(contentBucket));
        const QString data = Utils::dataFolder + QLatin1Char('/');
        const QDateTime earlier(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        if (op == QLatin1String("check") || op == QLatin1String("install")) {
            QVERIFY(TestSupport::writeFile(data + "vchk.ini", versionFile("4.2.0")));
            setValue(QStringLiteral("vchk_lm"), earlier);
            QVERIFY(m_account.store().put(contentBucket, CloudComms::versionFileKey(),
                                          versionFile("4.3.0", installerBytes) + ";" + noise(20000, 3).toHex() + "\n"));
            QVERIFY(m_account.store().put(contentBucket, CloudComms::installerKey(), installerBytes));
        } else if (op == QLatin1String("ads")) {
            // Mid-cycle of two advertisements; the new archive has three,
            // and the publisher's own weights file went into it.
            QVERIFY(TestSupport::writeFile(data + "ad_data/ad_data.ini", "[General]\nads=2, a, http://a.test, a.png, a.png, "
                                                                         "3, b, http://b.test, b.png, b.png\n"));
            QVERIFY(TestSupport::writeFile(data + "ad_data/ad_weights.ini", "[General]\nweights=1, 3\n"));
            QVERIFY(TestSupport::writeFile(data + "ad_data/img/a.png", noise(5000, 1)));
            setValue(QStringLiteral("ad_data"), earlier);
            const Files fresh{{"ad_data.ini", "[General]\nads=1, c, http://c.test, c.png, c.png, 1, d, http://d.test, "
                                              "d.png, d.png, 1, e, http://e.test, e.png, e.png\n"},
                              {"ad_weights.ini", "[General]\nweights=1, 1\n"},
                              {"img/c.png", noise(60000, 2)}};
            QVERIFY(m_account.store().put(contentBucket, QStringLiteral("ads/ad_data.zip"), archive(fresh)));
        } else if (op == QLatin1String("dbdown")) {
            QVERIFY(TestSupport::writeFile(data + "db/products.db3", "old database " + noise(1000, 4)));
            setValue(QStringLiteral("dbmod"), true);
            QVERIFY(m_account.store().put(accountBucket, productDbKey(), "new database " + noise(200000, 5)));
        } else if (op == QLatin1String("dbup")) {
            QVERIFY(TestSupport::writeFile(data + "db/products.db3", "new database " + noise(300000, 6)));
            setValue(QStringLiteral("dbmod"), true);
            QVERIFY(m_account.store().put(accountBucket, productDbKey(), "old database"));
        } else if (op == QLatin1String("dbedit")) {
            QCOMPARE(step(QStringLiteral("dbseed"), 0).exitCode, 0);
            // Uploaded since.
            setValue(QStringLiteral("dbmod"), false);
        }
        m_data = TestSupport::filesBelow(Utils::dataFolder);
        m_settings = TestSupport::readFile(Utils::settings->fileName());
    }

    // Back to the state `arrange` made, but for the store, which each run
    // finds as the one before left it, unless it is what the job changes.
    void restore(const QString &op)
    {
        QDir(Utils::dataFolder).removeRecursively();
        for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
            QVERIFY(TestSupport::writeFile(Utils::dataFolder + QLatin1Char('/') + it.key(), it.value()));
        QVERIFY(TestSupport::writeFile(Utils::settings->fileName(), m_settings));
        if (op == QLatin1String("dbup"))
            QVERIFY(m_account.store().put(accountBucket, productDbKey(), "old database"));
    }

    // "file:", "dir:" and "rows:" name what is in the data folder, "set:" a
    // stored setting, "store:" an object of the account bucket; a leading
    // "?" marks what may also be missing until the next start, "~" what the
    // job may leave in any form until it is done (no reader takes it as
    // data before then).
    State state(const QStringList &names)
    {
        State s;
        const QSettings stored(Utils::settings->fileName(), QSettings::IniFormat);
        for (const QString &marked : names) {
            const QString name = marked.mid(marked.startsWith(QLatin1Char('?')) || marked.startsWith(QLatin1Char('~')) ? 1 : 0);
            const QString what = name.section(QLatin1Char(':'), 1);
            const QString path = Utils::dataFolder + QLatin1Char('/') + what;
            QByteArray value = none;
            if (name.startsWith(QLatin1String("file:")) && QFileInfo(path).isFile()) {
                value = TestSupport::readFile(path);
            } else if (name.startsWith(QLatin1String("dir:")) && QFileInfo(path).isDir()) {
                value.clear();
                // The writers' scratch files are never read as data.
                static const QRegularExpression scratch(QStringLiteral("(\\.new|\\.lock|\\.[^./]+\\.[A-Za-z0-9]{6})$"));
                const Files files = TestSupport::filesBelow(path);
                for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
                    if (!scratch.match(it.key()).hasMatch())
                        value += it.key().toUtf8() + '\0' + it.value() + '\0';
                }
            } else if (name.startsWith(QLatin1String("rows:")) && QFileInfo(path).isFile()) {
                value.clear();
                for (const QStringList &row : SqliteCli::rows(path, QStringLiteral("SELECT product, supplier, range, colour "
                                                                                    "FROM Products ORDER BY 1, 2, 3, 4")))
                    value += row.join(QLatin1Char('|')).toUtf8() + '\n';
            } else if (name.startsWith(QLatin1String("set:")) && stored.contains(what)) {
                value = stored.value(what).toString().toUtf8();
            } else if (name.startsWith(QLatin1String("store:"))) {
                int code = 0;
                const QByteArray body = m_account.store().get(accountBucket, what, &code);
                if (code == 0)
                    value = body;
            }
            s.insert(marked, value);
        }
        return s;
    }

    // The changes of the job, but for the settings writer's own steps (its
    // own test kills it at each of them) and the bytes of a file after the
    // first ones; of each request its first bytes.
    static QList<int> killPoints(const QStringList &changes)
    {
        QList<int> points;
        QSet<QString> written;
        for (int i = 0; i < changes.size(); ++i) {
            const QString &c = changes.at(i);
            const bool settingsStep = c.contains(QLatin1String("/.config/")) && !c.startsWith(QLatin1String("rename"));
            const bool logStep = c.contains(QLatin1String("/logs/"));
            const bool laterBytes = c.startsWith(QLatin1String("write ")) && written.contains(c);
            written.insert(c);
            if (!settingsStep && !logStep && !laterBytes)
                points << i + 1;
        }
        return points;
    }

private slots:
    void initTestCase()
    {
        VELA_SKIP_UNLESS_WATCHABLE();
        QVERIFY(m_account.start());
    }

    void cleanupTestCase() { m_account.stop(); }

    void killedAtEachChange_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("tracked");
        // "A>B": A as the job leaves it only with B as the job leaves it.
        QTest::addColumn<QStringList>("records");
        using L = QStringList;
        QTest::newRow("version check") << "check" << L{"file:vchk.ini", "set:vchk_lm"}
                                       << L{"set:vchk_lm>file:vchk.ini"};
        QTest::newRow("installer") << "install" << L{"file:vchk.ini", "set:vchk_lm", "file:tmpInstaller.exe"}
                                   << L{"set:vchk_lm>file:vchk.ini"};
        // The folder is put in place whole, or missing (the whole archive is
        // fetched again); the weights that came with it are reset after.
        QTest::newRow("advertisements") << "ads" << L{"?dir:ad_data/img", "?file:ad_data/ad_data.ini", "~file:ad_data/ad_weights.ini", "set:ad_data"}
                                        << L{"set:ad_data>~file:ad_data/ad_weights.ini"};
        QTest::newRow("product database download")
            << "dbdown" << L{"file:db/products.db3", "set:dbmod"} << L{"set:dbmod>file:db/products.db3"};
        QTest::newRow("product database upload")
            << "dbup" << L{"file:db/products.db3", "store:" + productDbKey(), "set:dbmod"}
            << L{"set:dbmod>store:" + productDbKey()};
        QTest::newRow("product database edit")
            << "dbedit" << L{"rows:db/products.db3", "set:dbmod"} << L{"rows:db/products.db3>set:dbmod"};
    }

    void killedAtEachChange()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, tracked);
        QFETCH(QStringList, records);

        arrange(op);
        // As every run below starts, so that its changes come in the same
        // order.
        restore(op);
        const State before = state(tracked);
        const CrashPoints::Run whole = step(op, 0);
        QVERIFY(whole.started);
        QCOMPARE(whole.exitCode, 0);
        const State after = state(tracked);
        QVERIFY(after != before);

        for (const int n : killPoints(whole.changeList)) {
            restore(op);
            const CrashPoints::Run cut = step(op, n);
            const QString where =
                QStringLiteral("killed at change %1 of %2 (%3)").arg(n).arg(whole.changes).arg(cut.lastChange);
            QVERIFY2(cut.killedOrDone(), qPrintable(where));

            const State now = state(tracked);
            for (const QString &name : tracked)
                QVERIFY2(name.startsWith(QLatin1Char('~')) || now.value(name) == before.value(name)
                             || now.value(name) == after.value(name)
                             || (name.startsWith(QLatin1Char('?')) && now.value(name) == none),
                         qPrintable(name + " is neither before nor after the job; " + where));
            for (const QString &rule : records) {
                const QString record = rule.section(QLatin1Char('>'), 0, 0);
                const QString data = rule.section(QLatin1Char('>'), 1);
                if (now.value(record) == after.value(record) && after.value(record) != before.value(record))
                    QVERIFY2(now.value(data) == after.value(data),
                             qPrintable(record + " as the job leaves it, " + data + " not; " + where));
            }

            // The next start is a minute or more later.
            for (const QString &name : leftovers())
                QVERIFY(Utils::setModified(Utils::dataFolder + QLatin1Char('/') + name,
                                           QDateTime::currentDateTime().addSecs(-120)));
            const CrashPoints::Run again = step(op, 0);
            QVERIFY2(again.exitCode == 0, qPrintable("again: " + where));
            QVERIFY2(state(tracked) == after, qPrintable("again: " + where));
            QVERIFY2(leftovers().isEmpty(), qPrintable("again, left: " + leftovers().join(' ') + "; " + where));
        }
    }
};

VELA_CRASH_TEST_MAIN(TestDownloadsCrash, downloadStep)
#include "tst_downloadscrash.moc"
