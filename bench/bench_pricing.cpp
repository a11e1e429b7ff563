// Item pricing on the catalogue fixture: processOrderItem of one item with
// ten option groups, the whole selection change from product to priced item
// (product, supplier, range, colour, each processed as on the capture
// screen), and recalcPrices of a 200-item order, reported per item. Every
// processing run ends with the save of the order file, as in the
// application; the same runs without an order ID (nothing saved) show the
// pricing alone. Usage: bench_pricing [runs] [items of the large order]
//
// The goal: a whole selection change well under one display frame (16 ms)
// on a warm cache.
#include "appglobals.h"
#include "appsettings.h"
#include "utils.h"
#include "velaorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(source, target);
    }
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

struct Bench
{
    std::unique_ptr<QObject> parent = std::make_unique<QObject>();
    std::unique_ptr<VelaOrder> order = std::make_unique<VelaOrder>();
    Bench() { order->createModels(nullptr, parent.get()); }
    ~Bench()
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
        VelaOrderItem *item = o->_currentOrderItem;
        item->set_bl_width(width);
        item->set_bl_drop(drop);
        item->set_bl_fixheight(2100);
        o->productSelected(index(o->m_productCBModel, QStringLiteral("Roller")));
        o->supplierSelected(index(o->m_supplierCBModel, QStringLiteral("Acme Blinds")));
        o->rangeSelected(index(o->m_rangeCBModel, QStringLiteral("Alpha")));
        o->colourSelected(index(o->m_colourCBModel, QStringLiteral("White")));
        return item;
    }

    // A new item in a room, chosen and with every option group set.
    VelaOrderItem *addChosenItem(const QString &room, int width, int drop)
    {
        VelaOrder *o = order.get();
        o->addBlind(room);
        VelaOrderItem *item = select(width, drop);
        static const QList<QPair<QString, QString>> choices{
            {"Brackets", "Ceiling"},    {"Chain", "Metal Chain"},   {"Motor", "Somfy Motor"},
            {"Pelmet", "Pelmet Box"},   {"Finish", "Gloss"},        {"Side", "Left"},
            {"Fascia", "Fascia Round"}, {"Cord", "Long Cord"},      {"Tassel", "Wooden Tassel"},
            {"Bottom Bar", "Oval Bar"}, {"Valance", "Valance"}};
        for (const auto &c : choices) {
            if (item->getOptionGroup(c.first))
                o->optionSelected(c.first, c.second, 0);
        }
        return item;
    }

    // A further item as "add" makes it: the choices and options of the
    // item before, new sizes, priced.
    VelaOrderItem *addCopiedItem(const QString &room, int width, int drop)
    {
        VelaOrder *o = order.get();
        o->addBlind(room);
        VelaOrderItem *item = o->_currentOrderItem;
        item->set_bl_width(width);
        item->set_bl_drop(drop);
        o->processOrderItem(true);
        return item;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The settings and data folder of a throw-away home, never the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vela"));
    app.setApplicationName(QStringLiteral("Vela Mobile"));
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 20;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    Utils::init();
    const QString fixture = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tests/data/catalogue");
    copyTree(QDir(fixture).canonicalPath(), Utils::dataFolder);
    Utils::catalogueFolder = Utils::dataFolder + QStringLiteral("/V3VelaData");
    Utils::productsFolder = Utils::catalogueFolder + QStringLiteral("/Products");
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    // Three more option groups make the roller's ten.
    const QString extras = Utils::productsFolder + QStringLiteral("/Roller/Extras/");
    writeFile(extras + "Cord.csv", "Extra,Code,Pricing A,Cost A\nShort Cord,,fixed,0\nLong Cord,,drop,2\n");
    writeFile(extras + "Tassel.csv", "Extra,Code,Pricing A,Cost A\nWooden Tassel,,fixed,3.5\n");
    writeFile(extras + "Bottom Bar.csv", "Extra,Code,Pricing A,Cost A\nOval Bar,,width,4\n");

    // One item, ten groups.
    QVector<double> processMs, chainMs, processNoSaveMs, chainNoSaveMs;
    int groups = 0;
    for (bool save : {true, false}) {
        Bench b;
        if (save)
            b.order->set_orderID(QStringLiteral("BENCH-1"));
        VelaOrderItem *item = b.addChosenItem(QStringLiteral("Lounge"), 1600, 1500);
        groups = item->optionGroups().size();
        for (int r = 0; r < runs + 2; ++r) {
            QElapsedTimer t;
            t.start();
            b.order->processOrderItem(true);
            const double ms = t.nsecsElapsed() / 1e6;
            if (r >= 2) // warm cache
                (save ? processMs : processNoSaveMs) << ms;
        }
        for (int r = 0; r < runs + 2; ++r) {
            QElapsedTimer t;
            t.start();
            b.select(1200 + r, 1500);
            const double ms = t.nsecsElapsed() / 1e6;
            if (r >= 2)
                (save ? chainMs : chainNoSaveMs) << ms;
        }
    }

    // A 200-item order in ten rooms of 20 items.
    const int items = argc > 2 ? qMax(1, atoi(argv[2])) : 200;
    QVector<double> recalcMs, recalcNoSaveMs, inLargeMs, inLargeNoSaveMs;
    double parts = 0;
    for (bool save : {true, false}) {
        Bench b;
        if (save)
            b.order->set_orderID(QStringLiteral("BENCH-200"));
        b.addChosenItem(QStringLiteral("Room 0"), 1600, 1500);
        for (int i = 1; i < items; ++i)
            b.addCopiedItem(QStringLiteral("Room %1").arg(i / 20), 600 + (i * 37) % 1800, 900 + (i * 53) % 1500);
        for (int r = 0; r < qMax(3, runs / 4); ++r) {
            QElapsedTimer t;
            t.start();
            b.order->recalcPrices();
            (save ? recalcMs : recalcNoSaveMs) << t.nsecsElapsed() / 1e6;
        }
        parts = b.order->partsPrice();
        // One item edited in the large order: its pricing, the order's
        // totals over every item and (with an ID) the save of the whole file.
        b.order->_currentOrderItem = b.order->orderItemsModel->at(items / 2);
        for (int r = 0; r < runs + 2; ++r) {
            QElapsedTimer t;
            t.start();
            b.order->processOrderItem(true);
            if (r >= 2)
                (save ? inLargeMs : inLargeNoSaveMs) << t.nsecsElapsed() / 1e6;
        }
    }

    std::printf("option groups per item: %d\n", groups);
    std::printf("processOrderItem, one item:         %8.3f ms (pricing alone %8.3f ms)\n", median(processMs),
                median(processNoSaveMs));
    std::printf("product to priced item (4 steps):   %8.3f ms (pricing alone %8.3f ms)\n", median(chainMs),
                median(chainNoSaveMs));
    std::printf("recalcPrices, %d items:            %8.1f ms (pricing alone %8.1f ms)\n", items, median(recalcMs),
                median(recalcNoSaveMs));
    std::printf("recalcPrices per item:              %8.3f ms (pricing alone %8.3f ms)\n", median(recalcMs) / items,
                median(recalcNoSaveMs) / items);
    std::printf("processOrderItem in that order:     %8.3f ms (pricing alone %8.3f ms)\n", median(inLargeMs),
                median(inLargeNoSaveMs));
    std::printf("(parts price of the order: %.2f)\n", parts);
    return 0;
}
