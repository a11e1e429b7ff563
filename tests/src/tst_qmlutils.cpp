/*
 * Checks the helper object that the pages call for e-mail addresses, numbers, dates, versions and
 * account tags. One QMLUtils serves all the tests, and several of them first write or remove keys
 * in the shared Utils::settings, so each sets up the keys it depends on. The last test calls the
 * same object from QML, to show that its methods can be reached there and that lists and numbers
 * convert both ways.
 */
#include "testsupport.h"
#include "appsettings.h"
#include "qmlutils.h"
#include "utils.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimeZone>

class TestQmlUtils : public QObject
{
    Q_OBJECT
    QMLUtils m_utils;

private slots:
    void initTestCase()
    {
        Utils::init();
    }

    void validEmail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ann.smith@example.co.uk" << true;
        QTest::newRow("upper case") << "Ann@Example.COM" << true;
        QTest::newRow("plus and tilde") << "a+b~c@x.org" << true;
        QTest::newRow("no at") << "ann.example.com" << false;
        // The ending needs more than one letter: "c" is refused where "org" above passes.
        QTest::newRow("one-letter domain end") << "ann@example.c" << false;
        QTest::newRow("blank inside") << "ann smith@example.com" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validEmail()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(m_utils.validEmail(address), valid);
    }

    void strtoint()
    {
        QCOMPARE(m_utils.strtoint(QStringLiteral("42")), 42);
        QCOMPARE(m_utils.strtoint(QStringLiteral("-7")), -7);
        // Only whole decimal numbers count: this does not become 16, nor the next one 4. Text that
        // fails gives 0, so a caller cannot tell it from a real "0".
        QCOMPARE(m_utils.strtoint(QStringLiteral("0x10")), 0);
        QCOMPARE(m_utils.strtoint(QStringLiteral("4.5")), 0);
        QCOMPARE(m_utils.strtoint(QStringLiteral("abc")), 0);
        QCOMPARE(m_utils.strtoint(QString()), 0);
    }

    // English names and the zone of the moment, whatever the machine's
    // language: the text reaches customer documents.
    void dateDisplay()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // No zone is given here, so these are local times, and the expected BST and GMT hold only
        // with a UK local zone. The third date carries UTC itself.
        const QString summer = m_utils.dateDisplay(QDateTime(QDate(2026, 7, 4), QTime(9, 5, 3)));
        const QString winter = m_utils.dateDisplay(QDateTime(QDate(2026, 1, 3), QTime(17, 0, 0)));
        const QString utc = m_utils.dateDisplay(QDateTime(QDate(2026, 1, 3), QTime(17, 0, 0), Qt::UTC));
        // Put back before the comparisons: a failing QCOMPARE leaves the function at once and
        // would leave French as the default for the tests that follow.
        QLocale::setDefault(saved);
        QCOMPARE(summer, QStringLiteral("Sat, 04 Jul 2026 09:05:03 BST"));
        QCOMPARE(winter, QStringLiteral("Sat, 03 Jan 2026 17:00:00 GMT"));
        QCOMPARE(utc, QStringLiteral("Sat, 03 Jan 2026 17:00:00 UTC"));
        QCOMPARE(m_utils.dateDisplay(QDateTime()), QString());
    }

    void versions()
    {
        QCOMPARE(m_utils.getVersion(), Utils::getVersion());
        // With the key gone the last version reads as "0.0.0", until updateLastLaunch() stores the
        // current one.
        Utils::settings->remove(QStringLiteral("lastlaunchversion"));
        QCOMPARE(m_utils.getLastVersion(), QStringLiteral("0.0.0"));
        m_utils.updateLastLaunch();
        QCOMPARE(m_utils.getLastVersion(), m_utils.getVersion());
        QCOMPARE(m_utils.baseVATrate(), Utils::vatRate);
    }

    void partnerOrderEnabled_data()
    {
        QTest::addColumn<QByteArray>("tagFile");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("true") << QByteArray("[General]\nquick_partner_orders=boolean:::true\n") << true;
        QTest::newRow("false") << QByteArray("[General]\nquick_partner_orders=boolean:::false\n") << false;
        // A tag value is a type and a text joined by ":::". The text "true" is not enough; the
        // type must be boolean as well.
        QTest::newRow("not boolean") << QByteArray("[General]\nquick_partner_orders=text:::true\n") << false;
    }
    void partnerOrderEnabled()
    {
        QFETCH(QByteArray, tagFile);
        QFETCH(bool, enabled);
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("shop@example.com"));
        const QString path = Utils::accountTagFile();
        // A file left from an earlier run would spoil the "no file" row, whose empty content means
        // that nothing is written below.
        QFile::remove(path);
        if (!tagFile.isEmpty())
            TestSupport::writeFile(path, tagFile);
        // The same object answers for each row, so the result has to follow the file: true in one
        // row, false in the next.
        QCOMPARE(m_utils.partnerOrderEnabled(), enabled);
    }

    // Reached from the pages as the context property "Utils".
    void fromQml()
    {
        Utils::settings->setValue(QStringLiteral("userName_s"), QStringLiteral("Ann Smith"));
        Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("ann"));
        Utils::settings->remove(QStringLiteral("ignoreFailWarnings"));
        QQmlEngine engine;
        // The context does not take ownership; m_utils is a member and outlives the local engine.
        // It is set before create(), because the bindings run during creation.
        engine.rootContext()->setContextProperty(QStringLiteral("Utils"), &m_utils);
        QQmlComponent c(&engine);
        c.setData("import QtQuick 2.15\n"
                  "QtObject {\n"
                  "  property bool fail: Utils.anyFailWarnings([\"ok\", \"Fail: drop\"])\n"
                  "  property bool noFail: Utils.anyFailWarnings([\"ok\"])\n"
                  "  property int index: Utils.indexOfCaseAware([\"a\", \"B\"], \"b\", Qt.CaseInsensitive)\n"
                  "  property int exact: Utils.indexOfCaseAware([\"a\", \"B\"], \"b\", Qt.CaseSensitive)\n"
                  "  property string uid: Utils.user2Uid(\"Ann Smith\")\n"
                  "  property int n: Utils.strtoint(\"12\")\n"
                  "  property bool mail: Utils.validEmail(\"a@b.com\")\n"
                  "}\n",
                  QUrl(QStringLiteral("qrc:/test.qml")));
        QScopedPointer<QObject> o(c.create());
        QVERIFY2(o, qPrintable(c.errorString()));
        // A binding that throws does not stop the creation, it leaves the property at its default.
        // The values are therefore checked one by one: index is 1 and exact is -1, where an int
        // starts at 0.
        QCOMPARE(o->property("fail").toBool(), true);
        QCOMPARE(o->property("noFail").toBool(), false);
        QCOMPARE(o->property("index").toInt(), 1);
        QCOMPARE(o->property("exact").toInt(), -1);
        QCOMPARE(o->property("uid").toString(), QStringLiteral("ann"));
        QCOMPARE(o->property("n").toInt(), 12);
        QCOMPARE(o->property("mail").toBool(), true);
    }
};

VELA_TEST_MAIN(TestQmlUtils)
#include "tst_qmlutils.moc"
