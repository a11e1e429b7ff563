/*
 * Checks what a QML engine needs before it can load the application's pages: readable resources,
 * the icon font, the Controls style, the style singleton and the file selector. The resources are
 * registered once, before the tests. The tests that need an engine make a fresh one, prepare it in
 * all but the plain-engine row, and build a few lines of QML through create(). They then read the
 * outcome back as properties of the object made.
 */
#include "testsupport.h"
#include "qmlenginesetup.h"

#include <QFile>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRawFont>
#include <QSettings>

#include <memory>

// The engine preparation that the window, the QML tests and the benchmarks
// share: the resources a user gets, the icon font, the style file and the
// "qt5" file selector.
class TestQmlEngineSetup : public QObject
{
    Q_OBJECT

    static std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml)
    {
        // The component may go at the return, because the object it made belongs to the caller.
        // The engine may not: callers declare it before the object, so that the object is
        // destroyed first. On broken QML the result is null and the errors are logged, so callers
        // check it before reading properties.
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/tst_qmlenginesetup.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

private slots:
    // Qt Test runs this once before the first test slot, so the ":/" paths below are opened after
    // the registration.
    void initTestCase()
    {
        QmlEngineSetup::initResources();
    }

    void resourceFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("window") << ":/main.qml";
        QTest::newRow("style singleton") << ":/CustomStyles/Style.qml";
        QTest::newRow("style module") << ":/CustomStyles/qmldir";
        QTest::newRow("control style") << ":/qtquickcontrols2.conf";
        QTest::newRow("icon font") << ":/res/fontawesome-webfont.ttf";
        // The calendar is listed twice: the plain path holds the placeholder, the "+qt5" folder
        // the variant that a "qt5" file selector puts in its place.
        QTest::newRow("calendar placeholder") << ":/qml/OCalendar.qml";
        QTest::newRow("calendar") << ":/qml/+qt5/OCalendar.qml";
        QTest::newRow("splash") << ":/Images/splashscreen.png";
        QTest::newRow("title") << ":/Images/VelaTitle.PNG";
        QTest::newRow("background") << ":/Images/Background.png";
        QTest::newRow("partner logo") << ":/Images/cuologo_dark.png";
    }
    void resourceFiles()
    {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY(f.size() > 0);
    }

    // Every icon code the screens use must be a glyph of the font in the
    // resources, not of whatever icon font the machine happens to have.
    void iconGlyphs_data()
    {
        QTest::addColumn<uint>("code");
        QTest::newRow("search") << 0xf002u;
        QTest::newRow("close") << 0xf00du;
        QTest::newRow("pencil") << 0xf044u;
        QTest::newRow("question") << 0xf059u;
        QTest::newRow("arrow left") << 0xf060u;
        QTest::newRow("plus") << 0xf067u;
        QTest::newRow("minus") << 0xf068u;
        QTest::newRow("warning") << 0xf071u;
        QTest::newRow("angle up") << 0xf106u;
        QTest::newRow("angle down") << 0xf107u;
        QTest::newRow("bluetooth") << 0xf294u;
    }
    void iconGlyphs()
    {
        QFETCH(uint, code);
        QFile f(QStringLiteral(":/res/fontawesome-webfont.ttf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A raw font is built from these bytes alone, so a missing glyph is not covered up by
        // another font. The 20 is a pixel size and has no bearing on which characters are found.
        const QRawFont font(f.readAll(), 20);
        QVERIFY(font.isValid());
        QVERIFY(font.supportsCharacter(code));
    }

    void iconFontFamily()
    {
        const QString family = QmlEngineSetup::loadIconFont();
        QCOMPARE(family, QStringLiteral("FontAwesome"));
        // A second load must give the same name; styleSingleton() relies on that.
        QCOMPARE(QmlEngineSetup::loadIconFont(), family);
        QVERIFY(QFontDatabase().families().contains(family));
    }

    void controlStyle()
    {
        QSettings conf(QStringLiteral(":/qtquickcontrols2.conf"), QSettings::IniFormat);
        QCOMPARE(conf.value(QStringLiteral("Controls/Style")).toString(), QStringLiteral("Universal"));
        QCOMPARE(conf.value(QStringLiteral("Universal/Theme")).toString(), QStringLiteral("Light"));
    }

    // The pages import the style by its resource folder; its family name
    // must be the one the icon font really has.
    void styleSingleton()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(&engine);
        auto object = create(engine, "import QtQml 2.15\nimport \"qrc:/CustomStyles\" 1.0\n"
                                     "QtObject { property int size: Style.textSize\n"
                                     "property string icons: Style.iconFont\n"
                                     "property bool touch: Style.touchScreen\n"
                                     "property string currency: Style.currency }\n");
        QVERIFY(object);
        QCOMPARE(object->property("size").toInt(), 16);
        QCOMPARE(object->property("icons").toString(), QmlEngineSetup::loadIconFont());
        QCOMPARE(object->property("touch").toBool(), false);
        // The currency is expected as an HTML entity of seven characters, not as the sign itself.
        QCOMPARE(object->property("currency").toString(), QStringLiteral("&pound;"));
    }

    // The engine's e-mail rule reaches the style's validator.
    void emailValidator_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("plain") << "ann@example.com" << true;
        QTest::newRow("no domain end") << "ann@example" << false;
        QTest::newRow("blank") << "ann smith@example.com" << false;
    }
    void emailValidator()
    {
        QFETCH(QString, address);
        QFETCH(bool, acceptable);
        QQmlEngine engine;
        QmlEngineSetup::prepare(&engine);
        // Set before create(), so that the name exists when the bindings are first evaluated. A
        // QML singleton lives once per engine, so a new engine also gives each row a new style.
        engine.rootContext()->setContextProperty(QStringLiteral("emailRegex"),
                                                 QRegularExpression(QStringLiteral("^[a-z0-9._%~+-]+@[a-z0-9.-]+\\.[a-z]{2,}$")));
        auto object = create(engine, "import QtQuick 2.15\nimport \"qrc:/CustomStyles\" 1.0\n"
                                     "TextInput { validator: Style.emailval }\n");
        QVERIFY(object);
        object->setProperty("text", address);
        QCOMPARE(object->property("acceptableInput").toBool(), acceptable);
    }

    // Without the "qt5" selector the calendar would be its empty placeholder.
    void versionSelector_data()
    {
        QTest::addColumn<bool>("application");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<bool>("calendar");
        QTest::newRow("plain engine") << false << false << false;
        QTest::newRow("prepared engine") << false << true << true;
        // An application engine already installs a file selector of its own, so this row shows
        // that prepare() gets "qt5" through there too.
        QTest::newRow("prepared application engine") << true << true << true;
    }
    void versionSelector()
    {
        QFETCH(bool, application);
        QFETCH(bool, prepared);
        QFETCH(bool, calendar);
        std::unique_ptr<QQmlEngine> engine(application ? new QQmlApplicationEngine : new QQmlEngine);
        if (prepared)
            QmlEngineSetup::prepare(engine.get());
        auto object = create(*engine, "import QtQuick 2.15\nimport \"qrc:/qml\"\nOCalendar {}\n");
        QVERIFY(object);
        // Both variants load, so a created object proves nothing by itself. Reading a property
        // that does not exist gives an invalid QVariant, and btnSz is there only in the real
        // calendar.
        QCOMPARE(object->property("btnSz").isValid(), calendar);
    }
};

VELA_TEST_GUI_MAIN(TestQmlEngineSetup)
#include "tst_qmlenginesetup.moc"
