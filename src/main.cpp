#include "appglobals.h"
#include "appsettings.h"
#include "appwindow.h"
#include "btdevice.h"
#include "cloudcomms.h"
#include "crashhandler.h"
#include "logrotate.h"
#include "platform.h"
#include "productdb.h"
#include "qmlutils.h"
#include "settings.h"
#include "singleapplication.h"
#include "startup.h"
#include "utils.h"
#include "velaadvertisement.h"
#include "velaorder.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSplashScreen>
#include <QtWebView>

#include <memory>

// The form of the first argument that is kept for the import or handed to a
// running instance: a relative path means nothing to another process, so it
// is made absolute; a "file:" URL is left whole for the import to read.
static QString importArgument(const QString &arg)
{
    if (arg.isEmpty() || arg.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return arg;
    return QFileInfo(arg).absoluteFilePath();
}

int main(int argc, char *argv[])
{
    installCrashHandlers();
    Startup::nameApplication();
    Startup::applyScaleSetting();

    QtWebView::initialize();
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    auto app = std::make_unique<QApplication>(argc, argv);
    Platform::allowWindowActivation();
    // Headless runs have no OpenGL; the software scene graph draws the same.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

    Utils::init();
    auto font = std::make_unique<QFont>(QStringLiteral("Segoe UI"));
    font->setPixelSize(14);
    QApplication::setFont(*font);
    QQuickStyle::setStyle(QStringLiteral("Universal"));

    QSplashScreen *splash = Startup::showSplash();

    AppGlobals::logWriter = new LogRotate(204800, Utils::logsFolder, QStringLiteral("diag"), 3);
    qInstallMessageHandler(messageHandler);
    VelaAdvertisement::refreshAdData();
    Utils::settings->sync();

    const QStringList args = QCoreApplication::arguments();
    const QString firstArg = args.size() > 1 ? importArgument(args.at(1)) : QString();

    auto guard = std::make_unique<SingleApplication>(true, SingleApplication::User | SingleApplication::ExcludeAppPath,
                                                     1000, Startup::appNameBytes());
    if (guard->anotherInstanceRunning()) {
        // A failed hand-over still ends this start: the running instance owns the data.
        guard->sendToRunningInstance(firstArg.toUtf8(), 1000);
        splash->close();
        delete splash;
        return 0;
    }

    if (!firstArg.isEmpty())
        Settings::set_importPath(firstArg);
    Startup::logStartInfo();

    auto qmlUtils = std::make_unique<QMLUtils>();
    auto cloudComms = std::make_unique<CloudComms>(nullptr);
    // A failed download keeps the local copy, which is read either way.
    cloudComms->downloadPartnerSuppliers();
    Startup::readPartnerSuppliers();

    auto core = std::make_unique<Startup::CoreObjects>(std::move(cloudComms));
    core->cloudComms()->applyAccountConfig();
    // Lives to the end of the process: the capture lists read it until exit.
    AppGlobals::productDb = new ProductDb;

    auto engine = std::make_unique<QQmlApplicationEngine>();
    AppWindow::Objects windowObjects = core->windowObjects();
    windowObjects.qmlUtils = qmlUtils.get();
    // The laser meter link lives as long as the window and goes first at exit.
    auto btDevice = std::make_unique<BtDevice>();
    windowObjects.btdevice = btDevice.get();
    QStringList loadErrors;
    if (!AppWindow::load(engine.get(), windowObjects, app.get(), &loadErrors)) {
        // Without a window the process would hold the single-instance guard
        // for ever with nothing to show.
        for (const QString &e : qAsConst(loadErrors))
            qCritical().noquote() << e;
        qCritical() << "failed to load" << AppWindow::mainWindowUrl().toString();
        splash->close();
        delete splash;
        Startup::recordExit(1);
        return 1;
    }

    // A later start raises this window and hands over the order file it was given.
    QObject::connect(guard.get(), &SingleApplication::instanceStarted, core->order(), &VelaOrder::showWindow);
    QObject::connect(guard.get(), &SingleApplication::receivedMessage, core->order(), &VelaOrder::receivedMessage);

    if (!Settings::contains(Settings::accountUserIdsKey()))
        core->cloudComms()->refreshUserList();
    splash->close();
    splash->deleteLater();
    const int code = app->exec();

    Startup::recordExit(code);
    btDevice.reset();
    engine.reset();
    core.reset();
    qmlUtils.reset();
    guard.reset();
    font.reset();
    app.reset();
    return code;
}
