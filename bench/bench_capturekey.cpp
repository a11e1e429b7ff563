// One keystroke on the capture page of a 50-item order: the Return that
// finishes a new width, up to the new price in the page's price text and up
// to the next frame of the window, in the window AppWindow builds
// (offscreen, software renderer) over the catalogue fixture. The floor is
// processOrderItem of the same item alone (pricing, totals and the save of
// the order file), measured in the same run; the results are given as
// ratios to it. Usage: bench_capturekey [runs] [items]
//
// The goal: the keystroke well inside one display frame (16 ms) on a warm
// cache.
#include "appglobals.h"
#include "appsettings.h"
#include "appwindow.h"
#include "benchsupport.h"
#include "qmlutils.h"
#include "savedorders.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

namespace {

QObject *findIn(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject *child : root->children()) {
        if (QObject *o = findIn(child, name))
            return o;
    }
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *o = findIn(child, name))
                return o;
        }
    }
    return nullptr;
}

// Runs the event loop until the condition holds or the time is up.
template <typename F>
bool waitFor(F condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void key(QQuickWindow *window, int code, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

// The capture page's selection of a priced roller for the current item.
void chooseRoller(VelaOrder *o, int width, int drop)
{
    VelaOrderItem *item = o->currentOrderItem();
    item->set_bl_width(width);
    item->set_bl_drop(drop);
    item->set_bl_fixheight(2100);
    item->set_bl_controls(QStringLiteral("Chain Left"));
    o->productSelected(o->productCBModel()->index(QStringLiteral("Roller")));
    o->supplierSelected(o->supplierCBModel()->index(QStringLiteral("Acme Blinds")));
    o->rangeSelected(o->rangeCBModel()->index(QStringLiteral("Alpha")));
    o->colourSelected(o->colourCBModel()->index(QStringLiteral("White")));
    for (const auto &c : {qMakePair(QStringLiteral("Motor"), QStringLiteral("Solva Motor")),
                          qMakePair(QStringLiteral("Pelmet"), QStringLiteral("Pelmet Box")),
                          qMakePair(QStringLiteral("Finish"), QStringLiteral("Gloss"))}) {
        if (item->getOptionGroup(c.first))
            o->optionSelected(c.first, c.second, 0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // A throw-away home, never the user's, and no display needed.
    Bench::isolateHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vela"));
    app.setApplicationName(QStringLiteral("Vela Mobile"));
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 30;
    const int items = argc > 2 ? qMax(1, atoi(argv[2])) : 50;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    Utils::init();
    if (!Bench::installCatalogueFixture()) {
        std::fprintf(stderr, "the catalogue fixture could not be copied\n");
        return 1;
    }
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("bench@example.com"));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("bench"));
    Utils::settings->setValue(QStringLiteral("cntlr_sl"), QStringLiteral("Chain Left,Chain Right"));
    Bench::letCatalogueAge();

    auto modelParent = std::make_unique<QObject>();
    auto qmlUtils = std::make_unique<QMLUtils>();
    auto order = std::make_unique<VelaOrder>();
    auto savedOrders = std::make_unique<SavedOrders>();
    AppGlobals::currentOrder = order.get();
    AppGlobals::savedOrders = savedOrders.get();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    AppWindow::Objects objects;
    objects.order = order.get();
    objects.savedOrders = savedOrders.get();
    objects.qmlUtils = qmlUtils.get();
    if (!AppWindow::load(engine.get(), objects, modelParent.get())) {
        std::fprintf(stderr, "the window did not load\n");
        return 1;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    QObject *mainPage = findIn(window, QStringLiteral("mainPage"));
    if (!window || !mainPage) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    window->show();
    window->requestActivate();

    // The order: ten rooms of five items, each a priced roller with options.
    order->newOrder();
    for (int i = 0; i < items; ++i) {
        order->addBlind(QStringLiteral("Room %1").arg(i / 5));
        chooseRoller(order.get(), 600 + (i * 37) % 1800, 900 + (i * 53) % 1500);
    }

    mainPage->setProperty("state", QStringLiteral("Capture"));
    QObject *field = nullptr;
    QObject *price = nullptr;
    if (!waitFor([&] {
            field = findIn(window, QStringLiteral("widthField"));
            price = findIn(window, QStringLiteral("itemPriceButton"));
            return field && price && field->property("visible").toBool();
        })) {
        std::fprintf(stderr, "the capture page did not come up\n");
        return 1;
    }
    QObject *priceText = price->property("contentItem").value<QObject *>();
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });

    QVector<double> toTextMs, toFrameMs, floorMs;
    for (int r = 0; r < runs + 3; ++r) {
        // A new width typed into the field: its last digit, then the timed
        // Return that finishes the edit.
        QMetaObject::invokeMethod(field, "forceActiveFocus");
        QMetaObject::invokeMethod(field, "selectAll");
        // Widths alternate between two columns of the price grid, so every
        // Return brings a new price.
        const QString width = QString::number((r % 2 ? 2100 : 1100) + r % 150);
        for (int i = 0; i < width.size() - 1; ++i)
            key(window, Qt::Key_0 + width.at(i).digitValue(), width.mid(i, 1));
        key(window, Qt::Key_0 + width.back().digitValue(), width.right(1));
        waitFor([&] { return false; }, 2);
        const QString before = priceText->property("text").toString();
        const int framesBefore = frames;
        QElapsedTimer t;
        t.start();
        key(window, Qt::Key_Return);
        const bool changed = priceText->property("text").toString() != before;
        const double textMs = t.nsecsElapsed() / 1e6;
        window->update();
        waitFor([&] { return frames > framesBefore; }, 2000);
        const double frameMs = t.nsecsElapsed() / 1e6;
        if (!changed) {
            std::fprintf(stderr, "the price did not change for width %s\n", qPrintable(width));
            return 1;
        }
        if (r >= 3) {
            toTextMs << textMs;
            toFrameMs << frameMs;
        }
    }
    // The floor: the same item priced and saved by the order object alone.
    for (int r = 0; r < runs + 3; ++r) {
        order->currentOrderItem()->set_bl_width(1000 + r);
        QElapsedTimer t;
        t.start();
        order->processOrderItem(true);
        if (r >= 3)
            floorMs << t.nsecsElapsed() / 1e6;
    }

    const double floor = qMax(Bench::median(floorMs), 0.001);
    std::printf("order of %d items, %d runs\n", items, runs);
    std::printf("floor, processOrderItem of the item:   %8.3f ms\n", floor);
    std::printf("Return to the new price text:           %8.3f ms   ratio %6.2f\n", Bench::median(toTextMs),
                Bench::median(toTextMs) / floor);
    std::printf("Return to the next frame:               %8.3f ms   ratio %6.2f\n", Bench::median(toFrameMs),
                Bench::median(toFrameMs) / floor);
    return 0;
}
