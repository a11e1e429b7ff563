#pragma once

#include <QSortFilterProxyModel>

class SavedItem;

// The sorted, searchable view of one saved-order list. Rows are sorted by
// their day and, within a day, always by time of day (the visits of one day
// read in the order they happen, whichever way the days run). The search
// text is matched literally, ignoring case, in the address, the order ID,
// the e-mail and the phone; filterType narrows the sent list to orders that
// went to a supplier system (1) or to another user (2).
class SavdOrderSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SavdOrderSortFilterProxyModel(QObject *parent = nullptr);

    int filterType = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    SavedItem *itemAt(int sourceRow, const QModelIndex &sourceParent) const;
};
