#include "crashpoints.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "cloudcomms.h"
#include "utils.h"

#include <QDirIterator>
#include <QNetworkProxy>
#include <QRegularExpression>

// The account sync killed at each of its changes, as a flat battery or the
// task manager ends it: until the next sync the catalogue is whole, old or
// new, or plainly missing so that it is fetched again; no download time is
// recorded for data that is not in place whole; and the sync done again
// leaves exactly what a sync never interrupted leaves.

using namespace AccountPeer;

namespace {

using Files = QMap<QString, QByteArray>;

// What a single-file write killed before its rename leaves: never read as
// the file, and written under a new name by the next write.
const QRegularExpression writerLeftover(QStringLiteral("^[^/]+\\.[A-Za-z0-9]{6}$"));

// The data folder as the sync leaves it, but for the log, the scratch
// folder and its lock, which each run writes for itself.
Files dataFiles()
{
    Files files = TestSupport::filesBelow(Utils::dataFolder);
    for (auto it = files.begin(); it != files.end();) {
        if (it.key().startsWith(QLatin1String("logs/")) || it.key().startsWith(QLatin1String("tmp/"))
            || it.key() == QLatin1String(".tmp.lock") || writerLeftover.match(it.key()).hasMatch())
            it = files.erase(it);
        else
            ++it;
    }
    return files;
}

Files folderFiles(const QString &name)
{
    return TestSupport::filesBelow(Utils::dataFolder + QLatin1Char('/') + name);
}

// The settings file as the next start reads it, without the times of the
// checks themselves, which differ from run to run.
QVariantMap storedSettings()
{
    const QSettings file(Utils::settings->fileName(), QSettings::IniFormat);
    QVariantMap values;
    for (const QString &key : file.allKeys()) {
        if (!key.endsWith(QLatin1String("_chk")))
            values.insert(key, file.value(key));
    }
    return values;
}

// The step in the child: one sync job of the application, to its end, or
// ("start") only the start of the application.
int syncStep(const QStringList &args)
{
    Utils::init();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(args.value(0).toUInt())));
    const QString op = args.value(1);
    CloudComms comms;
    int code = 0;
    if (op == QLatin1String("catalogue"))
        code = comms.checkForNewEDIData(QStringLiteral("Acme"));
    else if (op == QLatin1String("product"))
        code = comms.checkForNewZip(QStringLiteral("V3VelaData"));
    else if (op == QLatin1String("universal"))
        comms.downloadUniversalSettings();
    else if (op == QLatin1String("productdb"))
        comms.downloadProductsDb();
    Utils::settings->sync();
    return code < 0 ? 1 : 0;
}

struct Objects
{
    QByteArray bucket;
    QString key;
    Files files; // an archive of these; a single file when the key has no ".zip"
};

} // namespace

Q_DECLARE_METATYPE(QList<Objects>)

class TestAccountSyncCrash : public QObject
{
    Q_OBJECT

    StoreForSteps m_account;

    CrashPoints::Run step(const QString &op, int killAt) { return m_account.step(op, killAt); }

    bool put(const QList<Objects> &objects)
    {
        for (const Objects &o : objects) {
            const QByteArray body = o.key.endsWith(QLatin1String(".zip")) ? archive(o.files) : o.files.first();
            if (!m_account.store().put(o.bucket, o.key, body))
                return false;
        }
        return true;
    }

    static void restore(const Files &data, const QByteArray &settings)
    {
        QDir(Utils::dataFolder).removeRecursively();
        for (auto it = data.constBegin(); it != data.constEnd(); ++it)
            QVERIFY(TestSupport::writeFile(Utils::dataFolder + QLatin1Char('/') + it.key(), it.value()));
        QVERIFY(TestSupport::writeFile(Utils::settings->fileName(), settings));
    }

