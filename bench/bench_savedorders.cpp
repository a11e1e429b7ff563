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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

// An order document of the usual size: the customer and header fields and a
// few measured items.
static QByteArray orderBytes(int n, int state)
{
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    QJsonObject doc{{"orderID", QStringLiteral("240101-me-%1").arg(n)},
                    {"custAddr", QStringLiteral("Customer %1\n%2 High Street\nSometown\nST%3 1AB").arg(n).arg(n % 200).arg(n % 90)},
                    {"custPhone", QStringLiteral("0779 %1").arg(100000 + n)},
                    {"custEmail", QStringLiteral("customer%1@example.org").arg(n)},
                    {"confirm", n % 3 == 0},
                    {"date", base.addSecs(qint64(n) * 3631).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                    {"orderNotes", QStringLiteral("Measured on site; fit before the end of the month.")}};
    if (state == 1 || state == 2) {
        doc.insert("apmnt", base.addSecs(qint64(n) * 5437).toString(Qt::ISODateWithMs));
        doc.insert("apType", n % 2 ? "Fitting" : "Measure");
        doc.insert("apmins", 60);
    }
    if (n % 5 == 0)
        doc.insert("props", QJsonObject{{"pif", true}});
    QJsonArray items;
    for (int i = 0; i < 4; ++i) {
        items.append(QJsonObject{{"room", QStringLiteral("Room %1").arg(i)},
                                 {"bl_width", QString::number(600 + i * 150)},
                                 {"bl_drop", QString::number(1200 + i * 100)},
                                 {"product", "Roller"},
                                 {"supplier", "Supplier A"},
                                 {"range", "Blackout"},
                                 {"colour", "White"},
                                 {"price", QStringLiteral("%1.50").arg(80 + i * 7)}});
    }
    doc.insert("items", items);
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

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
        const int states[] = {1, 2, 3, 4};
        for (; made < total; ++made) {
            const int state = states[made % 4];
            const QString path =
                Utils::ordersFolder + Utils::stateFolders.at(state) + QStringLiteral("240101-me-%1").arg(made);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            bytes += f.write(orderBytes(made, state));
            paths << path;
        }

        QVector<double> floorMs, parseMs, listMs, sortMs, searchMs;
        int listed = 0;
        for (int r = 0; r < options.runs; ++r) {
            QElapsedTimer t;
            t.start();
            qint64 read = 0;
            for (const QString &p : qAsConst(paths)) {
                QFile f(p);
                if (f.open(QIODevice::ReadOnly))
                    read += f.readAll().size();
            }
            floorMs << t.nsecsElapsed() / 1e6;
            if (read != bytes)
                return 1;

            t.restart();
            int objects = 0;
            for (const QString &p : qAsConst(paths)) {
                QFile f(p);
                QJsonObject o;
                if (f.open(QIODevice::ReadOnly) && Utils::dataToJsonObject(f.readAll(), o))
                    ++objects;
            }
            parseMs << t.nsecsElapsed() / 1e6;

            t.restart();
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
            if (objects != total)
                return 1;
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
