#pragma once

#include "appglobals.h"
#include "utils.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The catalogue fixture (tests/data/catalogue) as the tests and the benches
// put it into the data folder of Utils::init, and its main catalogue made
// the current one.
namespace CatalogueFiles {

// Copies every file below `from` to the same place below `to`.
inline bool copyTree(const QString &from, const QString &to)
{
    bool ok = true;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        // Plain writes: a copy that goes with the throw-away home needs none
        // of the care of QFile::copy, which is many times slower, and some
        // tests copy the catalogue for every test function.
        QFile in(file);
        QFile out(target);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(in.readAll()) != in.size()) {
            qWarning() << "could not copy" << file << "to" << target;
            ok = false;
        }
    }
    return ok;
}

// The fixture's folders replace any of the same name in the data folder.
inline bool install(const QString &fixture)
{
    if (!QFileInfo(fixture).isDir())
        return false;
    const QStringList tops = QDir(fixture).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &top : tops)
        QDir(Utils::dataFolder + QLatin1Char('/') + top).removeRecursively();
    return copyTree(fixture, Utils::dataFolder);
}

// The main catalogue (V3VelaData) with the partner prefixes the fixture's
// products are tagged with ("[P]" and "[N]", as start-up reads them from the
// partner supplier file).
inline void selectMain()
{
    Utils::catalogueFolder = Utils::dataFolder + QStringLiteral("/V3VelaData");
    Utils::productsFolder = Utils::catalogueFolder + QStringLiteral("/Products");
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    nonLocalCatalogue = false;
}

} // namespace CatalogueFiles
