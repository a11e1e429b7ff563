// Builds the customer document and the worksheet of orders of each size from
// the test templates, beside the floor of reading the template raw and
// producing the document's bytes once.
//
// Usage: bench_documents [--runs=n] [--sizes=50,200,800] [--smoke]
#include "appsettings.h"
#include "benchsupport.h"
#include "documents.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

// Fills one order for each size in memory, then times documentHTML for the customer document and
// the worksheet in each run. The returned strings go to the floor, which reads the matching
// template and encodes that same text, so the floor grows with the order just as the build does.
// The medians of both series are printed at the end of each size. The home, Utils::init and the
// template copies have to be in place before the first document is built.
int main(int argc, char *argv[])
{
    Bench::isolateHome();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vela");
    QCoreApplication::setApplicationName("Vela Mobile");
    const Bench::Options options = Bench::parseOptions(argc, argv, 20, {50, 200, 800}, {5, 20});
    Bench::quietMessages();

    Utils::init();
    // The account's display prefixes, as the partner list sets them at
    // start-up: without them every product name logs that a prefix is empty.
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    const QString source = QStringLiteral(VELA_SOURCE_DIR "/tests/data");
    // QFile::copy does not overwrite, so the copies count on a home that has no such files yet.
    // The floor reads them back from the same folder.
    QFile::copy(source + "/documents/quote.m", Utils::cfgFolder + "/quote.m");
    QFile::copy(source + "/worksheet/job.m", Utils::cfgFolder + "/job.m");

    for (int n : options.sizes) {
        // Declared before the order, so it is destroyed after it.
        QObject modelParent;
        VelaOrder order;
        order.createModels(nullptr, &modelParent);
        order.set_custAddress("Ann Smith\n1 High Street\nTown");
        for (int i = 0; i < n; ++i) {
            // Integer division puts ten consecutive items in a room: items 0 to 9 go to Room 0,
            // item 49 to Room 4.
            order.addBlind(QStringLiteral("Room %1").arg(i / 10));
            VelaOrderItem *item = order.getVelaOrderItem();
            item->set_bl_width(600 + i);
            item->set_bl_drop(1200 + i);
            item->set_bl_product("Roller");
            item->set_item_price(50 + i);
            item->set_bl_notes(QStringLiteral("note %1").arg(i));
        }

        QVector<double> quoteFloor, sheetFloor, quote, sheet;
        for (int r = 0; r < options.runs; ++r) {
            QElapsedTimer t;
            t.start();
            const QString q = order.documentHTML(Documents::CustomerDocument);
            quote << t.nsecsElapsed() / 1e6;
            t.restart();
            const QString w = order.documentHTML(Documents::JobSheet);
            sheet << t.nsecsElapsed() / 1e6;
            // An empty document would pass for a very fast build, so it ends the program with an
            // error instead of a figure.
            if (q.isEmpty() || w.isEmpty()) {
                std::fprintf(stderr, "a document came out empty\n");
                return 1;
            }

            auto floorOf = [](const QString &templ, const QString &document) {
                QElapsedTimer f;
                f.start();
                QFile file(Utils::cfgFolder + QLatin1Char('/') + templ);
                file.open(QIODevice::ReadOnly);
                // Volatile, so the compiler cannot drop the total as unused.
                volatile qint64 bytes = file.readAll().size() + document.toUtf8().size();
                (void)bytes;
                return f.nsecsElapsed() / 1e6;
            };
            quoteFloor << floorOf(QStringLiteral("quote.m"), q);
            sheetFloor << floorOf(QStringLiteral("job.m"), w);
        }
        Bench::printFigure(QStringLiteral("customer document"), n, Bench::median(quote), Bench::median(quoteFloor),
                           QStringLiteral("template read + document bytes"));
        Bench::printFigure(QStringLiteral("worksheet"), n, Bench::median(sheet), Bench::median(sheetFloor),
                           QStringLiteral("template read + document bytes"));
    }
    return 0;
}
