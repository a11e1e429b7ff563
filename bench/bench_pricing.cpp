// Item pricing on the catalogue fixture, as the capture screen drives it:
// - one item with ten option groups processed alone, without an order file
//   ("pricing alone", the floor of every figure below);
// - the selection change from product to priced item (product, supplier,
//   range, colour, each processed and saved as on the capture screen), in a
//   one-item order and in orders of each size, whole and a step of it;
// - one item edited in an order of each size, with the save of the file;
// - recalcPrices of an order of each size.
// An edit's floor is the pricing of one item alone plus one atomic write of
// the order's bytes; recalcPrices' floor is the pricing of every item alone
// plus that write, so a ratio that stays put across the sizes is linear.
//
// Usage: bench_pricing [--runs=n] [--sizes=50,200,800] [--smoke]
#include "appglobals.h"
#include "appsettings.h"
#include "benchsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Median time of `runs` calls of `work`, after two calls that warm the
// caches.
double timeOf(int runs, const std::function<void(int)> &work)
{
    QVector<double> ms;
    for (int r = -2; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work(r);
        if (r >= 0)
            ms << t.nsecsElapsed() / 1e6;
    }
    return Bench::median(ms);
}

// The floor of every save: writing the same bytes atomically, as the order
// file is written.
double atomicWriteMs(int runs, const QByteArray &bytes)
{
    const QString path = Utils::dataFolder + QStringLiteral("/tmp/raw-order");
    return timeOf(runs, [&](int) {
        QSaveFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.commit();
    });
}

