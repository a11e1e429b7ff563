#include "testsupport.h"
#include "appsettings.h"
#include "comboboxmodel.h"
#include "qmlenginesetup.h"
#include "utils.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QtWebView>

// The shell components and the control kit in a real window with the real
// web view, run under xvfb-run. The window's picture is kept beside the test
// as kit_gallery.png to be looked at; it is not compared with anything.
class TestKitGallery : public QObject
{
    Q_OBJECT

private slots:
    void galleryRenders()
    {
        Utils::init();
        qmlRegisterType<ComboBoxModel>("ComboBoxModel", 1, 0, "ComboBoxModel");
        QQmlApplicationEngine engine;
        QmlEngineSetup::prepare(&engine);
        engine.rootContext()->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
        engine.rootContext()->setContextProperty(QStringLiteral("emailRegex"), Utils::emailRegex);
        QList<QQmlError> problems;
        connect(&engine, &QQmlEngine::warnings, this, [&problems](const QList<QQmlError> &w) { problems += w; });
        engine.load(QUrl::fromLocalFile(QStringLiteral(VELA_SOURCE_DIR "/tests/qml/gallery/KitGallery.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject *view = window->property("webView").value<QObject *>();
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->property("loadProgress").toInt(), 100, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->property("loading").toBool(), 30000);
        // Give the web page a moment to reach the screen before the picture.
        QTest::qWait(1000);
        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral("kit_gallery.png")));
        for (const QQmlError &e : qAsConst(problems))
            qWarning().noquote() << e.toString();
        QVERIFY2(problems.isEmpty(), "the gallery loaded with QML warnings");
    }
};

int main(int argc, char *argv[])
{
    TestSupport::isolateHome();
    QtWebView::initialize();
    QGuiApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vela"));
    app.setApplicationName(QStringLiteral("Vela Mobile"));
    TestKitGallery tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "kitgallery.moc"
