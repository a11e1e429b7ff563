#pragma once

#include "strictcompare.h"

#include <QJsonObject>
#include <QVariantMap>

// A map as the JSON object the order document holds, made again only when
// the map differs from the one it was made from: re-pricing sets the maps
// of every item and option again, mostly to the values they had, and the
// conversion costs more than the rest of their objects.
class MapJsonObject
{
public:
    QJsonObject of(const QVariantMap &map)
    {
        if (m_object.isEmpty() || !StrictCompare::same(m_from, map)) {
            m_object = QJsonObject::fromVariantMap(map);
            m_from = map;
        }
        return m_object;
    }

private:
    QVariantMap m_from;
    QJsonObject m_object;
};
