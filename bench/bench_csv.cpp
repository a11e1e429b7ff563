// Catalogue CSV reading: loading a 20,000-row price grid and looking prices
// up in it, beside the time to just read the same bytes from the page cache
// (the floor no reader can beat). Usage: bench_csv [runs]
#include "csvparser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

static double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 20;

    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("grid.csv"));
    {
        // 200 widths by 100 drops, priced like a roller-blind grid.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("Width,Drop,Price,Colour\r\n");
        for (int w = 0; w < 200; ++w) {
            for (int d = 0; d < 100; ++d) {
                const double price = 20.0 + w * 0.75 + d * 0.5;
                f.write(QStringLiteral("%1,%2,%3,\"White, matt\"\r\n")
                            .arg(300 + w * 10)
                            .arg(300 + d * 25)
                            .arg(price, 0, 'f', 2)
                            .toLatin1());
            }
        }
    }
    const qint64 bytes = QFileInfo(path).size();

    QVector<double> floorMs, loadMs, queryUs;
    int found = 0;
    for (int r = 0; r < runs; ++r) {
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
        QRandomGenerator rng(42 + r);
        t.restart();
        for (int q = 0; q < queries; ++q) {
            const QString width = QString::number(300 + rng.bounded(200) * 10);
            const QString drop = QString::number(300 + rng.bounded(100) * 25);
            if (!csv.selectWhere({QStringLiteral("price")}, {QStringLiteral("width"), QStringLiteral("drop")},
                                 {width, drop})
                     .isEmpty())
                ++found;
        }
        queryUs << t.nsecsElapsed() / 1e3 / queries;
    }

    std::printf("price grid: 20000 rows, %lld bytes, %d runs\n", bytes, runs);
    std::printf("  read bytes (floor):  %8.3f ms\n", median(floorMs));
    std::printf("  csvParser load:      %8.3f ms  (%.1fx floor)\n", median(loadMs),
                median(floorMs) > 0 ? median(loadMs) / median(floorMs) : 0.0);
    std::printf("  selectWhere:         %8.1f us per lookup\n", median(queryUs));
    std::printf("  (%d lookups answered)\n", found);
    return 0;
}
