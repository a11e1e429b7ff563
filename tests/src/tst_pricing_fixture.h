#pragma once

// A fresh data folder holding a copy of the catalogue fixture, and an open
// order with its item models, for the pricing tests. Items are made the way
// the capture screen leaves them (catalogue choice, sizes, measure and
// control types) and processed through the order's own methods.

#include "appglobals.h"
#include "appsettings.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace PricingFixture {

inline void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        // Plain writes: the copy is thrown away with the test's home, so it
        // needs none of the syncing of QFile::copy.
        QFile in(source);
        QFile out(target);
        QVERIFY2(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate),
                 qPrintable(target));
        out.write(in.readAll());
    }
}

// Empties the data folder's catalogues and copies the fixture in.
inline void resetCatalogue()
{
    for (const QString &tree : {QStringLiteral("V3VelaData"), QStringLiteral("Vela Partners"),
                                QStringLiteral("Vela Partners_adj"), QStringLiteral("Acme EDI"),
                                QStringLiteral("Acme EDI_adj")})
        QDir(Utils::dataFolder + QLatin1Char('/') + tree).removeRecursively();
    copyTree(TestSupport::dataPath(QStringLiteral("catalogue")), Utils::dataFolder);
    Utils::catalogueFolder = Utils::dataFolder + QStringLiteral("/V3VelaData");
    Utils::productsFolder = Utils::catalogueFolder + QStringLiteral("/Products");
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    nonLocalCatalogue = false;
}

// A file of the test's own in the data folder's copy.
inline void writeCatalogueFile(const QString &relative, const QByteArray &text)
{
    QVERIFY(TestSupport::writeFile(Utils::dataFolder + QLatin1Char('/') + relative, text));
}

struct Order
{
    std::unique_ptr<QObject> modelParent = std::make_unique<QObject>();
    std::unique_ptr<VelaOrder> order = std::make_unique<VelaOrder>();

    Order() { order->createModels(nullptr, modelParent.get()); }
    ~Order()
    {
        order.reset();
        modelParent.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    VelaOrder *operator->() { return order.get(); }

    // An item of the "Local" catalogue in room Lounge, made current.
    VelaOrderItem *addItem(const QString &product, const QString &supplier, const QString &range,
                           const QString &colour, int width, int drop)
    {
        auto *item = new VelaOrderItem(order.get());
        item->set_room(QStringLiteral("Lounge"));
        item->set_bl_catalogue(QStringLiteral("Local"));
        item->set_bl_product(product);
        item->set_bl_supplier(supplier);
        item->set_bl_range(range);
        item->set_bl_color(colour);
        item->set_bl_width(width);
        item->set_bl_drop(drop);
        item->set_bl_fixheight(2100);
        item->set_bl_measureType(QStringLiteral("Recess"));
        item->set_bl_controls(QStringLiteral("Chain Left"));
        item->set_bl_multiple(1);
        order->orderItemsModel()->append(item);
        order->setCurrentOrderItem(item);
        return item;
    }

    // An option group as the catalogue loads it, with its choice made.
    static OptionGroup *addOption(VelaOrderItem *item, const QString &group, const QString &description,
                                  bool multi = false, int multiple = 1)
    {
        auto *g = new OptionGroup(item);
        g->set_optionGroup(group);
        g->update_descList({QString(), description});
        g->set_description(description);
        g->update_isMulti(multi);
        g->set_multiple(multiple);
        item->appendOptionGroup(g);
        return g;
    }

    // Processes the item as the capture screen does after a change.
    void process(VelaOrderItem *item)
    {
        order->setCurrentOrderItem(item);
        order->processOrderItem(true);
    }
};

} // namespace PricingFixture
