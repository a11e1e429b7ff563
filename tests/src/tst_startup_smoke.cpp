#include "instanceblock.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSettings>

#include <signal.h>

// Runs the built application offscreen with a home of its own and checks
// what a first start leaves behind.
class TestStartupSmoke : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString dataFolder() const { return m_home.path() + "/.local/share/Vela/Vela Mobile"; }
    QString logText() const
    {
        QString all;
        for (int i = 0; i < 3; ++i)
            all += QString::fromUtf8(TestSupport::readFile(QStringLiteral("%1/logs/diag%2.txt").arg(dataFolder()).arg(i)));
        return all;
    }

private slots:
    void firstStart()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/.config");
        env.insert("XDG_DATA_HOME", m_home.path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", m_home.path() + "/.cache");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The single-instance channel lives in the temporary folder: a folder
        // of its own keeps this run apart from any other instance.
        QDir().mkpath(m_home.path() + "/tmp");
        env.insert("TMPDIR", m_home.path() + "/tmp");
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(VELA_APP_PATH), QStringList());
        QVERIFY(app.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("main window first frame") || app.state() == QProcess::NotRunning, 30000);
        QCOMPARE(app.state(), QProcess::Running);

        for (const char *f : {"logs", "V3VelaData", "VelaCfg", "Orders/in", "Orders/post", "Orders/posted",
                              "Orders/xfer", "Orders/b", "tmp", "db", "st"})
            QVERIFY2(QDir(dataFolder() + "/" + f).exists(), f);
        // The product database is opened with its table at start-up.
        QVERIFY(QFile::exists(dataFolder() + "/db/products.db3"));
        QVERIFY(logText().startsWith("logs init\n"));
        QVERIFY(logText().contains(" Info: Version: 4.1.4"));

        QSettings conf(m_home.path() + "/.config/Vela/Vela Mobile.conf", QSettings::IniFormat);
        QCOMPARE(conf.value("version").toString(), QStringLiteral("4.1.4"));
        QCOMPARE(conf.value("ver").toString(), QStringLiteral("40104"));

        app.terminate();
        if (!app.waitForFinished(10000)) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    // The instance ended with the test function (its process object kills
    // it on the way out); what it leaves goes with the folder.
    void cleanup() { InstanceBlock::remove(m_home.path() + "/tmp"); }
};

VELA_TEST_MAIN(TestStartupSmoke)
#include "tst_startup_smoke.moc"