    // The download times of the first sync made older, as the store's
    // times are to the second and the second sync must see newer objects.
    static void ageStamps(const QStringList &names)
    {
        QSettings file(Utils::settings->fileName(), QSettings::IniFormat);
        for (const QString &name : names) {
            if (file.contains(name))
                file.setValue(name, file.value(name).toDateTime().addSecs(-60));
        }
        file.remove(QStringLiteral("Acme_chk"));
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
        QTest::addColumn<QString>("folder"); // what must stay whole
        QTest::addColumn<QList<Objects>>("first");
        QTest::addColumn<QList<Objects>>("second");

        const QString cat = QStringLiteral("EDI/Acme.zip");
        const QString adj = account + QStringLiteral("/Acme_adj.zip");
        const Files oldCat{{"prices.csv", "old catalogue"},
                           {"Products/Roller.csv", "old roller"},
                           {"Products/Vertical.csv", "old vertical"}};
        const Files newCat{{"prices.csv", "new catalogue"},
                           {"Products/Roller.csv", "new roller"},
                           {"Products/Vertical.csv", "new vertical"},
                           {"Products/Venetian.csv", "new venetian"}};
        const Files oldAdj{{"prices.csv", "old adjusted"}, {"prod.ini", "[x]\n"}};
        const Files newAdj{{"prices.csv", "new adjusted"},
                           {"prod.ini", "[x]\n"},
                           {"Products/Roller.csv", "new adjusted roller"},
                           {"Products/Acme_adj_extras.csv", "new extras"}};
        using O = QList<Objects>;
        QTest::newRow("new catalogue and adjustments")
            << "catalogue"
            << "Acme" << O{{contentBucket, cat, oldCat}, {accountBucket, adj, oldAdj}}
            << O{{contentBucket, cat, newCat}, {accountBucket, adj, newAdj}};
        QTest::newRow("new adjustments") << "catalogue"
                                         << "Acme" << O{{contentBucket, cat, oldCat}, {accountBucket, adj, oldAdj}}
                                         << O{{accountBucket, adj, newAdj}};
        QTest::newRow("product data") << "product"
                                      << "V3VelaData" << O{{accountBucket, account + "/V3VelaData.zip", oldCat}}
                                      << O{{accountBucket, account + "/V3VelaData.zip", newCat}};
        QTest::newRow("account files")
            << "universal" << QString()
            << O{{accountBucket, account + "/loc.ini", {{"", "[General]\ndisable_ads=no\n"}}},
                 {accountBucket, account + "/edi_access.ini", {{"", "[General]\nediUser_s=first\n"}}}}
            << O{{accountBucket, account + "/loc.ini", {{"", "[General]\ndisable_ads=yes\n"}}},
                 {accountBucket, account + "/edi_access.ini",
                  {{"", "[General]\nediUser_s=second\nediPlace_s=dock\n"}}}};
    }

