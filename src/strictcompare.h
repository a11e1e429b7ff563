#pragma once

#include <QVariant>
#include <QVariantMap>

// Equality that also means "written alike" in the order document: the same
// types and texts, and numbers equal to the bit (0 and -0 are written
// differently, and a number and the text of it are not the same value), so
// that what was made from one value can stand for the other. The platform's
// own comparison converts between types and compares numbers by value.
class StrictCompare
{
public:
    StrictCompare() = delete;

    static bool same(const QVariant &a, const QVariant &b);
    static bool same(const QVariantMap &a, const QVariantMap &b);

    // map[key] = value, and removing a key, that leave a map holding exactly
    // that alone: a map shared with its owner is then not copied, and the
    // owner's setter sees it unchanged at once. Re-pricing an order sets
    // every calculation map's values again, mostly to what they were.
    static void set(QVariantMap &map, const QString &key, const QVariant &value)
    {
        const auto it = map.constFind(key);
        if (it == map.constEnd() || !same(it.value(), value))
            map.insert(key, value);
    }
    static void remove(QVariantMap &map, const QString &key)
    {
        if (map.contains(key))
            map.remove(key);
    }
};
