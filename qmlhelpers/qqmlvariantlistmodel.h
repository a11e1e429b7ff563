#pragma once

#include <QAbstractListModel>
#include <QVariant>
#include <QVariantList>

class QQmlVariantListModelPrivate;

// A list model of plain values for QML views (the order's room names). Each
// row is one QVariant, served under the single role 256 "qtVariant"; QML
// delegates read it as `modelData`. QML and the owning code change it through
// the list-style slots.
class QQmlVariantListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit QQmlVariantListModel(QObject *parent = nullptr);
    ~QQmlVariantListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged(int count);

public Q_SLOTS:
    void clear();
    int count() const;
    bool isEmpty() const;
    void append(const QVariant &item);
    void prepend(const QVariant &item);
    void insert(int idx, const QVariant &item);
    void appendList(const QVariantList &itemList);
    // The values go to the front in the order they have in itemList.
    void prependList(const QVariantList &itemList);
    void replace(int pos, const QVariant &item);
    void insertList(int idx, const QVariantList &itemList);
    // Moves the value at row idx so that it ends up at row pos.
    void move(int idx, int pos);
    void remove(int idx);
    QVariant get(int idx) const;
    QVariantList list() const;

private:
    void updateCounter();

    QQmlVariantListModelPrivate *m_privateImpl;
};
