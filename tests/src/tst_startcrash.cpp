#include "appsettings.h"
#include "crashpoints.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QFileInfo>

// The start of the application killed at each of its changes: the next
// start still finds what the first one would have left.

namespace {

int startStep(const QStringList &)
{
    Utils::init();
    return 0;
}

} // namespace

class TestStartCrash : public QObject
{
    Q_OBJECT

    static QString catalogueStamp(const QString &key)
    {
        Utils::settings->sync();
        return Utils::settings->stringValue(key);
    }

private slots:
    void initTestCase()
    {
        VELA_SKIP_UNLESS_WATCHABLE();
        Utils::init();
    }

    // A data folder that is new (a new path in the settings, or the old one
    // gone) must get the whole catalogue and configuration from the next
    // sync, not only what changed since the stamps the settings still hold.
    void newDataFolderIsFetchedWhole()
    {
        const QString folder = TestSupport::homePath() + "/new data";
        auto prepare = [&] {
            QDir(folder).removeRecursively();
            Utils::settings->setValue(QStringLiteral("datapath"), folder);
            Utils::settings->setValue(QStringLiteral("V3VelaData"), QStringLiteral("2024-05-01 catalogue"));
            Utils::settings->setValue(QStringLiteral("VelaCfg"), QStringLiteral("2024-05-01 configuration"));
            Utils::settings->sync();
        };
        prepare();
        const CrashPoints::Run whole = CrashPoints::runStep({}, TestSupport::homePath(), 0);
        QCOMPARE(whole.exitCode, 0);
        QVERIFY(QFileInfo(folder + "/V3VelaData").isDir());
        QCOMPARE(catalogueStamp("V3VelaData"), QString());
        QCOMPARE(catalogueStamp("VelaCfg"), QString());

        for (int n = 1; n <= whole.changes; ++n) {
            // The settings store's own writes are killed in its own test.
            if (whole.changeList.value(n - 1).contains(".conf"))
                continue;
            prepare();
            const CrashPoints::Run cut = CrashPoints::runStep({}, TestSupport::homePath(), n);
            QVERIFY(cut.killed);
            const QString where = QStringLiteral("killed at change %1 of %2 (%3)").arg(n).arg(whole.changes).arg(cut.lastChange);
            const CrashPoints::Run next = CrashPoints::runStep({}, TestSupport::homePath(), 0);
            QCOMPARE(next.exitCode, 0);
            QVERIFY2(catalogueStamp("V3VelaData").isEmpty(), qPrintable("catalogue: " + where));
            QVERIFY2(catalogueStamp("VelaCfg").isEmpty(), qPrintable("configuration: " + where));
        }
    }
};

VELA_CRASH_TEST_MAIN(TestStartCrash, startStep)
#include "tst_startcrash.moc"