    void killedAtEachChange()
    {
        QFETCH(QString, op);
        QFETCH(QString, folder);
        QFETCH(QList<Objects>, first);
        QFETCH(QList<Objects>, second);

        // The device as the first sync left it, a day before the second.
        QDir(Utils::dataFolder).removeRecursively();
        for (const char *name : {"EDI/Acme.zip"})
            m_account.store().remove(contentBucket, QString::fromLatin1(name));
        for (const char *name : {"/Acme_adj.zip", "/V3VelaData.zip", "/loc.ini", "/edi_access.ini"})
            m_account.store().remove(accountBucket, account + QLatin1String(name));
        Utils::settings->setValue(QStringLiteral("catalogues_sl"), QStringList());
        for (const char *key : {"Acme", "Acme_adj", "Acme_chk", "V3VelaData", "ediUser_s", "ediPlace_s"})
            Utils::settings->remove(QString::fromLatin1(key));
        Utils::settings->sync();
        QVERIFY(put(first));
        if (!first.isEmpty())
            QCOMPARE(step(op, 0).exitCode, 0);
        ageStamps({"Acme", "Acme_adj", "V3VelaData"});
        if (op == QLatin1String("universal")) {
            // The files carry the object's time; made older in the same way.
            for (const char *name : {"loc.ini", "edi_access.ini"})
                QVERIFY(Utils::setModified(Utils::dataFolder + QLatin1Char('/') + QLatin1String(name),
                                           QDateTime::currentDateTime().addDays(-1)));
        }
        const Files oldFolder = folder.isEmpty() ? Files() : folderFiles(folder);
        const Files beforeData = dataFiles();
        const QVariantMap beforeSettings = storedSettings();
        const QByteArray beforeSettingsFile = TestSupport::readFile(Utils::settings->fileName());
        const QMap<QString, QDateTime> beforeTimes = fileTimes();

        QVERIFY(put(second));
        const CrashPoints::Run whole = step(op, 0);
        QVERIFY(whole.started);
        QCOMPARE(whole.exitCode, 0);
        const Files afterData = dataFiles();
        const QVariantMap afterSettings = storedSettings();
        const QMap<QString, QDateTime> afterTimes = fileTimes();
        const Files newFolder = folder.isEmpty() ? Files() : folderFiles(folder);
        QVERIFY(afterData != beforeData);

        for (const int n : killPoints(whole.changeList)) {
            restore(beforeData, beforeSettingsFile);
            for (auto it = beforeTimes.constBegin(); it != beforeTimes.constEnd(); ++it)
                Utils::setModified(it.key(), it.value());
            const CrashPoints::Run cut = step(op, n);
            const QString where = QStringLiteral("killed at change %1 of %2 (%3)")
                                      .arg(n)
                                      .arg(whole.changes)
                                      .arg(cut.lastChange);
            QVERIFY2(cut.killedOrDone(), qPrintable(where));

            // The settings are readable with every key of before or after.
            const QVariantMap settings = storedSettings();
            for (const QString &key : beforeSettings.keys())
                QVERIFY2(settings.contains(key), qPrintable(key + " lost; " + where));

            if (!folder.isEmpty()) {
                // Whole, old or new, or missing so that it is fetched again;
                // and a download time only for what is in place whole.
                const Files now = folderFiles(folder);
                QVERIFY2(now == oldFolder || now == newFolder || now.isEmpty(),
                         qPrintable(folder + " is a mixture: " + QStringList(now.keys()).join(' ') + "; " + where));
                for (const QString &name : {folder, folder + QStringLiteral("_adj")}) {
                    if (settings.value(name) == afterSettings.value(name) && afterSettings.value(name) != beforeSettings.value(name))
                        QVERIFY2(now == newFolder, qPrintable(name + " recorded before its data is in place; " + where));
                }
            } else {
                // Each file is its old or its new copy, and what the account
                // file sets is in the settings when its newer time is on it.
                for (const QString &name : {QStringLiteral("loc.ini"), QStringLiteral("edi_access.ini")}) {
                    const QByteArray now = dataFiles().value(name);
                    QVERIFY2(now == beforeData.value(name) || now == afterData.value(name),
                             qPrintable(name + " cut; " + where));
                }
                const QString edi = Utils::dataFolder + QStringLiteral("/edi_access.ini");
                if (Utils::fileLastModified(edi) == afterTimes.value(edi))
                    QVERIFY2(settings.value("ediPlace_s") == afterSettings.value("ediPlace_s"),
                             qPrintable("account file taken for merged; " + where));
            }

            // The next start, still without a connection, has the
            // catalogue of before or after, whole.
            if (!folder.isEmpty() && !oldFolder.isEmpty()) {
                QCOMPARE(step(QStringLiteral("start"), 0).exitCode, 0);
                const Files now = folderFiles(folder);
                QVERIFY2(now == oldFolder || now == newFolder,
                         qPrintable(folder + " at the next start: " + QStringList(now.keys()).join(' ') + "; " + where));
            }

            // Done again, the sync ends as an uninterrupted one ends.
            const CrashPoints::Run again = step(op, 0);
            QVERIFY2(again.exitCode == 0, qPrintable("again: " + where));
            QVERIFY2(dataFiles() == afterData, qPrintable("again: " + difference(dataFiles(), afterData) + "; " + where));
            QVERIFY2(storedSettings() == afterSettings, qPrintable("again, settings; " + where));
        }
    }

private:
    // The changes of the job itself, from its first request on, but for the
    // settings writer's own steps (its own test kills it at each of them)
    // and the bytes of a file before the call that puts it in place.
    static QList<int> killPoints(const QStringList &changes)
    {
        QList<int> points;
        bool started = false;
        QSet<QString> sockets;
        for (int i = 0; i < changes.size(); ++i) {
            const QString &c = changes.at(i);
            const bool send = c.startsWith(QLatin1String("write socket:"));
            started = started || send;
            const bool settingsStep = c.contains(QLatin1String("/.config/")) && !c.startsWith(QLatin1String("rename"));
            const bool fileBytes = c.startsWith(QLatin1String("write /"));
            // A request's first bytes; the rest of it changes nothing more.
            const bool laterBytes = send && sockets.contains(c);
            sockets.insert(c);
            if (started && !settingsStep && !fileBytes && !laterBytes)
                points << i + 1;
        }
        return points;
    }

    static QString difference(const Files &got, const Files &wanted)
    {
        QStringList names;
        for (auto it = got.constBegin(); it != got.constEnd(); ++it) {
            if (wanted.value(it.key(), "\1") != it.value())
                names << it.key();
        }
        for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
            if (!got.contains(it.key()))
                names << QStringLiteral("no ") + it.key();
        }
        return names.join(' ');
    }

    static QMap<QString, QDateTime> fileTimes()
    {
        QMap<QString, QDateTime> times;
        for (const char *name : {"loc.ini", "edi_access.ini"}) {
            const QString path = Utils::dataFolder + QLatin1Char('/') + QLatin1String(name);
            if (QFileInfo::exists(path))
                times.insert(path, Utils::fileLastModified(path));
        }
        return times;
    }
};

VELA_CRASH_TEST_MAIN(TestAccountSyncCrash, syncStep)
#include "tst_accountsynccrash.moc"
