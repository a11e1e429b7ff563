#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <algorithm>
#include <climits>

// The meta-object side of every object list model: QML and untyped C++ code
// reach any QQmlObjectListModel<T> through this base (it is what QML knows as
// ObjectListModel). It holds no data; the template below implements it.
class QQmlObjectListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit QQmlObjectListModelBase(QObject *parent = nullptr)
        : QAbstractListModel(parent)
    {
    }

Q_SIGNALS:
    void countChanged();

public Q_SLOTS:
    virtual int size() const = 0;
    virtual int count() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool contains(QObject *item) const = 0;
    virtual int indexOf(QObject *item) const = 0;
    virtual int roleForName(const QByteArray &name) const = 0;
    virtual void clear() = 0;
    virtual void append(QObject *item) = 0;
    virtual void prepend(QObject *item) = 0;
    virtual void insert(int idx, QObject *item) = 0;
    virtual void move(int idx, int pos) = 0;
    virtual void remove(QObject *item) = 0;
    virtual void remove(int idx) = 0;
    virtual QObject *get(int idx) const = 0;
    virtual QObject *get(const QString &uid) const = 0;
    virtual QObject *getFirst() const = 0;
    virtual QObject *getLast() const = 0;
    virtual QVariantList toVarArray() const = 0;

protected Q_SLOTS:
    // Part of the meta-object QML knows; the items' notify signals reach the
    // template through connections of their own (see below), not this slot.
    virtual void onItemPropertyChanged() = 0;
};

// A list model of QObject items of class T. Every property of T is a role
// (257 + its property index), so a delegate reads `model.<property>` and is
// refreshed by the property's notify signal; role 256 "qtObject" is the item
// itself and role 0 "display" the property named by the display role name.
//
// Ownership: an item without a parent is adopted (the model becomes its
// parent) and is deleted, deferred, when it leaves the list. An item that
// arrives with a parent is never deleted by the model. An item deleted
// elsewhere while listed is dropped from the list at once, so no row ever
// points at a freed object.
//
// Cost: an order holds hundreds of items, each with dozens of notifying
// properties, and a re-pricing or renumbering touches all of them. So a
// property change finds its row and roles without searching: every listed
// object has a record (its dispatch slot and its first row), and each of its
// notify signals is connected to a method number of its own on this model
// (slot x signals + signal), which the model's meta-call turns back into the
// object and the signal's roles. The first rows are kept lazily: a change in
// the middle of the list marks the rows from there on as unnumbered, and the
// next lookup numbers them again. Bulk work (a load, a renumbering, a
// re-pricing) can gather its property changes into one dataChanged over the
// rows it touched (BulkChange).
template<typename T>
class QQmlObjectListModel : public QQmlObjectListModelBase
{
public:
    using const_iterator = typename QList<T *>::const_iterator;

    explicit QQmlObjectListModel(QObject *parent = nullptr, const QByteArray &displayRole = QByteArray(),
                                 const QByteArray &uidRole = QByteArray())
        : QQmlObjectListModelBase(parent)
        , m_uidRoleName(uidRole)
        , m_dispRoleName(displayRole)
        , m_metaObj(T::staticMetaObject)
    {
        // Method numbers past the model's own are the items' notify signals.
        m_dispatchBase = QQmlObjectListModelBase::staticMetaObject.methodCount();
        if (displayRole.isEmpty() && uidRole.isEmpty()) {
            // Most lists of a type name neither (an order item's option
            // groups: one list per item of the order), so their tables are
            // made once per type and shared.
            static const Tables plain = [this] {
                buildTables();
                return Tables{m_roles, m_roleProps, m_notify};
            }();
            m_roles = plain.roles;
            m_roleProps = plain.roleProps;
            m_notify = plain.notify;
        } else {
            buildTables();
        }
        m_dispPropIndex = m_metaObj.indexOfProperty(m_dispRoleName.constData());
    }

    ~QQmlObjectListModel() override
    {
        // Items that outlive the model (those with another parent) must not
        // call back into it.
        for (const Record &r : qAsConst(m_records)) {
            if (r.item)
                QObject::disconnect(r.item, nullptr, this, nullptr);
        }
    }

