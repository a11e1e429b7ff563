#pragma once

#include <QSortFilterProxyModel>

// The filtered view of a combo box model's entry objects that the search
// popup lists: a row stays while its entry text matches the filter.
class OStringListSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit OStringListSortFilterProxyModel(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
