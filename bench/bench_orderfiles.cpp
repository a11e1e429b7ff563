// Order files: saving and loading an order of 200 items, beside writing and
// reading the same bytes raw (the floor no order code can beat); and the
// order ID search with 10,000 files in the state folders, beside testing the
// same candidate paths raw. Usage: bench_orderfiles [runs]
#include "appsettings.h"
#include "clock.h"
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

static double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

static void fillOrder(VelaOrder &order)
{
    order.set_orderID(QStringLiteral("B1"));
    order.set_custAddress(QStringLiteral("Mrs Jones\n1 High Street\nTown"));
    order.set_deposit(100);
    order.set_date(QDateTime(QDate(2024, 5, 14), QTime(10, 0)));
    const QStringList rooms{"Kitchen", "Hall", "Bedroom 1", "Bedroom 2", "Lounge"};
    for (int i = 0; i < 200; ++i) {
        auto *item = new VelaOrderItem(&order);
        item->set_room(rooms.at(i % rooms.size()));
        item->set_bl_width(600 + i * 7);
        item->set_bl_drop(900 + i * 5);
        item->set_bl_controls(QStringLiteral("Left"));
        item->set_bl_fixType(QStringLiteral("Top fix"));
        item->set_bl_measureType(QStringLiteral("Recess"));
        item->set_bl_product(QStringLiteral("Roller"));
        item->set_bl_supplier(QStringLiteral("Acme Blinds"));
        item->set_bl_range(QStringLiteral("Alpha Blackout"));
        item->set_bl_color(QStringLiteral("Snow White"));
        item->set_bl_band(QStringLiteral("B"));
        item->set_item_price(40 + i * 0.5);
        item->set_bl_notes(QStringLiteral("Fit inside the recess, tiles below the window"));
        item->itemID = 1715600000000LL + i;
        item->update_m_warnings({QStringLiteral("Check drop")});
        item->set_calcMap({{"tradePrice", 20.5}, {"markup", 2.0}, {"vatRate", 20}, {"applyVat", true}});
        for (int g = 0; g < 4; ++g) {
            auto *group = new OptionGroup(item);
            group->set_optionGroup(QStringLiteral("Group %1").arg(g));
            group->set_description(QStringLiteral("Choice %1").arg(g));
            group->m_optionCode = QStringLiteral("C%1").arg(g);
            group->set_price(QStringLiteral("%1.50").arg(g));
            group->set_multiple(1);
            item->appendOptionGroup(group);
        }
        order.orderItemsModel->append(item);
    }
}

