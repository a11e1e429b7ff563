#include "instanceblock.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>

#include <memory>

// Runs the built application offscreen: a second start hands its file to the
// running instance and ends, and a start after a killed first instance takes
// over instead of doing nothing.
class TestSingleApplicationApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::vector<std::unique_ptr<QProcess>> m_running;

    QString dataFolder() const { return m_home->path() + "/.local/share/Vela/Vela Mobile"; }
    QString logText() const
    {
        QString all;
        for (int i = 0; i < 3; ++i)
            all += QString::fromUtf8(TestSupport::readFile(QStringLiteral("%1/logs/diag%2.txt").arg(dataFolder()).arg(i)));
        return all;
    }
    int firstFrames() const { return logText().count(QStringLiteral("main window first frame")); }

    QProcess *start(const QStringList &args, const QString &workingDir = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home->path());
        env.insert("XDG_CONFIG_HOME", m_home->path() + "/.config");
        env.insert("XDG_DATA_HOME", m_home->path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", m_home->path() + "/.cache");
        env.insert("XDG_RUNTIME_DIR", m_home->path() + "/run");
        // The block and the socket live in the temporary folder: one of our
        // own keeps these instances apart from any other run on this machine.
        env.insert("TMPDIR", m_home->path() + "/tmp");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        if (!workingDir.isEmpty())
            process->setWorkingDirectory(workingDir);
        process->start(QStringLiteral(VELA_APP_PATH), args);
        m_running.push_back(std::move(process));
        return m_running.back().get();
    }

    static void stop(QProcess *p)
    {
        if (p->state() == QProcess::NotRunning)
            return;
        p->terminate();
        if (!p->waitForFinished(10000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    // Starts a first instance and waits until its window is up.
    bool startFirst(QProcess **first, int framesBefore)
    {
        *first = start({});
        if (!(*first)->waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && firstFrames() <= framesBefore && (*first)->state() == QProcess::Running)
            QTest::qWait(50);
        return firstFrames() > framesBefore && (*first)->state() == QProcess::Running;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        QVERIFY(QDir().mkpath(m_home->path() + "/tmp"));
        QVERIFY(QDir().mkpath(m_home->path() + "/run"));
        QVERIFY(QFile::setPermissions(m_home->path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    void cleanup()
    {
        for (auto &p : m_running)
            stop(p.get());
        m_running.clear();
        InstanceBlock::remove(m_home->path() + "/tmp");
        m_home.reset();
    }

    void secondStartHandsOverAndEnds()
    {
        QProcess *first = nullptr;
        QVERIFY2(startFirst(&first, 0), "the first instance did not show its window");

        const QString orderDir = m_home->path() + "/mail";
        QVERIFY(TestSupport::writeFile(orderDir + "/order 1.vela", R"({"orderID":"201221-anna-1"})"));
        QElapsedTimer timer;
        timer.start();
        QProcess *second = start({"order 1.vela"}, orderDir);
        QVERIFY(second->waitForStarted(10000));
        QVERIFY2(second->waitForFinished(15000), "the second start did not end");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));

        // The second start ran its early steps (it logged) but made no window.
        QCOMPARE(logText().count(QStringLiteral("logs init")), 2);
        QCOMPARE(firstFrames(), 1);
        // The file is for the running instance to import, not for this one.
        QSettings conf(m_home->path() + "/.config/Vela/Vela Mobile.conf", QSettings::IniFormat);
        QVERIFY(!conf.contains("imp"));

        // The running instance got the file under its absolute path and imported it.
        const QString handedOver = QDir(orderDir).absoluteFilePath("order 1.vela");
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("Msg from instance: ") && logText().contains(handedOver), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder() + "/Orders/201221-anna-1"), 10000);
        QCOMPARE(first->state(), QProcess::Running);
        stop(first);
    }

    void startAfterKilledFirstInstanceTakesOver()
    {
        QProcess *first = nullptr;
        QVERIFY2(startFirst(&first, 0), "the first instance did not show its window");
        first->kill();
        QVERIFY(first->waitForFinished(10000));

        const QString order = m_home->path() + "/mail/order 2.vela";
        QVERIFY(TestSupport::writeFile(order, R"({"orderID":"201221-anna-2"})"));
        QProcess *next = start({order});
        QVERIFY(next->waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && firstFrames() < 2 && next->state() == QProcess::Running)
            QTest::qWait(50);
        QVERIFY2(next->state() == QProcess::Running && firstFrames() == 2, "the start after the crash did not take over");
        // The killed instance's block was cleared at once, not waited out,
        QVERIFY2(!logText().contains("takes over"), qPrintable(logText()));
        // and the file it was given is not lost.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder() + "/Orders/201221-anna-2"), 10000);

        // It is the first instance now: a further start hands over to it.
        QProcess *later = start({order});
        QVERIFY(later->waitForStarted(10000));
        QVERIFY(later->waitForFinished(15000));
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(firstFrames(), 2);
        QCOMPARE(next->state(), QProcess::Running);
        stop(next);
    }
};

VELA_TEST_MAIN(TestSingleApplicationApp)
#include "tst_singleapplication_app.moc"
