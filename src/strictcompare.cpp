/*
 * Compares variants by type first and then by content, going down through nested maps and lists,
 * with floating-point numbers compared by their bits.
 */
#include "strictcompare.h"

#include <cstring>

namespace {

bool sameBits(double a, double b)
{
    // Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to its own copy.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

bool StrictCompare::same(const QVariant &a, const QVariant &b)
{
    if (a.userType() != b.userType())
        return false;
    switch (a.userType()) {
    case QMetaType::Double:
        return sameBits(a.toDouble(), b.toDouble());
    case QMetaType::Float:
        // Widening a float to double is exact, so different values stay different.
        return sameBits(double(a.toFloat()), double(b.toFloat()));
    case QMetaType::QVariantMap:
        return same(a.toMap(), b.toMap());
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i) {
            if (!same(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

bool StrictCompare::same(const QVariantMap &a, const QVariantMap &b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    // QMap iterates in key order, so equal maps pair up entry by entry. The size check above keeps
    // y inside b.
    for (auto x = a.constBegin(), y = b.constBegin(); x != a.constEnd(); ++x, ++y) {
        if (x.key() != y.key() || !same(x.value(), y.value()))
            return false;
    }
    return true;
}
