// Saved-order lists: the orders page's listing of the order files (the
// inbox, in-progress, queued and sent readers as the page calls them on
// entry), flipping the sort direction of the lists, and a search, beside the
// time to read and parse the same files (the floor no listing can beat),
// itself beside the time to just read them.
//
// Usage: bench_savedorders [--runs=n] [--files=1000,10000,40000] [--smoke]
#include "appsettings.h"
#include "benchsupport.h"
#include "savdordersortfilterproxymodel.h"
#include "savedorders.h"
#include "utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    Bench::isolateHome();
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vela"));
    app.setApplicationName(QStringLiteral("Vela Mobile"));
    const Bench::Options options = Bench::parseOptions(argc, argv, 5, QList<int>(), QList<int>(),
                                                       {1000, 10000, 40000}, {40, 200});
    Bench::quietMessages();

    Utils::init();
    Utils::settings->setValue(QStringLiteral("datapath"), Bench::isolateHome() + QStringLiteral("/data"));
    Utils::init();

    QObject modelsParent;
    SavedOrders saved;
    saved.createModels(nullptr, &modelsParent);

    int made = 0;
    QStringList paths;
    qint64 bytes = 0;
    for (int total : options.files) {
        // The orders spread over the four lists the page reads on entry;
        // each size adds to the files of the one before.
        if (!Bench::writeListedOrders(made, total, paths, bytes) || paths.size() != total)
            return 1;
        made = total;

        QVector<double> floorMs, parseMs, listMs, sortMs, searchMs;
        int listed = 0;
        for (int r = 0; r < options.runs; ++r) {
            if (!Bench::timeFloors(paths, bytes, floorMs, parseMs))
                return 1;

            QElapsedTimer t;
            t.start();
            saved.getReceived();
            saved.getInProgress();
            saved.getToPost();
            saved.getPosted();
            listMs << t.nsecsElapsed() / 1e6;
            listed = saved.receivedOrdersModel()->count() + saved.inProgressOrdersModel()->count()
                     + saved.toPostOrdersModel()->count() + saved.postedOrdersModel()->count();

            t.restart();
            saved.sortLists(r % 2 == 0 ? false : true);
            sortMs << t.nsecsElapsed() / 1e6;

            t.restart();
            saved.search(QStringLiteral("07791004"));
            saved.search(QString());
            searchMs << t.nsecsElapsed() / 1e6 / 2;

            // The entries of this run's lists go before the next run reads again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        std::printf("saved orders: %d files, %lld bytes, %d listed\n", total, bytes, listed);
        const double parse = Bench::median(parseMs);
        Bench::printFigure(QStringLiteral("read + parse JSON"), total, parse, Bench::median(floorMs),
                           QStringLiteral("read bytes"));
        Bench::printFigure(QStringLiteral("page listing (4 lists)"), total, Bench::median(listMs), parse,
                           QStringLiteral("read + parse"));
        Bench::printFigure(QStringLiteral("sortLists"), total, Bench::median(sortMs), parse,
                           QStringLiteral("read + parse"));
        Bench::printFigure(QStringLiteral("search (set or clear)"), total, Bench::median(searchMs), parse,
                           QStringLiteral("read + parse"));
    }
    return 0;
}
