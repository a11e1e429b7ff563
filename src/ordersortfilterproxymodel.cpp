#include "ordersortfilterproxymodel.h"

#include "velaorderitem.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The item list models serve each item as this role.
constexpr int ObjectRole = 256;

bool isInteger(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

OrderSortFilterProxyModel::OrderSortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void OrderSortFilterProxyModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
    resolveRoles();
}

void OrderSortFilterProxyModel::resolveRoles()
{
    const QHash<int, QByteArray> names = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
    // The filter always tests the room; naming its role lets a room change
    // re-filter the row at once.
    const int roomRole = names.key(QByteArrayLiteral("room"), -1);
    if (roomRole >= 0)
        setFilterRole(roomRole);
    int role = -1;
    if (!m_sortRoleName.isEmpty()) {
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            // Role 0 serves whatever the list's owner made it; the proxy
            // sorts on the property's own role.
            if (it.key() != Qt::DisplayRole && it.value() == m_sortRoleName) {
                role = it.key();
                break;
            }
        }
    }
    setSortRole(role);
}

void OrderSortFilterProxyModel::setSortRoleName(const QByteArray &roleName)
{
    m_sortRoleName = roleName;
    resolveRoles();
}

void OrderSortFilterProxyModel::setRoomFilter(const QString &text)
{
    setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
}

bool OrderSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    QAbstractItemModel *source = sourceModel();
    if (!source || sourceRow < 0 || sourceRow >= source->rowCount(sourceParent))
        return false;
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    auto *item = qobject_cast<VelaOrderItem *>(source->data(index, ObjectRole).value<QObject *>());
    if (!item)
        return false;
    // An empty pattern passes every room. Without a room filter the proxy
    // hands out a new expression per call, and matching it would compile it
    // again for every row of a loaded order.
    const QRegularExpression filter = filterRegularExpression();
    if (filter.pattern().isEmpty())
        return true;
    return item->room().contains(filter);
}

bool OrderSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (sortRole() < 0)
        return false;
    const QVariant l = left.data(sortRole());
    const QVariant r = right.data(sortRole());
    if (l.userType() == QMetaType::QString) {
        if (m_collator.locale() != QLocale())
            m_collator = QCollator(QLocale());
        return m_collator.compare(l.toString(), r.toString()) < 0;
    }
    if (isInteger(l))
        return l.toLongLong() < r.toLongLong();
    return false;
}
