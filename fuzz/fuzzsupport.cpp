/*
 * Prepares a process for fuzzing the order code and gives the fuzz targets their shared checks and
 * file helpers. init() has to run first, since it makes the application object, the settings and
 * the temporary folders that the folder helpers work in; initOrderRun() builds on it for
 * repeatable order files. The message handler and lastProblem() share one string under a lock, so
 * a target can clear it, feed an input and read what was reported. Broken invariants end in
 * fail(), which aborts.
 */
#include "fuzzsupport.h"

#include "appsettings.h"
#include "clock.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"
#include "qqmlobjectlistmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

// Worker threads of the library (the mails' plain text) log too.
QMutex s_problemLock;
QString s_lastProblem;
bool s_verbose = false;
// Both stay null until init() has run and are deleted by its exit handler, which removes the
// folders from the disk.
QTemporaryDir *s_data = nullptr;
QTemporaryDir *s_scratch = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Debug and info messages do not replace the stored text, so the last real problem survives
    // later chatter.
    if (type == QtCriticalMsg || type == QtWarningMsg || type == QtFatalMsg) {
        const QMutexLocker lock(&s_problemLock);
        s_lastProblem = text;
    }
    if (s_verbose || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void init(int *argc, char ***argv)
{
    // A second call changes nothing, so the folders are made and the exit handler is registered
    // only once.
    if (QCoreApplication::instance())
        return;
    s_verbose = qEnvironmentVariableIntValue("VELA_FUZZ_VERBOSE") != 0;
    qInstallMessageHandler(messageHandler);
    TestSupport::isolateHome();
    // The application object keeps the references for its whole life.
    static int s_argc = *argc;
    new QCoreApplication(s_argc, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vela"));
    QCoreApplication::setApplicationName(QStringLiteral("Vela Mobile"));

    s_data = new QTemporaryDir(TestSupport::homePath() + QStringLiteral("/data-XXXXXX"));
    s_scratch = new QTemporaryDir(TestSupport::homePath() + QStringLiteral("/scratch-XXXXXX"));
    Utils::init();
    Utils::settings->setValue(QStringLiteral("datapath"), s_data->path());
    // The first call makes the settings object that the line above needs; this one runs again with
    // the data path set to the temporary folder.
    Utils::init();
    // An abort runs no exit handlers, so both folders stay on disk after a broken invariant.
    std::atexit([] {
        delete s_scratch;
        delete s_data;
    });
}

void initOrderRun(int *argc, char ***argv)
{
    init(argc, argv);
    // Static because install() keeps only the pointer; a local clock would be gone when the first
    // order asks for the time.
    static FixedClock clock(QDateTime(QDate(2024, 5, 14), QTime(12, 0)));
    Clock::install(&clock);
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("fz"));
}

VelaOrder *makeOrder()
{
    // One parent serves the models of every order made here and lives until the process ends.
    static QObject modelsParent;
    auto *order = new VelaOrder();
    order->createModels(nullptr, &modelsParent);
    return order;
}

void resetOrdersFolder()
{
    emptyFolder(Utils::ordersFolder);
    for (const QString &folder : Utils::distinctStateFolders())
        QDir().mkpath(folder);
}

void checkFiguresFinite(VelaOrder *order, const QString &how)
{
    // Refuses infinities and NaN; a failure for the first item reads like "<how> item 0
    // item_price=nan".
    auto check = [&how](const QString &what, double value) {
        FUZZ_CHECK(std::isfinite(value), how + QLatin1Char(' ') + what + QLatin1Char('=') + QString::number(value));
    };
    check(QStringLiteral("fitting"), order->fittingCost());
    check(QStringLiteral("parts price"), order->partsPrice());
    check(QStringLiteral("discount"), order->discount());
    check(QStringLiteral("deposit"), order->deposit());
    check(QStringLiteral("balance"), order->balance());
    check(QStringLiteral("payments"), order->totalPayments());
    const auto *items = order->orderItemsModel();
    for (int i = 0; items && i < items->count(); ++i) {
        const VelaOrderItem *item = items->at(i);
        const QString which = QStringLiteral("item %1 ").arg(i);
        check(which + QStringLiteral("item_price"), item->item_price());
        check(which + QStringLiteral("extras_price"), item->extras_price());
        check(which + QStringLiteral("customer discount"), item->totalCustDiscount());
        // The last four cells of a row are money; the control and data rows
        // are the item's own texts.
        QSet<QString> textRows;
        // These rows are matched by their whole text, as an item's own text may hold the separator
        // too. Without this set a plain control row, being a single cell, would fail the cell
        // count below.
        if (!item->bl_controls().isEmpty())
            textRows << QStringLiteral("Control: %1").arg(item->bl_controls());
        const QVariantMap data = item->dataMap();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            textRows << QStringLiteral("%1: %2|||").arg(it.key(), it.value().toString());
        for (const QString &row : order->reviewData(i)) {
            if (textRows.contains(row))
                continue;
            const QStringList cells = row.split(QLatin1Char('|'));
            // At least one leading cell must stand before the four money cells. A row
            // "a|b|1.00||2.00|3.00" has six cells, so cells 2 to 5 are checked, and the empty one
            // passes.
            FUZZ_CHECK(cells.size() >= 5, how + QLatin1Char(' ') + which + row);
            for (int c = cells.size() - 4; c < cells.size(); ++c) {
                bool ok = cells.at(c).isEmpty();
                const double money = ok ? 0.0 : cells.at(c).toDouble(&ok);
                FUZZ_CHECK(ok && std::isfinite(money), how + QLatin1Char(' ') + which + row);
            }
        }
    }
    // These come last because they work figures out anew and leave them in the order; the money
    // fields above are read before that.
    check(QStringLiteral("summed parts price"), order->sumPartsPrice());
    check(QStringLiteral("items margin"), order->itemsMargin());
    check(QStringLiteral("options margin"), order->optsMargin());
    check(QStringLiteral("items trade costs"), order->itemsTradeCosts());
    check(QStringLiteral("options trade costs"), order->optsTradeCosts());
    check(QStringLiteral("worked out balance"), order->calcBalance());
}

QStringList outsideOrders()
{
    QStringList entries = entriesBelow(Utils::dataFolder);
    // The paths are relative to the data folder, so a prefix is enough to drop the orders folder
    // and its content. The remaining entries keep their sorted order.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QString &e) { return e.startsWith(QLatin1String("Orders")); }),
                  entries.end());
    return entries;
}

