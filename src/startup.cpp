/*
 * Holds the steps run around the application's main loop: naming, scaling, splash screen, logging,
 * prefixes, the core objects and the exit record. nameApplication() has to come before
 * applyScaleSetting(), whose plain QSettings finds its store by those names. The scale in turn
 * must be set before the QApplication is constructed, while showSplash() needs that object to
 * exist. CoreObjects owns the order, the saved orders and the cloud link, and publishes them
 * through AppGlobals as plain pointers.
 */
#include "startup.h"

#include "appglobals.h"
#include "cloudcomms.h"
#include "inifile.h"
#include "qmlenginesetup.h"
#include "savedorders.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QDebug>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>
#include <QSslSocket>
#include <QSysInfo>

namespace Startup {

QByteArray appNameBytes()
{
    return QByteArrayLiteral("Vela Mobile");
}

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vela"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("velamobile.app"));
    QCoreApplication::setApplicationName(QString::fromUtf8(appNameBytes()));
    nonLocalCatalogue = false;
    Utils::appName = QString::fromUtf8(appNameBytes());
}

QString applyScaleSetting()
{
    QSettings s;
    bool ok = false;
    // A missing value reads as 0, which converts well but fails the range test. Both limits are
    // excluded, so 50 and 200 set nothing.
    const int scale = s.value(QStringLiteral("scale"), 0).toString().toInt(&ok);
    if (!ok || scale <= 50 || scale >= 200)
        return QString();
    // 125 becomes "1.25"; QString::number writes a decimal point in any locale.
    const QString factor = QString::number(scale / 100.0, 'g', 6);
    qputenv("QT_SCALE_FACTOR", factor.toLatin1());
    return factor;
}

QSplashScreen *showSplash()
{
    // The splash image comes from the resources, before any engine registers them.
    QmlEngineSetup::initResources();
    const QPoint pos(Settings::intValue(QStringLiteral("pos/x"), 0), Settings::intValue(QStringLiteral("pos/y"), 0));
    QScreen *screen = QGuiApplication::screenAt(pos);
    // screenAt() finds nothing when the stored position lies outside the present screens, for
    // example after a monitor was unplugged.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The splash has no parent, so the caller has to delete it.
    auto *splash = new QSplashScreen(screen, QPixmap(QStringLiteral(":/Images/splashscreen.png")), Qt::WindowStaysOnTopHint);
    splash->show();
    splash->showMessage(QStringLiteral("Mobile is loading..."), Qt::AlignBottom | Qt::AlignHCenter, Qt::black);
    // The event loop is not running yet, so events are handled once here to let the splash paint.
    QCoreApplication::processEvents();
    return splash;
}

void logStartInfo()
{
    qInfo().noquote() << "Version:" << Utils::getVersion();
    qInfo().noquote() << QSysInfo::prettyProductName();
    qInfo().noquote() << "sslLibraryVersion=" << QSslSocket::sslLibraryVersionNumber() << QSslSocket::sslLibraryVersionString()
            << " ssl BuildVersion=" << QSslSocket::sslLibraryBuildVersionNumber() << QSslSocket::sslLibraryBuildVersionString()
            << "supportsSsl=" << QSslSocket::supportsSsl();
}

void readPartnerSuppliers()
{
    const IniFile ini(Utils::dataFolder + QStringLiteral("/partner_suppliers.ini"));
    const QStringList tags = ini.list(QStringLiteral("promotedTags"), QStringList{QStringLiteral("[P]"), QStringLiteral("[N]")});
    if (tags.size() > 0)
        Utils::setPromotedPrefix(tags.at(0));
    // With a single tag this setter is not called, and Utils keeps the prefix it had.
    if (tags.size() > 1)
        Utils::setUnpromotedPrefix(tags.at(1));
}

CoreObjects::CoreObjects(std::unique_ptr<CloudComms> cloudComms)
    : m_cloudComms(std::move(cloudComms))
{
    // The link passed in must not be null, as it is used below. currentOrder is already set when
    // SavedOrders is constructed.
    m_order = std::make_unique<VelaOrder>();
    AppGlobals::currentOrder = m_order.get();
    m_savedOrders = std::make_unique<SavedOrders>();
    AppGlobals::savedOrders = m_savedOrders.get();
    AppGlobals::cloudComms = m_cloudComms.get();
    m_cloudComms->setOrder(m_order.get());
}

CoreObjects::~CoreObjects()
{
    // The members would be destroyed in this same order anyway; the explicit steps are there to
    // clear each global before its object goes.
    AppGlobals::savedOrders = nullptr;
    m_savedOrders.reset();
    AppGlobals::currentOrder = nullptr;
    m_order.reset();
    AppGlobals::cloudComms = nullptr;
    m_cloudComms.reset();
}

AppWindow::Objects CoreObjects::windowObjects() const
{
    // These pointers are borrowed and valid only while this CoreObjects lives.
    AppWindow::Objects objects;
    objects.order = m_order.get();
    objects.savedOrders = m_savedOrders.get();
    objects.cloudComms = m_cloudComms.get();
    return objects;
}

void recordExit(int exitCode)
{
    Utils::updateLastLaunch();
    if (exitCode != 0)
        Settings::requestVerboseLogNextStart();
    // Syncing comes last so that it covers the request made above.
    Settings::sync();
}

} // namespace Startup
