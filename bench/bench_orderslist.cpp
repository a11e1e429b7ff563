// The orders page in the window as AppWindow builds it (offscreen): opening
// it over many saved orders (its four lists read and the first frame drawn)
// and typing one search character (all lists filtered and drawn again),
// beside the floor of reading the same files and of reading and parsing
// them. Three sizes by default; the ratios to the floors are what to look at.
//
// Usage: bench_orderslist [runs] [size...]   (default 3 runs of 1000, 10000
// and 40000 orders); bench_orderslist --smoke runs once over a few orders.
#include "appsettings.h"
#include "appwindow.h"
#include "benchsupport.h"
#include "cloudcomms.h"
#include "qmlutils.h"
#include "savdordersortfilterproxymodel.h"
#include "savedorders.h"
#include "startup.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The cloud object stays offline here: the window's hourly version check
// would start a worker that only waits for the network.
class OfflineCloudComms : public CloudComms
{
public:
    OfflineCloudComms() : CloudComms(nullptr) {}

protected:
    bool runJob(int code) override { return code == VersionCheckJob ? true : CloudComms::runJob(code); }
};

QObject *findObject(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject *c : root->children()) {
        if (QObject *o = findObject(c, name))
            return o;
    }
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *c : item->childItems()) {
            if (QObject *o = findObject(c, name))
                return o;
        }
    }
    return nullptr;
}

// Runs the event loop until the window has drawn a frame (or a long while
// has passed), so a measurement includes what the user waits for.
void waitForFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    window->update();
    guard.start(30000);
    loop.exec();
    QObject::disconnect(c);
}

void removeOrders()
{
    for (const QString &sub : {QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/")}) {
        const QString folder = Utils::ordersFolder + sub;
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + f);
    }
}

struct Result
{
    int orders = 0;
    double floorMs = 0, parseMs = 0, openMs = 0, searchMs = 0;
    int listed = 0, found = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // A home of its own, so the settings and data of the user are never touched.
    QTemporaryDir home;
    const QByteArray h = QFile::encodeName(home.path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    Startup::nameApplication();
    QApplication app(argc, argv);

    const bool smoke = argc > 1 && QByteArray(argv[1]) == "--smoke";
    int runs = smoke ? 1 : 3;
    QList<int> sizes;
    if (smoke) {
        sizes << 40;
    } else {
        if (argc > 1)
            runs = std::max(1, atoi(argv[1]));
        for (int i = 2; i < argc; ++i)
            sizes << std::max(4, atoi(argv[i]));
        if (sizes.isEmpty())
            sizes << 1000 << 10000 << 40000;
    }

    Utils::init();
    Utils::settings->setValue(QStringLiteral("datapath"), home.path() + QStringLiteral("/data"));
    Utils::init();
    // An account, so the window opens on Home rather than on the settings page.
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("bench@example.com"));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("me"));
    Utils::settings->setValue(QStringLiteral("lastlaunchversion"), QMLUtils().getVersion());

    QObject modelParent;
    auto cloud = std::make_unique<OfflineCloudComms>();
    auto order = std::make_unique<VelaOrder>();
    auto saved = std::make_unique<SavedOrders>();
    auto qmlUtils = std::make_unique<QMLUtils>();
    cloud->setOrder(order.get());
    AppWindow::Objects objects;
    objects.order = order.get();
    objects.savedOrders = saved.get();
    objects.cloudComms = cloud.get();
    objects.qmlUtils = qmlUtils.get();
    QQmlApplicationEngine engine;
    AppWindow::prepareEngine(&engine, objects, &modelParent);
    // The web view of documents is not measured; the tests' stand-in keeps
    // WebEngine from starting in an offscreen run.
    engine.addImportPath(QStringLiteral(VELA_SOURCE_DIR "/tests/qml/stubs"));
    engine.load(AppWindow::mainWindowUrl());
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    QObject *mainPage = window ? findObject(window, QStringLiteral("mainPage")) : nullptr;
    if (!window || !mainPage)
        return 1;
    window->resize(1280, 720);
    waitForFrame(window);

    QList<Result> results;
    for (const int total : qAsConst(sizes)) {
        removeOrders();
        QStringList paths;
        qint64 bytes = 0;
        if (!Bench::writeListedOrders(0, total, paths, bytes))
            return 1;

        QVector<double> floorMs, parseMs, openMs, searchMs;
        Result r;
        r.orders = total;
        for (int run = 0; run < runs; ++run) {
            if (!Bench::timeFloors(paths, bytes, floorMs, parseMs))
                return 1;

            // Home, then "View Orders": the page reads its lists and draws.
            QQmlProperty::write(mainPage, QStringLiteral("state"), QStringLiteral("Home"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            waitForFrame(window);
            QElapsedTimer t;
            t.start();
            QQmlProperty::write(mainPage, QStringLiteral("state"), QStringLiteral("SavedOrders"));
            waitForFrame(window);
            openMs << t.nsecsElapsed() / 1e6;
            r.listed = saved->receivedOrdersModel()->count() + saved->inProgressOrdersModel()->count()
                       + saved->toPostOrdersModel()->count() + saved->postedOrdersModel()->count();

            // One character typed into the search field.
            auto *field = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("searchField")));
            if (!field)
                return 1;
            field->forceActiveFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
            t.restart();
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
            waitForFrame(window);
            searchMs << t.nsecsElapsed() / 1e6;
            if (field->property("text").toString() != QLatin1String("7"))
                return 1;
            r.found = saved->receivedOrdersProxyModel()->rowCount() + saved->inProgressOrdersProxyModel()->rowCount()
                      + saved->toPostOrdersProxyModel()->rowCount() + saved->postedOrdersProxyModel()->rowCount();
        }
        r.floorMs = Bench::median(floorMs);
        r.parseMs = Bench::median(parseMs);
        r.openMs = Bench::median(openMs);
        r.searchMs = Bench::median(searchMs);
        results << r;
    }
    QQmlProperty::write(mainPage, QStringLiteral("state"), QStringLiteral("Home"));

    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("orders page, %d runs (median), offscreen\n", runs);
    std::printf("%8s %10s %10s %12s %14s %10s %12s\n", "orders", "read ms", "parse ms", "open ms", "open/parse", "search ms",
                "search/parse");
    for (const Result &r : qAsConst(results)) {
        std::printf("%8d %10.1f %10.1f %12.1f %13.1fx %10.1f %11.2fx   (%d listed, %d found)\n", r.orders, r.floorMs,
                    r.parseMs, r.openMs, ratio(r.openMs, r.parseMs), r.searchMs, ratio(r.searchMs, r.parseMs), r.listed,
                    r.found);
    }
    return 0;
}