double cents(double value)
{
    return QString::number(value, 'f', 2).toDouble();
}

double plainRound(double value, const Rounding &r)
{
    if (!r.doRound || value < 0.008)
        return value;
    // Rounding to cents first keeps binary noise out of floor(): 12.9999999 counts as 13.00 and
    // gives 13, not 12.
    double x = std::floor(cents(value));
    if (!r.roundDown)
        x += 1.0;
    if (!r.round00)
        x -= 0.01;
    // Rounding 0.50 down to the .99 below would give -0.01; a price must not turn into a credit.
    return x < 0 ? 0.0 : x;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as a failure too.
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), path);
}

QString scratchFolder()
{
    return s_scratch ? s_scratch->path() : QString();
}

QString lastProblem()
{
    // The returned copy is made before the lock is released, so a worker thread cannot change it
    // midway.
    const QMutexLocker lock(&s_problemLock);
    return s_lastProblem;
}

void resetMessages()
{
    const QMutexLocker lock(&s_problemLock);
    s_lastProblem.clear();
}

void fail(const char *file, int line, const char *condition, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, condition, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QStringList entriesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext())
        out.append(base.relativeFilePath(it.next()));
    // The iterator promises no order; sorting makes two listings of the same tree compare equal.
    out.sort();
    return out;
}

QByteArray treeContent(const QString &folder)
{
    QByteArray out;
    for (const QString &rel : entriesBelow(folder)) {
        const QFileInfo fi(folder + QLatin1Char('/') + rel);
        // isFile() follows links, so a link to a file has to be ruled out by its own test.
        if (fi.isSymLink() || !fi.isFile())
            continue;
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        out += rel.toUtf8() + '\n' + f.readAll() + '\n';
    }
    return out;
}

void emptyFolder(const QString &folder)
{
    QDir dir(folder);
    // The list is complete before the first removal, so deleting does not disturb it. The System
    // flag brings in broken links and special files such as sockets.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        // A link is removed itself, never what it points to.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
}

} // namespace FuzzSupport
