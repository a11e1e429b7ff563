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
        m_handler = QQmlObjectListModelBase::staticMetaObject.method(
            QQmlObjectListModelBase::staticMetaObject.indexOfMethod("onItemPropertyChanged()"));
        const QSet<QByteArray> &reserved = reservedRoleNames();
        if (!displayRole.isEmpty())
            m_roles.insert(Qt::DisplayRole, QByteArrayLiteral("display"));
        m_roles.insert(BaseRole, QByteArrayLiteral("qtObject"));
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
            if (prop.hasNotifySignal())
                m_signalIdxToRoles[prop.notifySignalIndex()].append(role);
        }
        m_dispPropIndex = m_metaObj.indexOfProperty(m_dispRoleName.constData());
    }

    ~QQmlObjectListModel() override
    {
        // Items that outlive the model (those with another parent) must not
        // call back into it.
        for (T *item : qAsConst(m_items))
            QObject::disconnect(item, nullptr, this, nullptr);
    }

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

    // --- slots of the base ---

    int size() const override { return m_count; }
    int count() const override { return m_count; }
    bool isEmpty() const override { return m_items.isEmpty(); }
    bool contains(QObject *item) const override { return m_items.contains(qobject_cast<T *>(item)); }
    int indexOf(QObject *item) const override { return m_items.indexOf(qobject_cast<T *>(item)); }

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
        beginRemoveRows(QModelIndex(), 0, m_items.count() - 1);
        const QList<T *> leaving = m_items;
        m_items.clear();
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
        beginMoveRows(QModelIndex(), idx, idx, QModelIndex(), pos > idx ? pos + 1 : pos);
        m_items.move(idx, pos);
        endMoveRows();
    }

    void remove(QObject *item) override { remove(m_items.indexOf(qobject_cast<T *>(item))); }

    void remove(int idx) override
    {
        if (idx < 0 || idx >= m_items.count())
            return;
        beginRemoveRows(QModelIndex(), idx, idx);
        T *item = m_items.takeAt(idx);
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
        const int row = m_items.count();
        beginInsertRows(QModelIndex(), row, row);
        m_items.append(item);
        adoptItem(item);
        endInsertRows();
        updateCounter();
    }

    void prepend(T *item) { insert(0, item); }

    void insert(int idx, T *item)
    {
        if (!item || idx < 0 || idx > m_items.count())
            return;
        beginInsertRows(QModelIndex(), idx, idx);
        m_items.insert(idx, item);
        adoptItem(item);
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
        const int first = m_items.count();
        beginInsertRows(QModelIndex(), first, first + entering.count() - 1);
        for (T *item : qAsConst(entering)) {
            m_items.append(item);
            adoptItem(item);
        }
        endInsertRows();
        updateCounter();
    }

    void remove(T *item) { remove(m_items.indexOf(item)); }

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
        m_dispRoleName = name;
        m_dispPropIndex = m_metaObj.indexOfProperty(m_dispRoleName.constData());
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(m_items.count() - 1), {Qt::DisplayRole});
    }

protected:
    void onItemPropertyChanged() override
    {
        T *item = qobject_cast<T *>(sender());
        const int row = m_items.indexOf(item);
        const auto found = m_signalIdxToRoles.constFind(senderSignalIndex());
        if (row < 0 || found == m_signalIdxToRoles.constEnd())
            return;
        QVector<int> roles = found.value();
        bool uidChanged = false;
        for (int role : found.value()) {
            const QByteArray name = m_roles.value(role);
            if (!m_dispRoleName.isEmpty() && name == m_dispRoleName)
                roles.append(Qt::DisplayRole);
            if (!m_uidRoleName.isEmpty() && name == m_uidRoleName)
                uidChanged = true;
        }
        const QModelIndex idx = index(row);
        Q_EMIT dataChanged(idx, idx, roles);
        if (uidChanged)
            indexUid(item);
    }

private:
    static constexpr int BaseRole = Qt::UserRole; // 256, "qtObject"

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

    void adoptItem(T *item)
    {
        if (!item->parent())
            item->setParent(this);
        for (auto it = m_signalIdxToRoles.constBegin(); it != m_signalIdxToRoles.constEnd(); ++it)
            QMetaObject::connect(item, it.key(), this, m_handler.methodIndex(), Qt::UniqueConnection);
        // One watch per object, however many rows it fills. The item is
        // captured by its typed address because by the time destroyed() fires
        // the T part of the object no longer exists. The rows per object are
        // counted aside: counting them in the list made a bulk append
        // quadratic.
        if (++m_rowsOf[item] == 1)
            QObject::connect(item, &QObject::destroyed, this, [this, item]() { onItemDestroyed(item); });
        if (!m_uidRoleName.isEmpty())
            indexUid(item);
    }

    void releaseItem(T *item)
    {
        // The same object may sit in more than one row; it stays connected and
        // alive until its last row goes.
        const auto rows = m_rowsOf.find(item);
        if (rows != m_rowsOf.end()) {
            if (--rows.value() > 0)
                return;
            m_rowsOf.erase(rows);
        }
        QObject::disconnect(this, nullptr, item, nullptr);
        QObject::disconnect(item, nullptr, this, nullptr);
        if (!m_uidRoleName.isEmpty())
            dropUid(item);
        if (item->parent() == this)
            item->deleteLater();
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
        m_rowsOf.remove(object);
        for (int row = m_items.count() - 1; row >= 0; --row) {
            if (m_items.at(row) != object)
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            m_items.removeAt(row);
            endRemoveRows();
        }
        updateCounter();
    }

    int m_count = 0;
    QByteArray m_uidRoleName;
    QByteArray m_dispRoleName;
    int m_dispPropIndex = -1;
    QMetaObject m_metaObj;
    QMetaMethod m_handler;
    QHash<int, QByteArray> m_roles;
    QHash<int, int> m_roleProps; // role -> property index of T
    QHash<int, QVector<int>> m_signalIdxToRoles; // notify signal index -> roles
    QList<T *> m_items;
    QHash<T *, int> m_rowsOf; // rows each listed object fills
    QHash<QString, T *> m_uidIndex;
};