int main(int argc, char *argv[])
{
    // The settings and data folders of this run are its own.
    QTemporaryDir home;
    const QByteArray h = QFile::encodeName(home.path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");

    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vela"));
    app.setApplicationName(QStringLiteral("Vela Mobile"));
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 20;
    Utils::init();
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    Utils::settings->setValue(QStringLiteral("fixMissingCodes"), false);

    // ---- save and load of a 200-item order --------------------------------
    QObject modelsParent;
    VelaOrder order;
    order.createModels(nullptr, &modelsParent);
    fillOrder(order);
    const QString path = Utils::ordersFolder + QStringLiteral("B1");

    QVector<double> saveMs, loadMs, rawWriteMs, rawReadMs;
    QByteArray bytes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        order.set_changed(true);
        t.start();
        if (!order.saveOrder(0))
            return 1;
        saveMs << t.nsecsElapsed() / 1e6;

        bytes = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const QString raw = Utils::dataFolder + QStringLiteral("/tmp/raw");
        t.start();
        {
            QSaveFile f(raw);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.commit();
        }
        rawWriteMs << t.nsecsElapsed() / 1e6;
        t.start();
        {
            QFile f(raw);
            f.open(QIODevice::ReadOnly);
            if (f.readAll().size() != bytes.size())
                return 1;
        }
        rawReadMs << t.nsecsElapsed() / 1e6;

        t.start();
        if (!order.loadOrder(QStringLiteral("B1"), VelaOrder::InProgress, false) || order.orderItemsModel->count() != 200)
            return 1;
        loadMs << t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents(); // frees the items of the previous load
    }
    std::printf("order of 200 items, %lld bytes\n", static_cast<long long>(bytes.size()));
    std::printf("  save (document + atomic write) %8.3f ms   raw atomic write %8.3f ms\n", median(saveMs), median(rawWriteMs));
    std::printf("  load (read + parse + objects)  %8.3f ms   raw read         %8.3f ms\n", median(loadMs), median(rawReadMs));

    // ---- ID search with 10,000 files in the state folders -----------------
    const QStringList folders{QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/"),
                              QStringLiteral("xfer/"), QStringLiteral("b/")};
    for (int n = 0; n < 10000; ++n) {
        const QString folder = folders.at(n % folders.size());
        QString name = QStringLiteral("23%1-x-%2").arg(n % 1200, 4, 10, QLatin1Char('0')).arg(n);
        if (folder == QLatin1String("b/"))
            name += QStringLiteral("-b");
        QFile f(Utils::ordersFolder + folder + name);
        f.open(QIODevice::WriteOnly);
    }
    // Today's first 40 daily IDs and the first 90 own numbers are taken, so
    // each search walks that far.
    const QString today = Clock::now().date().toString(QStringLiteral("yyMMdd"));
    for (int n = 1; n <= 40; ++n) {
        QFile f(Utils::ordersFolder + QStringLiteral("posted/%1-x-%2").arg(today).arg(n));
        f.open(QIODevice::WriteOnly);
    }
    for (int n = 1; n <= 90; ++n) {
        QFile f(Utils::ordersFolder + QStringLiteral("in/Q%1").arg(n));
        f.open(QIODevice::WriteOnly);
    }

    QVector<double> dailyMs, ownMs, rawDailyMs, rawOwnMs;
    for (int r = 0; r < runs; ++r) {
        Utils::settings->remove(QStringLiteral("ordnum"));
        Utils::settings->remove(QStringLiteral("doy"));
        QElapsedTimer t;
        t.start();
        const QString daily = order.newOrderID();
        dailyMs << t.nsecsElapsed() / 1e6;
        if (daily != QStringLiteral("%1-x-41").arg(today))
            return 1;

        Utils::settings->setValue(QStringLiteral("ordnum"), QStringLiteral("1"));
        Utils::settings->setValue(QStringLiteral("ordpre"), QStringLiteral("Q"));
        t.start();
        const QString own = order.newOrderID();
        ownMs << t.nsecsElapsed() / 1e6;
        if (own != QStringLiteral("Q91"))
            return 1;

        int found = 0;
        t.start();
        for (int n = 1; n <= 41; ++n)
            for (const QString &folder : folders)
                found += QFileInfo::exists(Utils::ordersFolder + folder + QStringLiteral("%1-x-%2").arg(today).arg(n));
        rawDailyMs << t.nsecsElapsed() / 1e6;
        t.start();
        for (int n = 1; n <= 91; ++n)
            for (const QString &folder : folders)
                found += QFileInfo::exists(Utils::ordersFolder + folder + QStringLiteral("Q%1").arg(n));
        rawOwnMs << t.nsecsElapsed() / 1e6;
        if (found != 130)
            return 1;
    }
    std::printf("ID search, 10,000 files in the state folders\n");
    std::printf("  daily form, 41 candidates      %8.3f ms   raw tests        %8.3f ms\n", median(dailyMs), median(rawDailyMs));
    std::printf("  own numbering, 91 candidates   %8.3f ms   raw tests        %8.3f ms\n", median(ownMs), median(rawOwnMs));
    std::printf("  (the daily form stores its sequence number before every test and writes the store once)\n");
    return 0;
}
