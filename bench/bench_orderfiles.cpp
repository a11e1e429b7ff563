// Order files: saving and loading orders of each size beside the floor no
// order code can beat (writing the same bytes atomically; reading them and
// parsing them as JSON), and the order ID search with that many files in the
// state folders beside testing the same candidate paths raw.
//
// Usage: bench_orderfiles [--runs=n] [--sizes=50,200,800] [--files=1000,10000,40000] [--smoke]
#include "appsettings.h"
#include "benchsupport.h"
#include "clock.h"
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

namespace {

// Fills an order whose models already exist, since the items go into orderItemsModel. The field
// values are constants or follow from the item's index, so a given size gives the same content
// each time. Nothing is saved here; that is left to the caller.
void fillOrder(VelaOrder &order, int items, const QString &id)
{
    order.set_orderID(id);
    order.set_custAddress(QStringLiteral("Mrs Jones\n1 High Street\nTown"));
    order.set_deposit(100);
    order.set_date(QDateTime(QDate(2024, 5, 14), QTime(10, 0)));
    const QStringList rooms{"Kitchen", "Hall", "Bedroom 1", "Bedroom 2", "Lounge"};
    QList<VelaOrderItem *> list;
    for (int i = 0; i < items; ++i) {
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
        // Consecutive numbers keep the IDs distinct within an order: item 3 gets 1715600000003.
        // The value does not fit in 32 bits, hence the LL suffix.
        item->itemID = 1715600000000LL + i;
        item->update_m_warnings({QStringLiteral("Check drop")});
        item->set_calcMap({{"tradePrice", 20.5}, {"markup", 2.0}, {"vatRate", 20}, {"applyVat", true}});
        // Four option groups for each item, priced as text from "0.50" to "3.50", so an order of
        // 50 items carries 200 groups.
        for (int g = 0; g < 4; ++g) {
            auto *group = new OptionGroup(item);
            group->set_optionGroup(QStringLiteral("Group %1").arg(g));
            group->set_description(QStringLiteral("Choice %1").arg(g));
            group->m_optionCode = QStringLiteral("C%1").arg(g);
            group->set_price(QStringLiteral("%1.50").arg(g));
            group->set_multiple(1);
            item->appendOptionGroup(group);
        }
        list.append(item);
    }
    order.orderItemsModel()->append(list);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Deletes the files, hidden ones too, in the orders folder and five of its subfolders, and leaves
// the folders themselves. This takes whatever orders are there, so it must run only after main has
// switched to the isolated home.
void emptyFolders()
{
    for (const QString &folder : {QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/"),
                                  QStringLiteral("xfer/"), QStringLiteral("b/")}) {
        QDir dir(Utils::ordersFolder + folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
    }
}

} // namespace

// Runs two separate measurements. The first saves and loads one order for each size; the second
// fills the state folders with files and times newOrderID. Both check their results as they go and
// return 1 on a wrong one, so a figure is not printed for work that failed.
int main(int argc, char *argv[])
{
    Bench::isolateHome();
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vela"));
    app.setApplicationName(QStringLiteral("Vela Mobile"));
    const Bench::Options options =
        Bench::parseOptions(argc, argv, 20, {50, 200, 800}, {5, 20}, {1000, 10000, 40000}, {60, 300});
    const int runs = options.runs;
    Bench::quietMessages();
    Utils::init();
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    Utils::settings->setValue(QStringLiteral("fixMissingCodes"), false);

    // ---- save and load -----------------------------------------------------
    for (int n : options.sizes) {
        QObject modelsParent;
        VelaOrder order;
        order.createModels(nullptr, &modelsParent);
        const QString id = QStringLiteral("B%1").arg(n);
        fillOrder(order, n, id);
        const QString path = Utils::ordersFolder + id;
        order.set_changed(true);
        if (!order.saveOrder(0))
            return 1;
        // The bytes of this first, untimed save are what the raw write and parse floors use in
        // every run. Later saves may differ from them by the full stop at the end of each note.
        const QByteArray bytes = readFile(path);

        QVector<double> unchangedMs, allChangedMs, loadMs, writeMs, parseMs;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            // A save with no item changed: the header fields and the kept
            // items.
            order.set_changed(true);
            // The flag is set before the timer starts, so the figure covers saveOrder alone. The
            // items were last written by the save before the loop or, from the second run on, by
            // the save with every item changed.
            t.start();
            if (!order.saveOrder(0))
                return 1;
            unchangedMs << t.nsecsElapsed() / 1e6;

            // A save after every item changed (a renumbering, a re-pricing).
            for (VelaOrderItem *item : order.orderItemsModel()->toList())
                item->set_bl_notes(item->bl_notes().endsWith(QLatin1Char('.')) ? item->bl_notes().chopped(1)
                                                                                : item->bl_notes() + QLatin1Char('.'));
            order.set_changed(true);
            t.start();
            if (!order.saveOrder(0))
                return 1;
            allChangedMs << t.nsecsElapsed() / 1e6;

            const QString raw = Utils::dataFolder + QStringLiteral("/tmp/raw");
            t.start();
            {
                // QSaveFile writes to a temporary file and puts it in place on commit, so the
                // commit belongs inside the timed part; without it the target would not be
                // written.
                QSaveFile f(raw);
                f.open(QIODevice::WriteOnly);
                f.write(bytes);
                f.commit();
            }
            writeMs << t.nsecsElapsed() / 1e6;
            t.start();
            {
                QFile f(raw);
                f.open(QIODevice::ReadOnly);
                // Bytes that do not parse give an empty object, whose size of 0 fails this test,
                // so a broken read cannot pass as a fast floor.
                if (QJsonDocument::fromJson(f.readAll()).object().size() < 3)
                    return 1;
            }
            parseMs << t.nsecsElapsed() / 1e6;
        }
        // Loads of a file the order did not write itself: every load makes
        // its items anew.
        for (int r = 0; r < runs; ++r) {
            QObject otherParent;
            VelaOrder reader;
            reader.createModels(nullptr, &otherParent);
            QElapsedTimer t;
            t.start();
            // The count shows that the load brought in all n items and not just part of the file.
            if (!reader.loadOrder(id, VelaOrder::InProgress, false) || reader.orderItemsModel()->count() != n)
                return 1;
            loadMs << t.nsecsElapsed() / 1e6;
            // No event loop runs here, so objects released with deleteLater would pile up from
            // load to load. They are deleted now, after the time has been taken.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf("order of %d items, %lld bytes\n", n, static_cast<long long>(bytes.size()));
        Bench::printFigure(QStringLiteral("save, nothing changed"), n, Bench::median(unchangedMs),
                           Bench::median(writeMs), QStringLiteral("atomic write of the bytes"));
        Bench::printFigure(QStringLiteral("save, every item changed"), n, Bench::median(allChangedMs),
                           Bench::median(writeMs), QStringLiteral("atomic write of the bytes"));
        Bench::printFigure(QStringLiteral("load"), n, Bench::median(loadMs), Bench::median(parseMs),
                           QStringLiteral("read + parse"));
        // Each size has its own ID, B50 or B200 for example, so its file would otherwise stay
        // behind in the orders folder.
        QFile::remove(path);
    }

    // ---- ID search with many files in the state folders -------------------
    QObject modelsParent;
    VelaOrder order;
    order.createModels(nullptr, &modelsParent);
    const QStringList folders{QString(), QStringLiteral("in/"), QStringLiteral("post/"), QStringLiteral("posted/"),
                              QStringLiteral("xfer/"), QStringLiteral("b/")};
    // Taken once for the whole search part: the names of the taken IDs and the expected result
    // both rest on it.
    const QString today = Clock::now().date().toString(QStringLiteral("yyMMdd"));
    for (int files : options.files) {
        // Clears the files of the previous count, so each round holds its own number of files plus
        // the 130 taken IDs added below.
        emptyFolders();
        for (int n = 0; n < files; ++n) {
            const QString folder = folders.at(n % folders.size());
            // The files go round the six folders in turn, and the closing n keeps the names
            // distinct. For n = 1205 the folder is 1205 % 6 = 5, which is b/, and the name is
            // 230005-x-1205-b.
            QString name = QStringLiteral("23%1-x-%2").arg(n % 1200, 4, 10, QLatin1Char('0')).arg(n);
            if (folder == QLatin1String("b/"))
                name += QStringLiteral("-b");
            QFile f(Utils::ordersFolder + folder + name);
            // Opening for writing is enough to create an empty file; the raw tests look at
            // existence and not at content.
            f.open(QIODevice::WriteOnly);
        }
        // Today's first 40 daily IDs and the first 90 own numbers are taken,
        // so each search walks that far.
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
            // Clearing ordnum brings back the daily form after the own numbering of the previous
            // run. The daily form also stores its sequence number, so a value left over could let
            // the search start further on than 1.
            Utils::settings->remove(QStringLiteral("ordnum"));
            Utils::settings->remove(QStringLiteral("doy"));
            QElapsedTimer t;
            t.start();
            const QString daily = order.newOrderID();
            dailyMs << t.nsecsElapsed() / 1e6;
            // IDs 1 to 40 are taken, so 41 is the right answer only if the search passed over all
            // of them. The test comes after the timing.
            if (daily != QStringLiteral("%1-x-41").arg(today))
                return 1;

            // Setting ordnum switches newOrderID to own numbering, and putting it back to 1 in
            // each run makes the search pass Q1 to Q90 again.
            Utils::settings->setValue(QStringLiteral("ordnum"), QStringLiteral("1"));
            Utils::settings->setValue(QStringLiteral("ordpre"), QStringLiteral("Q"));
            t.start();
            const QString own = order.newOrderID();
            ownMs << t.nsecsElapsed() / 1e6;
            if (own != QStringLiteral("Q91"))
                return 1;

            int found = 0;
            t.start();
            // Tests each candidate in all six folders without stopping at a hit: 41 x 6 = 246
            // paths here and 91 x 6 = 546 for the own numbers. Building the path strings is part
            // of the floor.
            for (int n = 1; n <= 41; ++n)
                for (const QString &folder : folders)
                    found += QFileInfo::exists(Utils::ordersFolder + folder + QStringLiteral("%1-x-%2").arg(today).arg(n));
            rawDailyMs << t.nsecsElapsed() / 1e6;
            t.start();
            for (int n = 1; n <= 91; ++n)
                for (const QString &folder : folders)
                    found += QFileInfo::exists(Utils::ordersFolder + folder + QStringLiteral("Q%1").arg(n));
            rawOwnMs << t.nsecsElapsed() / 1e6;
            // The 40 daily and 90 own IDs add up to 130. A higher count would mean that newOrderID
            // had left a file for the free ID it returned.
            if (found != 130)
                return 1;
        }
        Bench::printFigure(QStringLiteral("ID search, daily form (41 candidates)"), files, Bench::median(dailyMs),
                           Bench::median(rawDailyMs), QStringLiteral("raw tests of the paths"));
        Bench::printFigure(QStringLiteral("ID search, own numbering (91 candidates)"), files, Bench::median(ownMs),
                           Bench::median(rawOwnMs), QStringLiteral("raw tests of the paths"));
    }
    // This storing is work the raw path tests do not include, so it weighs on the daily ratio.
    std::printf("(the daily form stores its sequence number before every test and writes the store once)\n");
    return 0;
}
