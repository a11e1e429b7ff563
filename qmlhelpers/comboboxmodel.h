#pragma once

#include "ostringlistsortfilterproxymodel.h"
#include "ostringobject.h"
#include "qqmlobjectlistmodel.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The two entries of a combo list with a meaning of their own: a placeholder
// that is never a real choice, and the entry that opens the dialog for a new
// value.
inline const QString comboBlankEntry = QStringLiteral(" ");
inline const QString comboAddEntry = QStringLiteral("add...");

// The model behind a QML combo box: the entry texts, the current index, a
// name given by the owner, and a filterable list of the entries as objects
// for the combo's search popup.
class ComboBoxModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList comboList READ comboList WRITE set_comboList NOTIFY comboListChanged)
    Q_PROPERTY(int count READ count WRITE set_count NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE set_currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY nameChanged)
    Q_PROPERTY(OStringListSortFilterProxyModel *listProxyModel READ listProxyModel NOTIFY listProxyModelChanged)

public:
    explicit ComboBoxModel(QObject *parent = nullptr);

    QStringList comboList() const { return m_comboList; }
    // Replaces the entries; comboListChanged is emitted even when the list is
    // the same, because screens use it to re-read their selection.
    void set_comboList(const QStringList &list);

    int currentIndex() const { return m_currentIndex; }
    QString name() const { return m_name; }
    OStringListSortFilterProxyModel *listProxyModel() const { return m_listProxyModel; }

    // The entry at index, "" outside the list.
    QString elementAt(int index) const;
    // The index of the one real choice of a short list (see the .cpp), else 0.
    int topElementIndex() const;

    // The entry objects behind the search popup, in list order.
    QQmlObjectListModel<OStringObject> *entryObjects() const { return m_entries; }

Q_SIGNALS:
    void countChanged(int count);
    void currentIndexChanged(int currentIndex);
    void nameChanged(const QString &name);
    void listProxyModelChanged(OStringListSortFilterProxyModel *listProxyModel);
    void comboListChanged();

public Q_SLOTS:
    bool set_count(int count);
    bool set_currentIndex(int currentIndex);
    bool set_name(const QString &name);

public:
    Q_INVOKABLE void filter(const QString &text);
    Q_INVOKABLE int count() const { return m_count; }
    Q_INVOKABLE void selectTopElement();
    Q_INVOKABLE QString getTopElement() const;
    Q_INVOKABLE void addElement(const QString &element);
    Q_INVOKABLE void removeElement(int index);
    Q_INVOKABLE int index(const QString &element) const;
    Q_INVOKABLE QString filterString(int filter_index) const;

private:
    void updateCount();
    void rebuildEntryObjects();

    int m_count = 0;
    int m_currentIndex = -1;
    QString m_name;
    OStringListSortFilterProxyModel *m_listProxyModel;
    QStringList m_comboList;
    QQmlObjectListModel<OStringObject> *m_entries;
};
