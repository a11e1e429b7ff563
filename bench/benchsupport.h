#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// What every benchmark program shares: a throw-away home, the run sizes and
// counts (small ones for the smoke run of the test suite), medians, and one
// line format for every figure, so that each is read as a ratio to its floor
// measured in the same run on the same machine.
namespace Bench {

// Points HOME and the XDG folders at a fresh temporary folder; call before
// the application object exists. The folder goes when the program ends.
QString isolateHome();

// The arguments of a run: "--smoke" asks for the smallest sizes and a single
// run (the test suite only checks that the program runs and prints its
// figures); "--runs=n", "--sizes=a,b,c" (items or orders) and
// "--files=a,b,c" (files in the order folders) replace the defaults.
struct Options
{
    bool smoke = false;
    int runs = 0;
    QList<int> sizes;
    QList<int> files;
};
Options parseOptions(int argc, char *argv[], int defaultRuns, const QList<int> &defaultSizes,
                     const QList<int> &smokeSizes, const QList<int> &defaultFiles = QList<int>(),
                     const QList<int> &smokeFiles = QList<int>());

// Puts the catalogue fixture (tests/data/catalogue) into the data folder of
// Utils::init and makes its main catalogue (V3VelaData) the current one, with
// the partner prefixes the fixture's products are tagged with ("[P]" and
// "[N]", as start-up reads them from the partner supplier file). False when
// a file could not be copied.
bool installCatalogueFixture();
// Waits until files written just now no longer count as recent to their
// stamps, as a catalogue synced long before it is priced from: in their
// first seconds every read compares the bytes again, and a figure would
// measure that.
void letCatalogueAge();

// Drops every log line but critical and fatal ones, which go to stderr: a
// figure must not include the time spent writing the log.
void quietMessages();

double median(QVector<double> values);

// One figure: its name, the size it was measured at, its time and the time of
// its floor, printed as
//   "<name> [<size>]  <ms> ms  floor <ms> ms (<floor name>)  <ratio>x floor".
void printFigure(const QString &name, int size, double ms, double floorMs, const QString &floorName);
// A count per unit of work (syncs or requests per posted order).
void printCount(const QString &name, int size, double perUnit, const QString &unit);

// The saved orders of the listing benchmarks. An order document of the usual
// size (the customer and header fields and a few measured items); `state`
// is its list (1 received, 2 in progress: these carry an appointment).
QByteArray orderBytes(int n, int state);
// Writes orders `from` to `to` - 1 as "240101-me-<n>", spread in turn over
// the four lists the orders page reads on entry; adds their paths and their
// bytes. False when a file could not be written.
bool writeListedOrders(int from, int to, QStringList &paths, qint64 &bytes);
// The floors no listing can beat, timed once each: reading every file, and
// reading and parsing every file as a JSON object; their times go to
// `readMs` and `parseMs`. False when the files did not read back as the
// `bytes` written or did not all parse.
bool timeFloors(const QStringList &paths, qint64 bytes, QVector<double> &readMs, QVector<double> &parseMs);

// fsync and fdatasync calls of this process since it started (0 where the
// calls cannot be counted).
long syncCalls();

} // namespace Bench
