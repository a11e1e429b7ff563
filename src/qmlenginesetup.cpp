#include "qmlenginesetup.h"

#include <QDebug>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QStringList>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerVelaResources()
{
    Q_INIT_RESOURCE(vela_resources);
}

namespace QmlEngineSetup {

void initResources()
{
    // The resources live in the static library, where nothing refers to
    // them; without this call the linker drops them from every program.
    registerVelaResources();
}

QString loadIconFont()
{
    static QString family;
    static bool tried = false;
    if (tried)
        return family;
    tried = true;
    initResources();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/res/fontawesome-webfont.ttf"));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty())
        qCritical() << "the icon font could not be loaded from the resources";
    else
        family = families.first();
    return family;
}

QString versionSelector()
{
    return QStringLiteral("qt%1").arg(QT_VERSION_MAJOR);
}

void prepare(QQmlEngine *engine)
{
    initResources();
    loadIconFont();
    // Modules kept in the resources (CustomStyles) can then also be imported
    // by name; the quoted "qrc:/..." imports of the pages need no path.
    engine->addImportPath(QStringLiteral("qrc:/"));
    // An engine has one URL interceptor; reuse the selector a
    // QQmlApplicationEngine already installed instead of replacing it.
    QQmlFileSelector *selector = QQmlFileSelector::get(engine);
    if (!selector)
        selector = new QQmlFileSelector(engine, engine);
    selector->setExtraSelectors(QStringList{versionSelector()});
}

} // namespace QmlEngineSetup
