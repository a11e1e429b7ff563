/*
 * Checks how a crash is named, logged and remembered. One test compares crashCodeName with a table
 * of codes. The other starts the CRASH_CHILD program with a kind of crash as its argument, then
 * inspects what it leaves behind: exit code, log text and the restart_verbLog setting. Parent and
 * child meet through the stored settings and the logs under the temporary data path, so the
 * settings are synced before the child starts and read through a new AppSettings afterwards.
 */
#include "appsettings.h"
#include "crashhandler.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QProcess>

class TestCrashHandler : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

    // Joins diag0 to diag2, so a check need not know which of the three the crash was written to.
    QString logText() const
    {
        QString all;
        for (int i = 0; i < 3; ++i)
            all += QString::fromUtf8(TestSupport::readFile(QStringLiteral("%1/logs/diag%2.txt").arg(m_data.path()).arg(i)));
        return all;
    }

private slots:
    void initTestCase()
    {
        Utils::init();
    }

    void codeNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "exit success";
        QTest::newRow("1") << 1 << "generic error";
        QTest::newRow("2") << 2 << "SIGINT";
        QTest::newRow("3") << 3 << "unknown";
        QTest::newRow("4") << 4 << "SIGILL";
        QTest::newRow("6") << 6 << "SIGABRT_COMPAT";
        QTest::newRow("8") << 8 << "SIGFPE";
        QTest::newRow("10") << 10 << "unknown";
        QTest::newRow("11") << 11 << "SIGSEGV";
        // Code 15 comes back as its own number, unlike 3 and 10, which read as unknown.
        QTest::newRow("15") << 15 << "15";
    }
    void codeNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(crashCodeName(code), name);
    }

    void crashInAChild_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("storedVerb"); // 0: absent
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("verbAfter");
        QTest::newRow("segv") << "segv" << 0 << 11 << "HARD CRASH CODE: SIGSEGV" << 1;
        // An absent value ends up as 1, yet a stored 3 stays 3 and is not lowered to 1.
        QTest::newRow("segv keeps larger") << "segv" << 3 << 11 << "HARD CRASH CODE: SIGSEGV" << 3;
        QTest::newRow("exception") << "throw" << 0 << 1 << "HARD CRASH CODE: generic error" << 1;
    }
    void crashInAChild()
    {
        QFETCH(QString, how);
        QFETCH(int, storedVerb);
        QFETCH(int, exitCode);
        QFETCH(QString, logged);
        QFETCH(int, verbAfter);

        Utils::settings->setValue("datapath", m_data.path());
        Utils::settings->remove("restart_verbLog");
        if (storedVerb)
            Utils::settings->setValue("restart_verbLog", storedVerb);
        Utils::settings->sync();
        // The rows share m_data, so logs left by the previous row could otherwise satisfy this
        // row's text check.
        QDir(m_data.path() + "/logs").removeRecursively();

        QProcess child;
        child.start(QStringLiteral(CRASH_CHILD), {how});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit); // the handler exits, not the signal
        QCOMPARE(child.exitCode(), exitCode);
        QVERIFY2(logText().contains(logged), qPrintable(logText()));
        if (how == "throw")
            QVERIFY(logText().contains("order file vanished"));

        AppSettings fresh;
        fresh.sync();
        QCOMPARE(fresh.intValue("restart_verbLog"), verbAfter);
    }
};

VELA_TEST_MAIN(TestCrashHandler)
#include "tst_crashhandler.moc"
