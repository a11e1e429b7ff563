#include "crashpoints.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "cloudcomms.h"
#include "utils.h"
#include "zipit.h"

#include <QDirIterator>
#include <QNetworkProxy>
#include <QRandomGenerator>

// The order backup and the restore killed at each of their changes: the
// store holds the last backup whole, the one before or the new one, and its
// time is recorded only for one that arrived; a restore leaves every order
// whole, before or from the backup, and done again ends as an
// uninterrupted one.

using namespace AccountPeer;

namespace {

using Files = QMap<QString, QByteArray>;

// What a single-file write killed before its rename leaves in a folder:
// no list reads it as an order.
Files orders()
{
    Files files = TestSupport::filesBelow(Utils::ordersFolder);
    for (auto it = files.begin(); it != files.end();) {
        if (Utils::isSaveLeftover(QFileInfo(it.key()).fileName()))
            it = files.erase(it);
        else
            ++it;
    }
    return files;
}

void putOrders(const Files &files)
{
    QDir(Utils::ordersFolder).removeRecursively();
    for (const char *sub : {"in", "post", "posted", "xfer", "b"})
        QDir().mkpath(Utils::ordersFolder + QLatin1String(sub));
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + it.key(), it.value()));
}

// An order document with a long note of text that does not compress, so
// that its archive goes to the store in many sends.
QByteArray order(const QString &id, int noteBytes)
{
    QByteArray note(noteBytes / 4 * 3, Qt::Uninitialized);
    QRandomGenerator generator(quint32(qHash(id)));
    for (char &c : note)
        c = char(generator.bounded(256));
    return "{\"orderID\":\"" + id.toUtf8() + "\",\"orderNotes\":\"" + note.toBase64() + "\"}";
}

// The files of an archive, empty when it is not one.
Files unpacked(const QByteArray &archive)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    if (!TestSupport::writeFile(zip, archive) || !Zipit::unzip(zip, dir.filePath(QStringLiteral("x"))))
        return Files();
    return TestSupport::filesBelow(dir.filePath(QStringLiteral("x")));
}

int backupStep(const QStringList &args)
{
    Utils::init();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(args.value(0).toUInt())));
    CloudComms comms;
    const QString op = args.value(1);
    const QString answer = op == QLatin1String("backup") ? comms.backupOrders(false) : comms.restoreOrders(false);
    Utils::settings->sync();
    return answer.isEmpty() ? 0 : 1;
}

} // namespace

class TestBackupCrash : public QObject
{
    Q_OBJECT

    StoreForSteps m_account;

    QString backupKey() const { return CloudComms::orderBackupKey(account, QStringLiteral("anna")); }

    CrashPoints::Run step(const QString &op, int killAt) { return m_account.step(op, killAt); }

    static qint64 backupTime()
    {
        return QSettings(Utils::settings->fileName(), QSettings::IniFormat).value(QStringLiteral("backuptm"), 0).toLongLong();
    }

