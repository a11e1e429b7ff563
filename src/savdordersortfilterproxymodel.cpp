#include "savdordersortfilterproxymodel.h"

#include "saveditem.h"

#include <QDateTime>

SavdOrderSortFilterProxyModel::SavdOrderSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

SavedItem *SavdOrderSortFilterProxyModel::itemAt(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex idx = sourceModel()->index(sourceRow, 0, sourceParent);
    // Role 256 of the object list model is the listed object itself.
    return qobject_cast<SavedItem *>(sourceModel()->data(idx, Qt::UserRole).value<QObject *>());
}

bool SavdOrderSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const SavedItem *item = itemAt(sourceRow, sourceParent);
    if (!item)
        return false;

    // The search box text is a literal: a phone number such as "+44" or a
    // bracket in an address must not be read as a pattern.
    // An accent can be one character or a letter and a combining mark (an
    // order from another device, a name pasted in): both spell one name,
    // so both sides are compared in their composed form.
    const QString text = filterRegExp().pattern().normalized(QString::NormalizationForm_C);
    if (text.isEmpty()) {
        if (filterType == 1)
            return !item->supplierRcpt().isEmpty();
        if (filterType == 2)
            return !item->xto().isEmpty();
        return true;
    }

    const Qt::CaseSensitivity cs = filterCaseSensitivity();
    auto has = [&](const QString &field) { return field.normalized(QString::NormalizationForm_C).contains(text, cs); };
    const bool match = has(item->custAddr()) || has(item->orderID()) || has(item->custEmail()) || has(item->custPhone());
    // The chosen kind of sent order still holds while searching.
    if (filterType == 1)
        return match && !item->supplierRcpt().isEmpty();
    if (filterType == 2)
        return match && !item->xto().isEmpty();
    return match;
}

bool SavdOrderSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = sourceModel()->data(left, sortRole());
    const QVariant r = sourceModel()->data(right, sortRole());
    if (l.userType() == QMetaType::QDateTime && r.userType() == QMetaType::QDateTime) {
        const QDateTime ld = l.toDateTime();
        const QDateTime rd = r.toDateTime();
        if (ld.date() == rd.date()) {
            // The sort reverses this answer for "newest first"; reversing it
            // here as well keeps the earlier time of a day on top either way.
            if (sortOrder() == Qt::DescendingOrder)
                return rd.time() < ld.time();
            return ld.time() < rd.time();
        }
        return ld < rd;
    }
    return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
}