    // While one lives, the property changes of the listed items are gathered
    // and sent at its end as one dataChanged over the rows they touched, with
    // the roles of all of them. Changes of the list itself go out as usual
    // (with the changes gathered before them). Guards nest.
    class BulkChange
    {
    public:
        explicit BulkChange(QQmlObjectListModel *model) : m_model(model)
        {
            if (m_model)
                ++m_model->m_bulkDepth;
        }
        ~BulkChange()
        {
            if (m_model && --m_model->m_bulkDepth == 0)
                m_model->flushGathered();
        }
        BulkChange(const BulkChange &) = delete;
        BulkChange &operator=(const BulkChange &) = delete;

    private:
        QQmlObjectListModel *m_model;
    };

    // --- model interface ---

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_items.count();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        T *item = itemForIndex(index);
        if (!item)
            return QVariant();
        if (role == BaseRole)
            return QVariant::fromValue(static_cast<QObject *>(item));
        const int propIndex = propertyIndexForRole(role);
        if (propIndex < 0)
            return QVariant();
        return m_metaObj.property(propIndex).read(item);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        T *item = itemForIndex(index);
        if (!item || role == BaseRole)
            return false;
        const int propIndex = propertyIndexForRole(role);
        if (propIndex < 0)
            return false;
        // The item's notify signal refreshes the views; nothing to emit here.
        return m_metaObj.property(propIndex).write(item, value);
    }

    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    // The items' notify signals arrive here under the method numbers past
    // the model's own.
    int qt_metacall(QMetaObject::Call call, int id, void **args) override
    {
        id = QQmlObjectListModelBase::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        const int signalCount = m_notify.size();
        if (signalCount > 0)
            itemPropertyChanged(id / signalCount, id % signalCount);
        return -1;
    }

    // --- slots of the base ---

    int size() const override { return m_count; }
    int count() const override { return m_count; }
    bool isEmpty() const override { return m_items.isEmpty(); }
    bool contains(QObject *item) const override { return m_slotOf.contains(qobject_cast<T *>(item)); }
    int indexOf(QObject *item) const override { return rowOf(qobject_cast<T *>(item)); }

    int roleForName(const QByteArray &name) const override
    {
        for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it) {
            if (it.value() == name)
                return it.key();
        }
        return -1;
    }

    void clear() override
    {
        if (m_items.isEmpty())
            return;
        flushGathered();
        beginRemoveRows(QModelIndex(), 0, m_items.count() - 1);
        const QList<T *> leaving = m_items;
        m_items.clear();
        m_firstStaleRow = 0;
        for (T *item : leaving)
            releaseItem(item);
        endRemoveRows();
        updateCounter();
    }

    void append(QObject *item) override { append(qobject_cast<T *>(item)); }
    void prepend(QObject *item) override { prepend(qobject_cast<T *>(item)); }
    void insert(int idx, QObject *item) override { insert(idx, qobject_cast<T *>(item)); }

    // Moves the item at row idx so that it ends up at row pos.
    void move(int idx, int pos) override
    {
        const int n = m_items.count();
        if (idx == pos || idx < 0 || idx >= n || pos < 0 || pos >= n)
            return;
        flushGathered();
        beginMoveRows(QModelIndex(), idx, idx, QModelIndex(), pos > idx ? pos + 1 : pos);
        m_items.move(idx, pos);
        markRowsFrom(std::min(idx, pos));
        endMoveRows();
    }

    void remove(QObject *item) override { remove(rowOf(qobject_cast<T *>(item))); }

    void remove(int idx) override
    {
        if (idx < 0 || idx >= m_items.count())
            return;
        flushGathered();
        beginRemoveRows(QModelIndex(), idx, idx);
        T *item = m_items.takeAt(idx);
        markRowsFrom(idx);
        releaseItem(item);
        endRemoveRows();
        updateCounter();
    }

    QObject *get(int idx) const override { return at(idx); }
    QObject *get(const QString &uid) const override { return m_uidIndex.value(uid, nullptr); }
    QObject *getFirst() const override { return m_items.isEmpty() ? nullptr : m_items.first(); }
    QObject *getLast() const override { return m_items.isEmpty() ? nullptr : m_items.last(); }

    QVariantList toVarArray() const override
    {
        QVariantList ret;
        ret.reserve(m_items.count());
        for (T *item : m_items)
            ret.append(QVariant::fromValue(item));
        return ret;
    }

    // --- typed operations for the owning code ---

    void append(T *item)
    {
        if (!item)
            return;
        flushGathered();
        const int row = m_items.count();
        beginInsertRows(QModelIndex(), row, row);
        m_items.append(item);
        adoptItem(item, row);
        endInsertRows();
        updateCounter();
    }

    void prepend(T *item) { insert(0, item); }

    void insert(int idx, T *item)
    {
        if (!item || idx < 0 || idx > m_items.count())
            return;
        flushGathered();
        beginInsertRows(QModelIndex(), idx, idx);
        m_items.insert(idx, item);
        markRowsFrom(idx);
        adoptItem(item, idx);
        endInsertRows();
        updateCounter();
    }

    // Appends several items with one insertion notification.
    void append(const QList<T *> &items)
    {
        QList<T *> entering;
        entering.reserve(items.count());
        for (T *item : items) {
            if (item)
                entering.append(item);
        }
        if (entering.isEmpty())
            return;
        flushGathered();
        const int first = m_items.count();
        beginInsertRows(QModelIndex(), first, first + entering.count() - 1);
        m_items.reserve(first + entering.count());
        int row = first;
        for (T *item : qAsConst(entering)) {
            m_items.append(item);
            adoptItem(item, row++);
        }
        endInsertRows();
        updateCounter();
    }

    void remove(T *item) { remove(rowOf(item)); }

    // The item at a row, null outside the rows.
    T *at(int idx) const { return (idx >= 0 && idx < m_items.count()) ? m_items.at(idx) : nullptr; }

    // The items in row order.
    const QList<T *> &toList() const { return m_items; }
    const_iterator begin() const { return m_items.constBegin(); }
    const_iterator end() const { return m_items.constEnd(); }

    QByteArray displayRoleName() const { return m_dispRoleName; }

    // Role 0 serves the property of this name from now on; the owner uses it
    // to sort a proxy by another property.
    void setDisplayRoleName(const QByteArray &name)
    {
        if (name == m_dispRoleName)
            return;
        flushGathered();
        m_dispRoleName = name;
        m_dispPropIndex = m_metaObj.indexOfProperty(m_dispRoleName.constData());
        refreshNotifyRoles();
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(m_items.count() - 1), {Qt::DisplayRole});
    }