    // The changes of the job itself, but for the settings writer's own
    // steps (its own test kills it at each of them) and the bytes of a file
    // before the call that puts it in place; each send to the store, so
    // that an upload is cut in its middle.
    static QList<int> killPoints(const QStringList &changes)
    {
        QList<int> points;
        for (int i = 0; i < changes.size(); ++i) {
            const QString &c = changes.at(i);
            const bool settingsStep = c.contains(QLatin1String("/.config/")) && !c.startsWith(QLatin1String("rename"));
            const bool fileBytes = c.startsWith(QLatin1String("write /"));
            const bool ordersOrSends = c.contains(QLatin1String("/Orders")) || c.startsWith(QLatin1String("write socket"));
            if (!settingsStep && !fileBytes && ordersOrSends)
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

    void backupKilled()
    {
        const Files oldOrders{{"A", order("A", 2000)}};
        putOrders(oldOrders);
        Utils::settings->remove(QStringLiteral("backuptm"));
        Utils::settings->sync();
        QCOMPARE(step(QStringLiteral("backup"), 0).exitCode, 0);
        const QByteArray oldBackup = m_account.store().get(accountBucket, backupKey());
        QCOMPARE(unpacked(oldBackup).value("A"), oldOrders.value("A"));
        const qint64 oldTime = backupTime();
        QVERIFY(oldTime > 0);
        const QByteArray settingsBefore = TestSupport::readFile(Utils::settings->fileName());

        const Files newOrders{{"A", order("A", 2000)}, {"post/B", order("B", 400000)}, {"in/C", order("C", 1000)}};
        putOrders(newOrders);
        QVERIFY(m_account.store().put(accountBucket, backupKey(), oldBackup));
        const CrashPoints::Run whole = step(QStringLiteral("backup"), 0);
        QCOMPARE(whole.exitCode, 0);
        const QByteArray newBackup = m_account.store().get(accountBucket, backupKey());
        QCOMPARE(unpacked(newBackup).value("post/B"), newOrders.value("post/B"));

        for (const int n : killPoints(whole.changeList)) {
            QVERIFY(m_account.store().put(accountBucket, backupKey(), oldBackup));
            QVERIFY(TestSupport::writeFile(Utils::settings->fileName(), settingsBefore));
            putOrders(newOrders);
            const CrashPoints::Run cut = step(QStringLiteral("backup"), n);
            const QString where =
                QStringLiteral("killed at change %1 of %2 (%3)").arg(n).arg(whole.changes).arg(cut.lastChange);
            QVERIFY2(cut.killedOrDone(), qPrintable(where));

            int code = 0;
            const QByteArray stored = m_account.store().get(accountBucket, backupKey(), &code);
            QVERIFY2(code == 0 && (stored == oldBackup || unpacked(stored) == unpacked(newBackup)),
                     qPrintable(QStringLiteral("the store holds a cut backup of %1 bytes (%2); ").arg(stored.size()).arg(code) + where));
            QVERIFY2(backupTime() == oldTime || stored != oldBackup, qPrintable("time of a backup not made; " + where));
            QCOMPARE(orders(), newOrders);

            QVERIFY2(step(QStringLiteral("backup"), 0).exitCode == 0, qPrintable("again: " + where));
            QVERIFY2(unpacked(m_account.store().get(accountBucket, backupKey())) == unpacked(newBackup),
                     qPrintable("again: " + where));
        }
    }

    void restoreKilled()
    {
        const Files backedUp{{"A", order("A", 3000)}, {"post/B", order("B", 3000)}, {"in/C", order("C", 3000)},
                             {"posted/D", order("D", 3000)}};
        putOrders(backedUp);
        QCOMPARE(step(QStringLiteral("backup"), 0).exitCode, 0);
        // The device lost its orders but one of another day.
        const Files left{{"E", order("E", 3000)}};
        putOrders(left);
        const CrashPoints::Run whole = step(QStringLiteral("restore"), 0);
        QCOMPARE(whole.exitCode, 0);
        const Files restored = orders();
        QCOMPARE(restored.size(), 5);

        for (const int n : killPoints(whole.changeList)) {
            putOrders(left);
            const CrashPoints::Run cut = step(QStringLiteral("restore"), n);
            const QString where =
                QStringLiteral("killed at change %1 of %2 (%3)").arg(n).arg(whole.changes).arg(cut.lastChange);
            QVERIFY2(cut.killedOrDone(), qPrintable(where));
            const Files now = orders();
            for (auto it = now.constBegin(); it != now.constEnd(); ++it)
                QVERIFY2(it.value() == restored.value(it.key()), qPrintable(it.key() + " cut; " + where));

            QVERIFY2(step(QStringLiteral("restore"), 0).exitCode == 0, qPrintable("again: " + where));
            QVERIFY2(orders() == restored, qPrintable("again: " + where));
        }
    }
};

VELA_CRASH_TEST_MAIN(TestBackupCrash, backupStep)
#include "tst_backupcrash.moc"