struct Order
{
    std::unique_ptr<QObject> parent = std::make_unique<QObject>();
    std::unique_ptr<VelaOrder> order = std::make_unique<VelaOrder>();
    Order() { order->createModels(nullptr, parent.get()); }
    ~Order()
    {
        order.reset();
        parent.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int index(ComboBoxModel &m, const QString &entry) { return m.index(entry); }

    // The capture screen's selection change, product to colour.
    VelaOrderItem *select(int width, int drop)
    {
        VelaOrder *o = order.get();
        VelaOrderItem *item = o->currentOrderItem();
        item->set_bl_width(width);
        item->set_bl_drop(drop);
        item->set_bl_fixheight(2100);
        o->productSelected(index(*o->productCBModel(), QStringLiteral("Roller")));
        o->supplierSelected(index(*o->supplierCBModel(), QStringLiteral("Acme Blinds")));
        o->rangeSelected(index(*o->rangeCBModel(), QStringLiteral("Alpha")));
        o->colourSelected(index(*o->colourCBModel(), QStringLiteral("White")));
        return item;
    }

    // A new item in a room, chosen and with every option group set.
    VelaOrderItem *addChosenItem(const QString &room, int width, int drop)
    {
        VelaOrder *o = order.get();
        o->addBlind(room);
        VelaOrderItem *item = select(width, drop);
        static const QList<QPair<QString, QString>> choices{
            {"Brackets", "Ceiling"},    {"Chain", "Metal Chain"},   {"Motor", "Solva Motor"},
            {"Pelmet", "Pelmet Box"},   {"Finish", "Gloss"},        {"Side", "Left"},
            {"Fascia", "Fascia Round"}, {"Cord", "Long Cord"},      {"Tassel", "Wooden Tassel"},
            {"Bottom Bar", "Oval Bar"}, {"Valance", "Valance"}};
        for (const auto &c : choices) {
            if (item->getOptionGroup(c.first))
                o->optionSelected(c.first, c.second, 0);
        }
        return item;
    }

    // A further item as "add" makes it: the choices and options of the item
    // before, new sizes, priced.
    void addCopiedItem(const QString &room, int width, int drop)
    {
        VelaOrder *o = order.get();
        o->addBlind(room);
        VelaOrderItem *item = o->currentOrderItem();
        item->set_bl_width(width);
        item->set_bl_drop(drop);
        o->processOrderItem(true);
    }

    // An order of n items in rooms of 20, built without a file (so building
    // it costs no saves) and then given its ID and saved once.
    void build(int n, const QString &id)
    {
        addChosenItem(QStringLiteral("Room 0"), 1600, 1500);
        for (int i = 1; i < n; ++i)
            addCopiedItem(QStringLiteral("Room %1").arg(i / 20), 600 + (i * 37) % 1800, 900 + (i * 53) % 1500);
        order->set_orderID(id);
        order->set_changed(true);
        order->saveOrder(0);
    }

    QString file() const { return Utils::ordersFolder + order->orderID(); }
};

// The four picks of a selection change are four user actions, each priced
// and saved before the next: the change's floor is four times one step's.
void printSelection(int n, double chainMs, double stepFloor)
{
    Bench::printFigure(QStringLiteral("selection change, with save"), n, chainMs, 4 * stepFloor,
                       QStringLiteral("4 x (pricing alone + atomic write)"));
    Bench::printFigure(QStringLiteral("selection step, with save"), n, chainMs / 4, stepFloor,
                       QStringLiteral("pricing alone + atomic write"));
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::isolateHome();
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vela"));
    app.setApplicationName(QStringLiteral("Vela Mobile"));
    const Bench::Options options = Bench::parseOptions(argc, argv, 20, {50, 200, 800}, {3, 6});
    const int runs = options.runs;
    Bench::quietMessages();

    Utils::init();
    Utils::settings->setValue(QStringLiteral("fixMissingCodes"), false);
    if (!Bench::installCatalogueFixture()) {
        std::fprintf(stderr, "the catalogue fixture could not be copied\n");
        return 1;
    }
    // Three more option groups make the roller's ten.
    const QString extras = Utils::productsFolder + QStringLiteral("/Roller/Extras/");
    writeFile(extras + "Cord.csv", "Extra,Code,Pricing A,Cost A\nShort Cord,,fixed,0\nLong Cord,,drop,2\n");
    writeFile(extras + "Tassel.csv", "Extra,Code,Pricing A,Cost A\nWooden Tassel,,fixed,3.5\n");
    writeFile(extras + "Bottom Bar.csv", "Extra,Code,Pricing A,Cost A\nOval Bar,,width,4\n");
    if (!options.smoke)
        Bench::letCatalogueAge();

    // ---- one item alone: the floor ----------------------------------------
    double pricingAlone = 0;
    int groups = 0;
    {
        Order b;
        VelaOrderItem *item = b.addChosenItem(QStringLiteral("Lounge"), 1600, 1500);
        groups = item->optionGroups().size();
        pricingAlone = timeOf(runs, [&](int) { b.order->processOrderItem(true); });
    }
    std::printf("option groups per item: %d\n", groups);
    Bench::printFigure(QStringLiteral("one item, pricing alone"), 1, pricingAlone, pricingAlone,
                       QStringLiteral("itself"));

    // ---- the selection change in a one-item order --------------------------
    {
        Order b;
        b.build(1, QStringLiteral("BENCH-1"));
        const double write = atomicWriteMs(runs, readFile(b.file()));
        const long syncs = Bench::syncCalls();
        const double ms = timeOf(runs, [&](int r) { b.select(1200 + r, 1500); });
        printSelection(1, ms, pricingAlone + write);
        Bench::printCount(QStringLiteral("selection change: syncs per change"), 1,
                          double(Bench::syncCalls() - syncs) / (runs + 2), QStringLiteral("syncs"));
    }

    // ---- orders of each size ------------------------------------------------
    for (int n : options.sizes) {
        Order b;
        b.build(n, QStringLiteral("BENCH-%1").arg(n));
        const double write = atomicWriteMs(runs, readFile(b.file()));
        const double floor = pricingAlone + write;

        // One item edited: a new width, then its processing as the screen
        // asks for it; the save of the file is part of it.
        VelaOrderItem *edited = b.order->orderItemsModel()->at(n / 2);
        b.order->setCurrentOrderItem(edited);
        long syncs = Bench::syncCalls();
        const double edit = timeOf(runs, [&](int r) {
            edited->set_bl_width(1000 + (r & 1) * 10);
            b.order->processOrderItem(true);
        });
        Bench::printFigure(QStringLiteral("one item edited, with save"), n, edit, floor,
                           QStringLiteral("pricing alone + atomic write"));
        Bench::printCount(QStringLiteral("one item edited: syncs per edit"), n,
                          double(Bench::syncCalls() - syncs) / (runs + 2), QStringLiteral("syncs"));

        const double chain = timeOf(runs, [&](int r) { b.select(1200 + r, 1500); });
        printSelection(n, chain, floor);

        const double recalc = timeOf(qMax(1, runs / 4), [&](int) { b.order->recalcPrices(); });
        Bench::printFigure(QStringLiteral("recalcPrices"), n, recalc, n * pricingAlone + write,
                           QStringLiteral("n x pricing alone + atomic write"));
        std::printf("(parts price of the %d-item order: %.2f)\n", n, b.order->partsPrice());
    }
    return 0;
}
