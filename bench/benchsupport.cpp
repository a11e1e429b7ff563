/*
 * Supplies what the benchmark programs share: run options, a counter of disk syncs, test data and
 * the arithmetic and printing of figures. A program isolates its home, parses its options, writes
 * or installs files, then collects times in vectors that median reduces and printFigure sets
 * against a floor. The order files come from orderBytes through writeListedOrders, which keeps the
 * running list of paths and total of bytes that timeFloors later checks its own reading against.
 * The sync counter is the one piece of state kept here between calls.
 */
#include "benchsupport.h"
#include "../tests/support/cataloguefiles.h"
#include "../tests/support/isolatedhome.h"

#include "filestamp.h"
#include "utils.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace {

// Atomic because a sync may come from whichever thread is saving a file. Both wrappers below add
// to it; where they are not compiled it stays 0.
std::atomic<long> g_syncCalls{0};

// Entries that are not whole numbers above zero are dropped: "1000,x,0, 50" gives 1000 and 50. An
// empty result tells parseOptions to keep the sizes it has.
QList<int> parseList(const char *text)
{
    QList<int> list;
    for (const QByteArray &part : QByteArray(text).split(',')) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok && n > 0)
            list.append(n);
    }
    return list;
}

} // namespace

#ifdef Q_OS_LINUX
// The benchmarks count the syncs of what they measure: the program's own
// definitions come before the C library's for every library it loads, so
// Qt's save files pass through here.
extern "C" int fdatasync(int fd)
{
    using Sync = int (*)(int);
    // RTLD_NEXT finds the definition after this one, the C library's; calling fdatasync by name
    // here would recurse without end. The static makes the lookup happen once.
    static const Sync real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fdatasync"));
    ++g_syncCalls;
    return real ? real(fd) : 0;
}

extern "C" int fsync(int fd)
{
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    ++g_syncCalls;
    return real ? real(fd) : 0;
}
#endif

namespace Bench {

QString isolateHome()
{
    return IsolatedHome::make(QStringLiteral("velabench"));
}

bool installCatalogueFixture()
{
    if (!CatalogueFiles::install(QStringLiteral(VELA_SOURCE_DIR "/tests/data/catalogue")))
        return false;
    // Selecting comes after the copy, since the catalogue being selected is among the files just
    // installed.
    CatalogueFiles::selectMain();
    return true;
}

void letCatalogueAge()
{
    QThread::msleep(FileStamp::recentMs + 100);
}

// Arguments apply from left to right, so their order matters: "--runs=5 --smoke" ends with one
// run, "--smoke --runs=5" with five at smoke sizes. Unknown arguments are ignored.
Options parseOptions(int argc, char *argv[], int defaultRuns, const QList<int> &defaultSizes,
                     const QList<int> &smokeSizes, const QList<int> &defaultFiles, const QList<int> &smokeFiles)
{
    Options o;
    o.runs = defaultRuns;
    o.sizes = defaultSizes;
    o.files = defaultFiles;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--smoke") == 0) {
            o.smoke = true;
            o.runs = 1;
            o.sizes = smokeSizes;
            o.files = smokeFiles;
        } else if (std::strncmp(a, "--runs=", 7) == 0) {
            // atoi gives 0 for text that is no number; raising it to 1 means there is at least one
            // timing to take a median of.
            o.runs = std::max(1, std::atoi(a + 7));
        } else if (std::strncmp(a, "--sizes=", 8) == 0) {
            const QList<int> sizes = parseList(a + 8);
            if (!sizes.isEmpty())
                o.sizes = sizes;
        } else if (std::strncmp(a, "--files=", 8) == 0) {
            const QList<int> files = parseList(a + 8);
            if (!files.isEmpty())
                o.files = files;
        }
    }
    return o;
}

void quietMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

// Takes a copy, so the caller's vector keeps its order. An even count yields the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void printFigure(const QString &name, int size, double ms, double floorMs, const QString &floorName)
{
    // A floor of zero prints a ratio of 0 instead of dividing by it; 12 ms over a floor of 4 ms
    // prints 3.00x.
    const double ratio = floorMs > 0 ? ms / floorMs : 0;
    std::printf("%-44s [%6d] %10.3f ms   floor %10.3f ms (%s)   %7.2fx floor\n", qPrintable(name), size, ms, floorMs,
                qPrintable(floorName), ratio);
    std::fflush(stdout);
}

void printCount(const QString &name, int size, double perUnit, const QString &unit)
{
    std::printf("%-44s [%6d] %10.2f %s\n", qPrintable(name), size, perUnit, qPrintable(unit));
    std::fflush(stdout);
}

// Every field derives from n, so an order can be made again by its number. For n = 7 the date is
// 25417 seconds after the base, 2024-01-01 15:03:37. The 64-bit products matter for large n: times
// 5437, an int would overflow just below n = 395,000.
QByteArray orderBytes(int n, int state)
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

// The remainder of n by 4 picks the list, so order 0 goes to state 1 and order 5 to state 2.
// Growing from 1000 to 10000 writes only the 9000 new files. After a failure, paths and bytes
// still include the files written before it.
bool writeListedOrders(int from, int to, QStringList &paths, qint64 &bytes)
{
    const int states[] = {1, 2, 3, 4};
    for (int n = from; n < to; ++n) {
        const int state = states[n % 4];
        const QString path = Utils::ordersFolder + Utils::stateFolders.at(state) + QStringLiteral("240101-me-%1").arg(n);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        bytes += f.write(orderBytes(n, state));
        paths << path;
    }
    return true;
}

bool timeFloors(const QStringList &paths, qint64 bytes, QVector<double> &readMs, QVector<double> &parseMs)
{
    QElapsedTimer t;
    t.start();
    qint64 read = 0;
    for (const QString &p : paths) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly))
            read += f.readAll().size();
    }
    readMs << t.nsecsElapsed() / 1e6;

    // The second pass opens and reads every file again, so the parse figure includes a read and is
    // not just the parsing on top of the first.
    t.restart();
    int objects = 0;
    for (const QString &p : paths) {
        QFile f(p);
        QJsonObject o;
        if (f.open(QIODevice::ReadOnly) && Utils::dataToJsonObject(f.readAll(), o))
            ++objects;
    }
    parseMs << t.nsecsElapsed() / 1e6;
    return read == bytes && objects == paths.size();
}

long syncCalls()
{
    return g_syncCalls.load();
}

} // namespace Bench
