// Catalogue CSV reading: loading a price grid of each size with the
// catalogue CSV reader and looking prices up in it, beside the floors of
// reading the same bytes from the page cache (for the load) and of a plain
// scan of the rows comparing the two cells (for a lookup).
//
// Usage: bench_csv [--runs=n] [--sizes=1000,10000,40000] [--smoke]   (rows)
#include "benchsupport.h"
#include "csvparser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Bench::Options options = Bench::parseOptions(argc, argv, 20, {1000, 10000, 40000}, {100, 400});
    Bench::quietMessages();

    QTemporaryDir tmp;
    for (int rows : options.sizes) {
        // 200 widths by as many drops as make the rows, priced like a
        // roller-blind grid.
        const int widths = 200;
        const int drops = qMax(1, rows / widths);
        const QString path = tmp.filePath(QStringLiteral("grid%1.csv").arg(rows));
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write("Width,Drop,Price,Colour\r\n");
            for (int w = 0; w < widths; ++w) {
                for (int d = 0; d < drops; ++d) {
                    const double price = 20.0 + w * 0.75 + d * 0.5;
                    f.write(QStringLiteral("%1,%2,%3,\"White, matt\"\r\n")
                                .arg(300 + w * 10)
                                .arg(300 + d * 25)
                                .arg(price, 0, 'f', 2)
                                .toLatin1());
                }
            }
        }

        QVector<double> floorMs, loadMs, queryUs, scanUs;
        int found = 0;
        for (int r = 0; r < options.runs; ++r) {
            QElapsedTimer t;
            t.start();
            {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                const QByteArray all = f.readAll();
                found += all.isEmpty() ? 0 : 1;
            }
            floorMs << t.nsecsElapsed() / 1e6;

            t.restart();
            const csvParser csv(path);
            loadMs << t.nsecsElapsed() / 1e6;

            // Lookups spread over the grid; a price near the end scans most rows.
            const int queries = 200;
            QVector<QPair<QString, QString>> keys;
            QRandomGenerator rng(42 + r);
            for (int q = 0; q < queries; ++q)
                keys.append({QString::number(300 + rng.bounded(widths) * 10), QString::number(300 + rng.bounded(drops) * 25)});
            t.restart();
            for (const auto &k : qAsConst(keys)) {
                if (!csv.selectWhere({QStringLiteral("price")}, {QStringLiteral("width"), QStringLiteral("drop")},
                                     {k.first, k.second})
                         .isEmpty())
                    ++found;
            }
            queryUs << t.nsecsElapsed() / 1e3 / queries;

            t.restart();
            for (const auto &k : qAsConst(keys)) {
                for (const QStringList &row : csv.rows) {
                    if (row.at(0) == k.first && row.at(1) == k.second) {
                        found += row.at(2).isEmpty() ? 0 : 1;
                        break;
                    }
                }
            }
            scanUs << t.nsecsElapsed() / 1e3 / queries;
        }
        std::printf("price grid: %d rows, %lld bytes (%d lookups answered)\n", widths * drops,
                    static_cast<long long>(QFileInfo(path).size()), found);
        Bench::printFigure(QStringLiteral("csvParser load"), rows, Bench::median(loadMs), Bench::median(floorMs),
                           QStringLiteral("read bytes"));
        Bench::printFigure(QStringLiteral("selectWhere, one lookup"), rows, Bench::median(queryUs) / 1000.0,
                           Bench::median(scanUs) / 1000.0, QStringLiteral("plain scan of the rows"));
    }
    return 0;
}
