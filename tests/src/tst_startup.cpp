/*
 * Checks the start and exit steps of the application one at a time, inside the test process: the
 * scale setting, what an exit records, the application name and the lifetime of the core objects.
 * Utils::init() runs once before the tests. They share the settings, the environment and the
 * AppGlobals pointers, so the tests of the scale and of the exit first clear the keys or variable
 * they look at. The two table-driven tests take their rows from the _data function of the same
 * name.
 */
#include "appglobals.h"
#include "appsettings.h"
#include "cloudcomms.h"
#include "startup.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QSettings>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Utils::init(); }

    void scaleFactor_data()
    {
        QTest::addColumn<QVariant>("scale"); // invalid: not stored
        QTest::addColumn<QString>("factor");  // empty: variable left unset
        QTest::newRow("125") << QVariant(125) << "1.25";
        QTest::newRow("text 150") << QVariant("150") << "1.5";
        QTest::newRow("51") << QVariant(51) << "0.51";
        QTest::newRow("199") << QVariant(199) << "1.99";
        // 51 and 199 are applied but 50 and 200 are not: both limits lie outside the accepted
        // range.
        QTest::newRow("50") << QVariant(50) << "";
        QTest::newRow("200") << QVariant(200) << "";
        QTest::newRow("0") << QVariant(0) << "";
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("not a number") << QVariant("big") << "";
    }
    void scaleFactor()
    {
        QFETCH(QVariant, scale);
        QFETCH(QString, factor);
        // A factor left from the surrounding environment would make the rows that expect no
        // variable fail.
        qunsetenv("QT_SCALE_FACTOR");
        {
            QSettings s;
            if (scale.isValid())
                s.setValue("scale", scale);
            else
                s.remove("scale");
        }
        QCOMPARE(Startup::applyScaleSetting(), factor);
        QCOMPARE(qEnvironmentVariable("QT_SCALE_FACTOR"), factor);
        // An unset variable and an empty one both read as an empty string, so only this check
        // tells them apart.
        QCOMPARE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"), !factor.isEmpty());
        qunsetenv("QT_SCALE_FACTOR");
    }

    void exitRecordsVersionAndVerboseSwitch_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("stored"); // 0: absent
        QTest::addColumn<int>("after");  // 0: absent
        QTest::newRow("clean exit") << 0 << 0 << 0;
        QTest::newRow("failure asks for verbose") << 1 << 0 << 1;
        // A failure stores 1 only where nothing is stored: the 3 stays, and a clean exit neither
        // adds nor removes the key.
        QTest::newRow("failure keeps 3") << 1 << 3 << 3;
        QTest::newRow("clean exit keeps 2") << 0 << 2 << 2;
    }
    void exitRecordsVersionAndVerboseSwitch()
    {
        QFETCH(int, code);
        QFETCH(int, stored);
        QFETCH(int, after);
        // The settings outlive a row, so a value from the row before would pass for this one's.
        Utils::settings->remove("restart_verbLog");
        Utils::settings->remove("lastlaunchversion");
        if (stored)
            Utils::settings->setValue("restart_verbLog", stored);
        Startup::recordExit(code);
        QCOMPARE(Utils::settings->value("lastlaunchversion").toString(), QStringLiteral("4.1.4"));
        QCOMPARE(Utils::settings->contains("restart_verbLog"), after != 0);
        if (after)
            QCOMPARE(Utils::settings->intValue("restart_verbLog"), after);
    }

    void namesTheApplication()
    {
        Startup::nameApplication();
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Vela"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Vela Mobile"));
        QCOMPARE(Utils::appName, QStringLiteral("Vela Mobile"));
        QCOMPARE(Startup::appNameBytes(), QByteArray("Vela Mobile"));
    }

    // The order, the saved lists and the cloud link are reached through
    // AppGlobals from everywhere; after the exit none may point at a
    // deleted object.
    void coreObjectsRegisterAndUnregister()
    {
        {
            // The core takes ownership of the cloud link; the inner block ends its life before the
            // pointers are checked again.
            Startup::CoreObjects core(std::make_unique<CloudComms>(nullptr));
            QVERIFY(core.order());
            QVERIFY(core.savedOrders());
            QCOMPARE(AppGlobals::currentOrder, core.order());
            QCOMPARE(AppGlobals::savedOrders, core.savedOrders());
            QCOMPARE(AppGlobals::cloudComms, core.cloudComms());
            // The link was built before the core existed, so it must have been given the order
            // afterwards.
            QCOMPARE(core.cloudComms()->order(), core.order());
            const AppWindow::Objects objects = core.windowObjects();
            QCOMPARE(objects.order, core.order());
            QCOMPARE(objects.savedOrders, core.savedOrders());
            QCOMPARE(objects.cloudComms, core.cloudComms());
        }
        QVERIFY(!AppGlobals::currentOrder);
        QVERIFY(!AppGlobals::savedOrders);
        QVERIFY(!AppGlobals::cloudComms);
    }
};

VELA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
