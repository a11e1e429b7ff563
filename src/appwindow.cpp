/*
 * Readies a QML engine for the application's pages and loads the main window into it. load() runs
 * the whole path: prepareEngine() records the root context, has the order objects create their
 * models, sets the context properties and registers the QML types in two runs around the btdevice
 * property; then the page is loaded and its warnings are gathered. Context properties belong to
 * one engine and are set on every call, while type registrations hold for the whole process and
 * are made once.
 */
#include "appwindow.h"

#include "appglobals.h"
#include "appsettings.h"
#include "cloudcomms.h"
#include "comboboxmodel.h"
#include "dcloudcomms.h"
#include "downloadmanager.h"
#include "optiongroup.h"
#include "productdb_if.h"
#include "qmlenginesetup.h"
#include "qmlutils.h"
#include "qqmlobjectlistmodel.h"
#include "saveditem.h"
#include "savedorders.h"
#include "utils.h"
#include "velaadvertisement.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QtQml>

namespace AppWindow {

namespace {

// The error text QML reports when a page tries to create a type it may only name.
const QString uncreatable = QStringLiteral("!!");

// Types the pages create or name; the first run, before the laser-measure
// object is published.
void registerTypes()
{
    qmlRegisterUncreatableType<VelaOrder>("VelaOrder", 1, 0, "VelaOrder", uncreatable);
    qmlRegisterUncreatableType<VelaOrderItem>("VelaOrder", 1, 0, "VelaOrderItem", uncreatable);
    qmlRegisterType<ComboBoxModel>("ComboBoxModel", 1, 0, "ComboBoxModel");
    qmlRegisterUncreatableType<SavedOrders>("SavedOrders", 1, 0, "SavedOrders", uncreatable);
    qmlRegisterUncreatableType<SavedItem>("SavedItem", 1, 0, "SavedItem", uncreatable);
    qmlRegisterUncreatableType<QQmlObjectListModelBase>("VelaOrder", 1, 0, "ObjectListModel", uncreatable);
    qmlRegisterType<OptionGroup>("VelaOrder", 1, 0, "Option");
    qmlRegisterType<DownloadManager>("VelaOrder", 1, 0, "DownloadManager");
    qmlRegisterType<CloudComms>("VelaOrder", 1, 0, "CloudComms");
    qmlRegisterType<VelaAdvertisement>("velanet.qmlcomponents", 1, 0, "VelaAdvertisement");
}

// The second run, after the laser-measure object is published.
void registerLateTypes()
{
    qmlRegisterType<DCloudComms>("velanet.drive", 1, 0, "DCloudComms");
    qmlRegisterType<ProductDb_if>("VelaOrder", 1, 0, "ProductDb");
}

// A type registration is process-wide: a second engine (tests make one per
// test file) must not register the types again.
void registerOnce(bool late)
{
    static bool early = false;
    static bool second = false;
    // A reference, so that setting it below marks the chosen run itself; with a copy, a second
    // engine would register everything again.
    bool &done = late ? second : early;
    if (done)
        return;
    done = true;
    if (late)
        registerLateTypes();
    else
        registerTypes();
}

} // namespace

void prepareEngine(QQmlEngine *engine, const Objects &objects, QObject *modelParent)
{
    QQmlContext *ctx = engine->rootContext();
    AppGlobals::rootContext = ctx;
    // Either order object may be null: its models are then skipped, and a null order still gets
    // its property, which pages see as null.
    if (objects.savedOrders)
        objects.savedOrders->createModels(engine, modelParent);
    if (objects.order)
        objects.order->createModels(engine, modelParent);
    ctx->setContextProperty(QStringLiteral("_myOrder"), objects.order);
    QmlEngineSetup::prepare(engine);

    ctx->setContextProperty(QStringLiteral("Utils"), objects.qmlUtils);
    ctx->setContextProperty(QStringLiteral("isEditor"), false);
    // Two names for one object, so a change made through either shows in both.
    ctx->setContextProperty(QStringLiteral("velaData"), objects.cloudComms);
    ctx->setContextProperty(QStringLiteral("cloudComms"), objects.cloudComms);
    ctx->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
    ctx->setContextProperty(QStringLiteral("cfgFolder"), Utils::cfgFolder);
    ctx->setContextProperty(QStringLiteral("logsFolder"), Utils::logsFolder);
    ctx->setContextProperty(QStringLiteral("dEBUGGING"), false);
    ctx->setContextProperty(QStringLiteral("useLinkOptions"), true);
    ctx->setContextProperty(QStringLiteral("emailRegex"), Utils::emailRegex);

    registerOnce(false);
    ctx->setContextProperty(QStringLiteral("btdevice"), objects.btdevice);
    registerOnce(true);
}

QUrl mainWindowUrl()
{
    return QUrl(QStringLiteral("qrc:/main.qml"));
}

bool load(QQmlApplicationEngine *engine, const Objects &objects, QObject *modelParent, QStringList *errors)
{
    prepareEngine(engine, objects, modelParent);
    QList<QQmlError> warnings;
    // Connected after the preparation, so only warnings from loading the page are collected.
    const auto collect = QObject::connect(engine, &QQmlEngine::warnings,
                                          [&warnings](const QList<QQmlError> &w) { warnings += w; });
    engine->load(mainWindowUrl());
    // The lambda holds a reference to the local list, and the engine outlives this call; a later
    // warning would write to a dead object.
    QObject::disconnect(collect);
    // The engine's load() returns nothing, so a root object is the sign of success; warnings alone
    // do not count as failure.
    const bool ok = !engine->rootObjects().isEmpty();
    if (!ok && errors) {
        for (const QQmlError &e : qAsConst(warnings))
            errors->append(e.toString());
    }
    return ok;
}

} // namespace AppWindow
