#include "appsettings.h"
#include "crashpoints.h"
#include "filesizelimit.h"
#include "inifile.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>

// The settings store killed at each of its changes while it writes, with
// room on the disk and with a disk that fills in the middle of the file:
// the next start reads the settings whole, as before or after the change,
// never a cut file and never the copy kept while the new one is checked.

namespace {

QStringList keysBefore()
{
    QStringList keys;
    for (int i = 0; i < 20; ++i)
        keys << QStringLiteral("key%1_s").arg(i);
    keys << QStringLiteral("revDet_b");
    keys.sort();
    return keys;
}

QStringList keysAfter()
{
    QStringList keys = keysBefore();
    keys.removeAll(QStringLiteral("key3_s"));
    keys << QStringLiteral("added_s") << QStringLiteral("other/added_i");
    keys.sort();
    return keys;
}

// The step in the child: one change of several keys, written with the disk
// full after `limit` bytes of a file (none when negative).
int changeStep(const QStringList &args)
{
    const int limit = args.value(0).toInt();
    // The disk stays full until the program ends, its last flush included.
    QScopedPointer<FileSizeLimit> full(limit < 0 ? nullptr : new FileSizeLimit(rlim_t(limit)));
    // Never destroyed, as the application's one store is not.
    AppSettings &s = *new AppSettings;
    s.remove(QStringLiteral("key3_s"));
    s.setValue(QStringLiteral("revDet_b"), false);
    s.setValue(QStringLiteral("added_s"), QStringLiteral("a new value"));
    s.setValue(QStringLiteral("other/added_i"), 7);
    s.sync();
    return s.status() == QSettings::NoError || limit >= 0 ? 0 : 1;
}

} // namespace

class TestAppSettingsCrash : public QObject
{
    Q_OBJECT

    QString m_file;

    // What a start of the application finds in the settings file.
    static QStringList keysOnStart()
    {
        const AppSettings s;
        QStringList keys = QSettings(s.fileName(), QSettings::IniFormat).allKeys();
        keys.sort();
        return keys;
    }

    void writeBefore()
    {
        QDir(QFileInfo(m_file).path()).removeRecursively();
        AppSettings s;
        for (int i = 0; i < 20; ++i)
            s.setValue(QStringLiteral("key%1_s").arg(i), QStringLiteral("value number %1").arg(i));
        s.setValue(QStringLiteral("revDet_b"), true);
        s.sync();
        QCOMPARE(s.status(), QSettings::NoError);
    }

private slots:
    void initTestCase()
    {
        VELA_SKIP_UNLESS_WATCHABLE();
        m_file = AppSettings().fileName();
    }

    void killedAtEachChange_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("changed"); // whether the change reaches the disk
        QTest::newRow("room on the disk") << -1 << true;
        QTest::newRow("disk full in the middle") << 300 << false;
        QTest::newRow("disk full at once") << 0 << false;
    }

    void killedAtEachChange()
    {
        QFETCH(int, limit);
        QFETCH(bool, changed);

        writeBefore();
        const CrashPoints::Run whole = CrashPoints::runStep({QString::number(limit)}, TestSupport::homePath(), 0);
        QVERIFY(whole.started);
        QCOMPARE(whole.exitCode, 0);
        QCOMPARE(keysOnStart(), changed ? keysAfter() : keysBefore());

        for (int n = 1; n <= whole.changes; ++n) {
            writeBefore();
            const CrashPoints::Run cut = CrashPoints::runStep({QString::number(limit)}, TestSupport::homePath(), n);
            const QString where =
                QStringLiteral("killed at change %1 of %2 (%3)").arg(n).arg(whole.changes).arg(cut.lastChange);
            QVERIFY2(cut.killed, qPrintable(where));

            const QStringList keys = keysOnStart();
            QVERIFY2(keys == keysBefore() || (changed && keys == keysAfter()),
                     qPrintable(keys.join(' ') + "; " + where));
            QVERIFY2(IniFile::isWrittenWhole(m_file, keys), qPrintable("cut; " + where));
            const AppSettings s;
            QVERIFY2(s.value(QStringLiteral("key0_s")) == QStringLiteral("value number 0"), qPrintable(where));

            // Done again, the change ends as it ends when nothing stopped it.
            const CrashPoints::Run again = CrashPoints::runStep({QString::number(limit)}, TestSupport::homePath(), 0);
            QVERIFY2(again.exitCode == 0, qPrintable("again: " + where));
            QVERIFY2(keysOnStart() == (changed ? keysAfter() : keysBefore()), qPrintable("again: " + where));
        }
    }
};

VELA_CRASH_TEST_MAIN(TestAppSettingsCrash, changeStep)
#include "tst_appsettingscrash.moc"