protected:
    void onItemPropertyChanged() override {}

private:
    static constexpr int BaseRole = Qt::UserRole; // 256, "qtObject"

    // One notify signal of T: its index, the roles it refreshes (with role 0
    // when one of them is served as the display role) and whether it renames
    // the item's uid.
    struct Notify
    {
        int signalIndex;
        QVector<int> properties; // the property roles alone
        QVector<int> roles;      // what dataChanged names
        bool uid = false;
    };

    // A listed object: how many rows it fills, the first of them (valid
    // below m_firstStaleRow) and its dispatch slot.
    struct Record
    {
        T *item = nullptr;
        int rows = 0;
        int firstRow = -1;
    };

    static const QSet<QByteArray> &reservedRoleNames()
    {
        static const QSet<QByteArray> names{QByteArrayLiteral("id"), QByteArrayLiteral("index"),
                                            QByteArrayLiteral("class"), QByteArrayLiteral("model"),
                                            QByteArrayLiteral("modelData")};
        return names;
    }

    static const QString &className()
    {
        static const QString name = QStringLiteral("QQmlObjectListModel<%1>")
                                        .arg(QString::fromLatin1(T::staticMetaObject.className()));
        return name;
    }

    // The roles of T's properties and the notify signals that refresh them.
    void buildTables()
    {
        const QSet<QByteArray> &reserved = reservedRoleNames();
        if (!m_dispRoleName.isEmpty())
            m_roles.insert(Qt::DisplayRole, QByteArrayLiteral("display"));
        m_roles.insert(BaseRole, QByteArrayLiteral("qtObject"));
        QHash<int, int> signalSlot; // notify signal index -> its place in m_notify
        const int propCount = m_metaObj.propertyCount();
        for (int i = 0; i < propCount; ++i) {
            const QMetaProperty prop = m_metaObj.property(i);
            const QByteArray name(prop.name());
            if (reserved.contains(name)) {
                // QML delegates already use these names for their own context;
                // a role of that name would be shadowed and never reach the view.
                qWarning().noquote() << "Can't have" << name << "as a role name in" << className();
                continue;
            }
            const int role = BaseRole + 1 + i;
            m_roles.insert(role, name);
            m_roleProps.insert(role, i);
            // Several properties may share one notify signal; it refreshes
            // all of their roles.
            if (prop.hasNotifySignal()) {
                const int signal = prop.notifySignalIndex();
                auto at = signalSlot.constFind(signal);
                if (at == signalSlot.constEnd()) {
                    at = signalSlot.insert(signal, m_notify.size());
                    m_notify.append(Notify{signal, {}, {}});
                }
                m_notify[at.value()].properties.append(role);
            }
        }
        refreshNotifyRoles();
    }

    struct Tables
    {
        QHash<int, QByteArray> roles;
        QHash<int, int> roleProps;
        QVector<Notify> notify;
    };

    void refreshNotifyRoles()
    {
        for (Notify &n : m_notify) {
            n.roles = n.properties;
            n.uid = false;
            for (int role : qAsConst(n.properties)) {
                const QByteArray name = m_roles.value(role);
                if (!m_dispRoleName.isEmpty() && name == m_dispRoleName)
                    n.roles.append(Qt::DisplayRole);
                if (!m_uidRoleName.isEmpty() && name == m_uidRoleName)
                    n.uid = true;
            }
        }
    }

    T *itemForIndex(const QModelIndex &index) const
    {
        if (!index.isValid() || index.column() != 0 || index.parent().isValid())
            return nullptr;
        return at(index.row());
    }

    int propertyIndexForRole(int role) const
    {
        if (role == Qt::DisplayRole)
            return m_dispRoleName.isEmpty() ? -1 : m_dispPropIndex;
        return m_roleProps.value(role, -1);
    }

    void updateCounter()
    {
        if (m_count != m_items.count()) {
            m_count = m_items.count();
            Q_EMIT countChanged();
        }
    }

    // The rows from `row` on may have moved.
    void markRowsFrom(int row) { m_firstStaleRow = std::min(m_firstStaleRow, row); }

    // The first row of every object from the first unnumbered row on.
    void numberRows() const
    {
        const int from = m_firstStaleRow;
        const int n = m_items.count();
        // A row whose object is already gone (it is being taken out) has no
        // record.
        for (int row = from; row < n; ++row) {
            const auto slot = m_slotOf.constFind(m_items.at(row));
            if (slot != m_slotOf.constEnd() && m_records[slot.value()].firstRow >= from)
                m_records[slot.value()].firstRow = INT_MAX;
        }
        for (int row = from; row < n; ++row) {
            const auto slot = m_slotOf.constFind(m_items.at(row));
            if (slot != m_slotOf.constEnd() && m_records[slot.value()].firstRow > row)
                m_records[slot.value()].firstRow = row;
        }
        m_firstStaleRow = n;
    }

    int rowOfSlot(int slot) const
    {
        Record &r = m_records[slot];
        if (r.firstRow >= m_firstStaleRow)
            numberRows();
        return r.firstRow;
    }

    int rowOf(T *item) const
    {
        const auto slot = m_slotOf.constFind(item);
        return slot == m_slotOf.constEnd() ? -1 : rowOfSlot(slot.value());
    }

    void itemPropertyChanged(int slot, int signal)
    {
        if (slot < 0 || slot >= m_records.size() || signal < 0 || signal >= m_notify.size())
            return;
        T *item = m_records.at(slot).item;
        if (!item)
            return;
        const Notify &n = m_notify.at(signal);
        const int row = rowOfSlot(slot);
        if (row < 0 || row >= m_items.count())
            return;
        if (m_bulkDepth > 0) {
            m_gatheredFirst = std::min(m_gatheredFirst, row);
            m_gatheredLast = std::max(m_gatheredLast, row);
            for (int role : n.roles) {
                if (!m_gatheredRoles.contains(role))
                    m_gatheredRoles.append(role);
            }
        } else {
            const QModelIndex idx = index(row);
            Q_EMIT dataChanged(idx, idx, n.roles);
        }
        if (n.uid)
            indexUid(item);
    }

    void flushGathered()
    {
        if (m_gatheredLast < 0)
            return;
        const int first = m_gatheredFirst;
        const int last = std::min(m_gatheredLast, m_items.count() - 1);
        QVector<int> roles;
        roles.swap(m_gatheredRoles);
        m_gatheredFirst = INT_MAX;
        m_gatheredLast = -1;
        if (first <= last)
            Q_EMIT dataChanged(index(first), index(last), roles);
    }

    void adoptItem(T *item, int row)
    {
        auto known = m_slotOf.constFind(item);
        if (known != m_slotOf.constEnd()) {
            // The same object in one more row: one set of connections, its
            // first row as it was unless this one comes before it.
            Record &r = m_records[known.value()];
            ++r.rows;
            if (row < r.firstRow)
                r.firstRow = row;
            return;
        }
        if (!item->parent())
            item->setParent(this);
        int slot;
        if (!m_freeSlots.isEmpty()) {
            slot = m_freeSlots.takeLast();
        } else {
            slot = m_records.size();
            m_records.append(Record());
        }
        Record &r = m_records[slot];
        r.item = item;
        r.rows = 1;
        r.firstRow = row;
        m_slotOf.insert(item, slot);
        const int signalCount = m_notify.size();
        for (int k = 0; k < signalCount; ++k)
            QMetaObject::connect(item, m_notify.at(k).signalIndex, this, m_dispatchBase + slot * signalCount + k,
                                 Qt::DirectConnection);
        // The item is captured by its typed address because by the time
        // destroyed() fires the T part of the object no longer exists.
        QObject::connect(item, &QObject::destroyed, this, [this, item]() { onItemDestroyed(item); });
        if (!m_uidRoleName.isEmpty())
            indexUid(item);
    }

    void releaseItem(T *item)
    {
        // The same object may sit in more than one row; it stays connected and
        // alive until its last row goes.
        const auto slot = m_slotOf.constFind(item);
        if (slot != m_slotOf.constEnd()) {
            Record &r = m_records[slot.value()];
            if (--r.rows > 0)
                return;
            dropRecord(slot.value());
        }
        QObject::disconnect(this, nullptr, item, nullptr);
        QObject::disconnect(item, nullptr, this, nullptr);
        if (!m_uidRoleName.isEmpty())
            dropUid(item);
        if (item->parent() == this)
            item->deleteLater();
    }

    void dropRecord(int slot)
    {
        Record &r = m_records[slot];
        m_slotOf.remove(r.item);
        r = Record();
        m_freeSlots.append(slot);
    }

    void indexUid(T *item)
    {
        dropUid(item);
        const QString uid = item->property(m_uidRoleName.constData()).toString();
        if (!uid.isEmpty())
            m_uidIndex.insert(uid, item);
    }

    void dropUid(T *item)
    {
        for (auto it = m_uidIndex.begin(); it != m_uidIndex.end();) {
            if (it.value() == item)
                it = m_uidIndex.erase(it);
            else
                ++it;
        }
    }

    // An item freed by someone else: it is found by address only and never
    // touched.
    void onItemDestroyed(T *object)
    {
        dropUid(object);
        const auto slot = m_slotOf.constFind(object);
        if (slot == m_slotOf.constEnd())
            return;
        dropRecord(slot.value());
        flushGathered();
        for (int row = m_items.count() - 1; row >= 0; --row) {
            if (m_items.at(row) != object)
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            m_items.removeAt(row);
            markRowsFrom(row);
            endRemoveRows();
        }
        updateCounter();
    }

    int m_count = 0;
    QByteArray m_uidRoleName;
    QByteArray m_dispRoleName;
    int m_dispPropIndex = -1;
    QMetaObject m_metaObj;
    int m_dispatchBase = 0;
    QHash<int, QByteArray> m_roles;
    QHash<int, int> m_roleProps; // role -> property index of T
    QVector<Notify> m_notify;    // the notify signals of T, in connection order
    QList<T *> m_items;
    mutable QVector<Record> m_records; // by dispatch slot
    QVector<int> m_freeSlots;
    QHash<T *, int> m_slotOf; // dispatch slot of each listed object
    mutable int m_firstStaleRow = 0;
    QHash<QString, T *> m_uidIndex;
    int m_bulkDepth = 0;
    int m_gatheredFirst = INT_MAX;
    int m_gatheredLast = -1;
    QVector<int> m_gatheredRoles;
};
