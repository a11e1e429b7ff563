#pragma once

#include <QByteArray>
#include <QCollator>
#include <QSortFilterProxyModel>

// The sorted, room-filtered view of the open order's items (published as
// `orderItemsProxyModel`): the review page sorts it by room, product or
// supplier, the copy dialog filters it to one room, and the documents list
// the items in its order.
//
// It sorts on a role of its own, named by setSortRoleName, so re-sorting it
// never changes what the item list's display role serves its other users.
class OrderSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit OrderSortFilterProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;

    // The item property to sort by ("room", "bl_product", ...). An empty or
    // unknown name gives no value, so the items keep their list order.
    void setSortRoleName(const QByteArray &roleName);
    QByteArray sortRoleName() const { return m_sortRoleName; }

    // Shows the items whose room contains `text`, ignoring case. The text is
    // a room name, not a pattern: "Bay (left)" matches itself.
    void setRoomFilter(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void resolveRoles();

    QByteArray m_sortRoleName = QByteArrayLiteral("room");
    mutable QCollator m_collator;
};
