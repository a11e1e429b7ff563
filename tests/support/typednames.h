#pragma once

#include <QList>
#include <QString>
#include <QtTest>

// Names as customers, salespeople and the account's catalogue hold them:
// letters beyond Latin-1, accents typed as a letter and a combining mark,
// right-to-left script, a character beyond the basic plane, a no-break
// space and a line separator. Every boundary a name crosses must hand them
// on as typed, or in the standard escaped form of the peer's format.
namespace TypedNames {

struct Name
{
    const char *row;
    QString text;
};

inline QList<Name> all()
{
    return {
        {"diaeresis", QStringLiteral("Zo\u00eb Bront\u00eb")},
        {"Polish", QStringLiteral("\u0141ukasz \u017b\u00f3\u0142\u0107")},
        {"Irish", QStringLiteral("Si\u00e2n \u00d3 Briain")},
        {"double-barrelled", QStringLiteral("Jos\u00e9 M\u00fcller-L\u00fcdenscheidt")},
        {"combining accents", QStringLiteral("Zoe\u0308 Bronte\u0308")},
        {"right to left", QStringLiteral("\u05e9\u05e8\u05d4 \u05db\u05d4\u05df")},
        {"astral emoji", QStringLiteral("Ren\u00e9e \U0001F600")},
        {"no-break space", QStringLiteral("Mr\u00a0O'Neil")},
        {"line separator", QStringLiteral("Cr\u00e8me\u2028Br\u00fbl\u00e9e")},
    };
}

// One row per name of a data table with a single QString column.
inline void addRows(const char *column)
{
    QTest::addColumn<QString>(column);
    for (const Name &n : all())
        QTest::newRow(n.row) << n.text;
}

} // namespace TypedNames
