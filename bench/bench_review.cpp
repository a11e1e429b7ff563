// Opening the review page of a large order in the window AppWindow builds,
// offscreen: the time from entering the Review state (from a state that
// costs nothing to leave) to the first frame that shows the page's rows, beside the floor of asking the order for the
// review rows of every item (reviewData) alone, in the same run. The order
// is made over the catalogue fixture as the capture page makes items.
// Usage: bench_review [runs] [items]   (defaults 10 and 200)
//
// The goal: opening the page costs a small multiple of the rows it shows,
// however many items the order has (the list makes rows for what is in
// view only).
#include "appsettings.h"
#include "appwindow.h"
#include "benchsupport.h"
#include "cloudcomms.h"
#include "qmlutils.h"
#include "startup.h"
#include "tests/support/orderbuilder.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtWebView>

#include <cstdio>
#include <memory>

namespace {

QObject *findNamed(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *o = findNamed(child, name))
                return o;
        }
    }
    for (QObject *child : root->children()) {
        if (QObject *o = findNamed(child, name))
            return o;
    }
    return nullptr;
}

// From entering the Review state to the first frame that shows a row of
// the review list.
double openReview(QQuickWindow *window, QObject *mainPage)
{
    bool shown = false;
    double ms = -1;
    QElapsedTimer t;
    const auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
        if (shown)
            return;
        QObject *row = findNamed(window->contentItem(), QStringLiteral("reviewItem"));
        if (row) {
            shown = true;
            ms = t.nsecsElapsed() / 1e6;
        }
    });
    t.start();
    mainPage->setProperty("state", QStringLiteral("Review"));
    while (!shown && t.elapsed() < 30000) {
        window->update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QObject::disconnect(conn);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    // The settings and data folder of a throw-away home, never the user's.
    Bench::isolateHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    Startup::nameApplication();
    // The window's document view needs the web engine set up first, as at
    // start-up.
    QtWebView::initialize();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    const int items = argc > 2 ? qMax(1, atoi(argv[2])) : 200;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    Utils::init();
    if (!Bench::installCatalogueFixture()) {
        std::fprintf(stderr, "the catalogue fixture could not be copied\n");
        return 1;
    }
    // An account, so the window opens on Home; its periodic cloud work finds
    // no credentials and stays local.
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("bench@example.com"));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("bench"));
    Utils::settings->setValue(QStringLiteral("margins_b"), true);

    auto qmlUtils = std::make_unique<QMLUtils>();
    // Not a first start after an update: no release notes over the window.
    Utils::settings->setValue(QStringLiteral("lastlaunchversion"), qmlUtils->getVersion());
    auto core = std::make_unique<Startup::CoreObjects>(std::make_unique<CloudComms>(nullptr));
    VelaOrder *order = core->order();

    auto engine = std::make_unique<QQmlApplicationEngine>();
    AppWindow::Objects objects = core->windowObjects();
    objects.qmlUtils = qmlUtils.get();
    if (!AppWindow::load(engine.get(), objects, &app)) {
        std::fprintf(stderr, "the window did not load\n");
        return 1;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    QObject *mainPage = window ? window->property("mainPage").value<QObject *>() : nullptr;
    QObject *reviewLoader = window ? findNamed(window->contentItem(), QStringLiteral("reviewLoader")) : nullptr;
    if (!mainPage || !reviewLoader) {
        std::fprintf(stderr, "no main page\n");
        return 1;
    }
    // Home clears the order on entry; the order is made away from it.
    QCoreApplication::processEvents();
    mainPage->setProperty("state", QStringLiteral("WebPage"));

    order->newOrder();
    Utils::catalogueFolder.clear();
    order->setCatalogue(QStringLiteral("Local"));
    const QStringList rooms{QStringLiteral("Lounge"), QStringLiteral("Kitchen"), QStringLiteral("Hall"),
                            QStringLiteral("Bedroom"), QStringLiteral("Study")};
    for (int i = 0; i < items; ++i) {
        const QString room = rooms.at(i % rooms.size()) + QStringLiteral(" %1").arg(i / 25 + 1);
        const bool ok = (i % 2 == 0)
                            ? OrderBuilder::addItem(order, room, QStringLiteral("Roller"),
                                                    QStringLiteral("Acme Blinds"), QStringLiteral("Alpha"),
                                                    QStringLiteral("White"), 900 + (i % 15) * 100, 1200,
                                                    {{QStringLiteral("Brackets"), QStringLiteral("Ceiling")},
                                                     {QStringLiteral("Chain"), QStringLiteral("Metal Chain")}})
                            : OrderBuilder::addItem(order, room, QStringLiteral("Vertical 127"),
                                                    QStringLiteral("Acme Blinds"), QStringLiteral("Louvre"),
                                                    QStringLiteral("White"), 1000 + (i % 20) * 100, 1400);
        if (!ok) {
            std::fprintf(stderr, "item %d could not be made\n", i);
            return 1;
        }
    }
    order->saveOrder();
    QCoreApplication::processEvents();

    QVector<double> floor, page;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        int rows = 0;
        for (int i = 0; i < order->orderItemsModel()->count(); ++i)
            rows += order->reviewData(i).size();
        floor << t.nsecsElapsed() / 1e6;
        if (rows == 0) {
            std::fprintf(stderr, "no review rows\n");
            return 1;
        }

        const double ms = openReview(window, mainPage);
        if (ms < 0) {
            std::fprintf(stderr, "the review page showed no rows\n");
            return 1;
        }
        page << ms;
        // Leaving saves the order. The page is then unloaded, so the next
        // run makes it afresh, from a state that costs nothing to leave
        // (an empty web page).
        mainPage->setProperty("state", QStringLiteral("WebPage"));
        reviewLoader->setProperty("active", false);
        QCoreApplication::processEvents();
    }

    const double f = Bench::median(floor);
    const double p = Bench::median(page);
    std::printf("review page of %d items, %d runs\n", items, runs);
    std::printf("  reviewData of every item (floor)  median %8.2f ms\n", f);
    std::printf("  review page to its first frame    median %8.2f ms   first opening %8.2f ms\n", p,
                page.first());
    std::printf("  ratio page / floor                %8.1f\n", f > 0 ? p / f : 0.0);

    engine.reset();
    core.reset();
    return 0;
}
