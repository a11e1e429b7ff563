// Builds the customer document and the worksheet of a 200-item order from the
// test templates, beside the time to read the two templates raw (the floor).
// Usage: bench_documents [runs]
#include "appsettings.h"
#include "documents.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

static double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/.local/share"));
    QCoreApplication::setOrganizationName("Vela");
    QCoreApplication::setApplicationName("Vela Mobile");
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    Utils::init();
    const QString source = QStringLiteral(VELA_SOURCE_DIR "/tests/data");
    QFile::copy(source + "/documents/quote.m", Utils::cfgFolder + "/quote.m");
    QFile::copy(source + "/worksheet/job.m", Utils::cfgFolder + "/job.m");

    QObject modelParent;
    VelaOrder order;
    order.createModels(nullptr, &modelParent);
    order.set_custAddress("Ann Smith\n1 High Street\nTown");
    for (int i = 0; i < 200; ++i) {
        order.addBlind(QStringLiteral("Room %1").arg(i / 10));
        VelaOrderItem *item = order.getVelaOrderItem();
        item->set_bl_width(600 + i);
        item->set_bl_drop(1200 + i);
        item->set_bl_product("Roller");
        item->set_item_price(50 + i);
        item->set_bl_notes(QStringLiteral("note %1").arg(i));
    }

    QVector<double> raw, quote, sheet;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        QFile a(Utils::cfgFolder + "/quote.m"), b(Utils::cfgFolder + "/job.m");
        a.open(QIODevice::ReadOnly);
        b.open(QIODevice::ReadOnly);
        volatile qint64 n = a.readAll().size() + b.readAll().size();
        (void)n;
        raw << t.nsecsElapsed() / 1e6;

        t.restart();
        const QString q = order.documentHTML(Documents::CustomerDocument);
        quote << t.nsecsElapsed() / 1e6;
        t.restart();
        const QString w = order.documentHTML(Documents::JobSheet);
        sheet << t.nsecsElapsed() / 1e6;
        if (q.isEmpty() || w.isEmpty()) {
            std::fprintf(stderr, "a document came out empty\n");
            return 1;
        }
    }
    std::printf("templates read raw (floor)   median %8.3f ms\n", median(raw));
    std::printf("customer document, 200 items median %8.3f ms\n", median(quote));
    std::printf("worksheet, 200 items         median %8.3f ms\n", median(sheet));
    return 0;
}
