// Throughput of the price-field formula evaluator over a file of typical
// formulas, beside the floor: reading the same bytes from the page cache and
// splitting them into lines. Usage: bench_evalstr [formulas] [runs]
#include "utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

static QByteArray makeFormulas(int count)
{
    static const char *shapes[] = {"%1", "%1 x %2", "%1+%2*%3", "(%1+%2)*%3", "%1-%2-%3", "%1/%2*%3",
                                   "((%1+%2)/%3)x%4", "%1.5*(%2-%4)+%3"};
    QRandomGenerator rng(42);
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        QString f = QString::fromLatin1(shapes[i % 8]);
        const int a = rng.bounded(100, 999);
        const int b = rng.bounded(10, a);
        f.replace(QLatin1String("%1"), QString::number(a));
        f.replace(QLatin1String("%2"), QString::number(b));
        f.replace(QLatin1String("%3"), QString::number(rng.bounded(1, 50)));
        f.replace(QLatin1String("%4"), QString::number(rng.bounded(1, 9)));
        out += f.toLatin1() + '\n';
    }
    return out;
}

static double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formulas.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(makeFormulas(count));
    }

    QVector<double> floorMs, evalMs;
    double checksum = 0;
    int failed = 0;
    for (int r = 0; r < runs + 1; ++r) {
        QElapsedTimer t;
        t.start();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = f.readAll().split('\n');
        const double readMs = t.nsecsElapsed() / 1e6;

        QStringList texts;
        texts.reserve(lines.size());
        for (const QByteArray &l : lines)
            if (!l.isEmpty())
                texts << QString::fromLatin1(l);
        t.restart();
        for (const QString &s : qAsConst(texts)) {
            bool ok = false;
            checksum += Utils::evalStr(s, ok);
            failed += ok ? 0 : 1;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        if (r > 0) { // the first run warms the page cache
            floorMs << readMs;
            evalMs << ms;
        }
    }
    const double e = median(evalMs);
    std::printf("evalStr: %d formulas, median of %d runs\n", count, runs);
    std::printf("  floor (read + split from page cache): %9.2f ms\n", median(floorMs));
    std::printf("  evalStr                             : %9.2f ms  (%.0f ns/formula, %.2f M/s)\n", e,
                e * 1e6 / count, count / (e * 1e3));
    std::printf("  failures %d, checksum %.3f\n", failed, checksum);
    return failed == 0 ? 0 : 2;
}
