/*
 * Holds a list of QVariant values and tells attached views about changes to it. The inserting
 * calls all end in insertList, while clear, remove, move, replace and setData change the list
 * themselves. Changes to the number of rows are wrapped in Qt's begin and end calls and are
 * followed by updateCounter, which emits countChanged. Positions out of range are ignored without
 * a signal.
 */
#include "qqmlvariantlistmodel.h"

namespace {
constexpr int VariantRole = Qt::UserRole; // 256, "qtVariant"
}

// The model's data, kept apart so the public header stays small.
class QQmlVariantListModelPrivate : public QObject
{
public:
    // The model is also the QObject parent, so Qt deletes this object along with it.
    explicit QQmlVariantListModelPrivate(QQmlVariantListModel *parent)
        : QObject(parent)
        , m_publicObject(parent)
    {
        m_roles.insert(VariantRole, QByteArrayLiteral("qtVariant"));
    }

    // The count last announced through countChanged; it lags behind m_items until updateCounter
    // runs.
    int m_count = 0;
    QVariantList m_items;
    QHash<int, QByteArray> m_roles;
    QQmlVariantListModel *m_publicObject;
};

QQmlVariantListModel::QQmlVariantListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_privateImpl(new QQmlVariantListModelPrivate(this))
{
}

QQmlVariantListModel::~QQmlVariantListModel()
{
    // The private object is still usable here, because QObject deletes its children only after
    // this body has run.
    clear();
}

int QQmlVariantListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : m_privateImpl->m_items.count();
}

QVariant QQmlVariantListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (role != VariantRole || !index.isValid() || index.parent().isValid() || row < 0
        || row >= m_privateImpl->m_items.count())
        return QVariant();
    return m_privateImpl->m_items.at(row);
}

bool QQmlVariantListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = index.row();
    if (role != VariantRole || !index.isValid() || index.parent().isValid() || row < 0
        || row >= m_privateImpl->m_items.count())
        return false;
    m_privateImpl->m_items.replace(row, value);
    Q_EMIT dataChanged(index, index, {VariantRole});
    return true;
}

QHash<int, QByteArray> QQmlVariantListModel::roleNames() const
{
    return m_privateImpl->m_roles;
}

void QQmlVariantListModel::updateCounter()
{
    const int n = m_privateImpl->m_items.count();
    // Comparing with the last announced count keeps QML bindings on count from being evaluated
    // again for nothing.
    if (m_privateImpl->m_count != n) {
        m_privateImpl->m_count = n;
        Q_EMIT m_privateImpl->m_publicObject->countChanged(n);
    }
}

void QQmlVariantListModel::clear()
{
    QVariantList &items = m_privateImpl->m_items;
    if (items.isEmpty())
        return;
    // The last row is inclusive. For an empty list it would be -1, hence the return above.
    beginRemoveRows(QModelIndex(), 0, items.count() - 1);
    items.clear();
    endRemoveRows();
    updateCounter();
}

int QQmlVariantListModel::count() const
{
    return m_privateImpl->m_items.count();
}

bool QQmlVariantListModel::isEmpty() const
{
    return m_privateImpl->m_items.isEmpty();
}

void QQmlVariantListModel::append(const QVariant &item)
{
    insert(m_privateImpl->m_items.count(), item);
}

void QQmlVariantListModel::prepend(const QVariant &item)
{
    insert(0, item);
}

void QQmlVariantListModel::insert(int idx, const QVariant &item)
{
    // Wrapped as a single element, so a QVariant that itself holds a list still becomes one row.
    insertList(idx, QVariantList{item});
}

void QQmlVariantListModel::appendList(const QVariantList &itemList)
{
    insertList(m_privateImpl->m_items.count(), itemList);
}

void QQmlVariantListModel::prependList(const QVariantList &itemList)
{
    insertList(0, itemList);
}

void QQmlVariantListModel::replace(int pos, const QVariant &item)
{
    QVariantList &items = m_privateImpl->m_items;
    if (pos < 0 || pos >= items.count())
        return;
    items.replace(pos, item);
    const QModelIndex idx = index(pos);
    Q_EMIT dataChanged(idx, idx, {VariantRole});
}

void QQmlVariantListModel::insertList(int idx, const QVariantList &itemList)
{
    QVariantList &items = m_privateImpl->m_items;
    // An idx equal to the count is allowed and appends. An empty itemList would give a last row of
    // idx - 1, which is no valid range.
    if (itemList.isEmpty() || idx < 0 || idx > items.count())
        return;
    beginInsertRows(QModelIndex(), idx, idx + itemList.count() - 1);
    // Adding i keeps the order: x, y inserted at 1 into a, b, c gives a, x, y, b, c.
    for (int i = 0; i < itemList.count(); ++i)
        items.insert(idx + i, itemList.at(i));
    endInsertRows();
    updateCounter();
}

void QQmlVariantListModel::move(int idx, int pos)
{
    QVariantList &items = m_privateImpl->m_items;
    const int n = items.count();
    if (idx == pos || idx < 0 || idx >= n || pos < 0 || pos >= n)
        return;
    // Qt wants the row before which the value lands, counted before the move. Moving row 0 of a,
    // b, c to 2 therefore passes 3 and gives b, c, a; moving row 2 to 0 passes 0.
    beginMoveRows(QModelIndex(), idx, idx, QModelIndex(), pos > idx ? pos + 1 : pos);
    items.move(idx, pos);
    endMoveRows();
}

void QQmlVariantListModel::remove(int idx)
{
    QVariantList &items = m_privateImpl->m_items;
    if (idx < 0 || idx >= items.count())
        return;
    beginRemoveRows(QModelIndex(), idx, idx);
    items.removeAt(idx);
    endRemoveRows();
    updateCounter();
}

QVariant QQmlVariantListModel::get(int idx) const
{
    const QVariantList &items = m_privateImpl->m_items;
    // QML sees the invalid QVariant for a bad idx as undefined.
    return (idx >= 0 && idx < items.count()) ? items.at(idx) : QVariant();
}

QVariantList QQmlVariantListModel::list() const
{
    return m_privateImpl->m_items;
}
