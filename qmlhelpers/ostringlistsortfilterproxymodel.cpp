#include "ostringlistsortfilterproxymodel.h"

#include "ostringobject.h"

#include <QRegularExpression>

OStringListSortFilterProxyModel::OStringListSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool OStringListSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QRegularExpression re = filterRegularExpression();
    // Without a filter every entry is shown; asking the expression would
    // compile it anew for every row of every list rebuilt.
    const bool unfiltered = re.pattern().isEmpty();
    if (!unfiltered && !re.isValid())
        return false;
    if (!sourceModel())
        return false;
    const QModelIndex idx = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto *entry = qobject_cast<OStringObject *>(idx.data(Qt::UserRole).value<QObject *>());
    if (!entry)
        return false;
    return unfiltered || entry->text().contains(re);
}

bool OStringListSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = left.data(Qt::DisplayRole);
    const QVariant r = right.data(Qt::DisplayRole);
    switch (static_cast<QMetaType::Type>(l.type())) {
    case QMetaType::QString:
        return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
    case QMetaType::Int:
        return l.toInt() < r.toInt();
    default:
        // Values that have no order keep the order of the list.
        return false;
    }
}
