// Throughput of the price-field formula evaluator over files of typical
// formulas, beside the floor: reading the same bytes from the page cache and
// splitting them into lines.
//
// Usage: bench_evalstr [--runs=n] [--sizes=10000,100000,400000] [--smoke]   (formulas)
#include "benchsupport.h"
#include "utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

// Generates formula lines from eight shapes in turn; main writes them to a temporary file for each
// size and reads them back in every run. Opening, reading and splitting make up the floor, and
// evalStr over the converted lines is the measured part. The conversion to QString falls between
// the two timings and counts in neither. Failures add up over all sizes and runs and decide the
// exit code.
static QByteArray makeFormulas(int count)
{
    static const char *shapes[] = {"%1", "%1 x %2", "%1+%2*%3", "(%1+%2)*%3", "%1-%2-%3", "%1/%2*%3",
                                   "((%1+%2)/%3)x%4", "%1.5*(%2-%4)+%3"};
    // The fixed seed gives each call the same sequence, so a smaller file holds the first formulas
    // of a larger one.
    QRandomGenerator rng(42);
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        QString f = QString::fromLatin1(shapes[i % 8]);
        const int a = rng.bounded(100, 999);
        // The upper bound is exclusive, so b stays between 10 and a - 1. The divisors in the
        // shapes are %2 and %3, which are at least 10 and 1, so no formula divides by zero.
        const int b = rng.bounded(10, a);
        f.replace(QLatin1String("%1"), QString::number(a));
        f.replace(QLatin1String("%2"), QString::number(b));
        f.replace(QLatin1String("%3"), QString::number(rng.bounded(1, 50)));
        f.replace(QLatin1String("%4"), QString::number(rng.bounded(1, 9)));
        out += f.toLatin1() + '\n';
    }
    return out;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Bench::Options options = Bench::parseOptions(argc, argv, 5, {10000, 100000, 400000}, {200, 1000});
    Bench::quietMessages();

    QTemporaryDir dir;
    int failed = 0;
    for (int count : options.sizes) {
        const QString path = dir.filePath(QStringLiteral("formulas%1.txt").arg(count));
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write(makeFormulas(count));
        }

        QVector<double> floorMs, evalMs;
        double checksum = 0;
        for (int r = 0; r < options.runs + 1; ++r) {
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
                // The sum also takes in the warm-up pass, so the printed checksum depends on the
                // number of runs.
                checksum += Utils::evalStr(s, ok);
                failed += ok ? 0 : 1;
            }
            const double ms = t.nsecsElapsed() / 1e6;
            if (r > 0) { // the first run warms the page cache
                floorMs << readMs;
                evalMs << ms;
            }
        }
        const double e = Bench::median(evalMs);
        Bench::printFigure(QStringLiteral("evalStr"), count, e, Bench::median(floorMs),
                           QStringLiteral("read + split from page cache"));
        // e is the time in ms for the whole file: 100000 formulas in 50 ms give 500 ns each and
        // 2.00 M/s.
        std::printf("  %.0f ns a formula, %.2f M/s, checksum %.3f\n", e * 1e6 / count, count / (e * 1e3), checksum);
    }
    std::printf("failures %d\n", failed);
    return failed == 0 ? 0 : 3;
}
