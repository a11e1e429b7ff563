#include "comboboxmodel.h"

#include <QRegularExpression>

ComboBoxModel::ComboBoxModel(QObject *parent)
    : QObject(parent)
    , m_listProxyModel(new OStringListSortFilterProxyModel(this))
    , m_entries(new QQmlObjectListModel<OStringObject>(this))
{
    m_listProxyModel->setSourceModel(m_entries);
}

void ComboBoxModel::set_comboList(const QStringList &list)
{
    m_comboList = list;
    updateCount();
    Q_EMIT comboListChanged();
    rebuildEntryObjects();
}

bool ComboBoxModel::set_count(int count)
{
    if (m_count == count)
        return false;
    m_count = count;
    Q_EMIT countChanged(m_count);
    return true;
}

bool ComboBoxModel::set_currentIndex(int currentIndex)
{
    if (m_currentIndex == currentIndex)
        return false;
    m_currentIndex = currentIndex;
    Q_EMIT currentIndexChanged(m_currentIndex);
    return true;
}

bool ComboBoxModel::set_name(const QString &name)
{
    if (m_name == name)
        return false;
    m_name = name;
    Q_EMIT nameChanged(m_name);
    return true;
}

void ComboBoxModel::updateCount()
{
    set_count(m_comboList.count());
}

// The search popup lists these objects, so they follow every change of the
// entries; the previous ones are freed once the views have let go of them.
void ComboBoxModel::rebuildEntryObjects()
{
    const QList<OStringObject *> old = m_entries->toList();
    m_entries->clear();
    for (OStringObject *entry : old)
        entry->deleteLater();

    QList<OStringObject *> entries;
    for (const QString &text : qAsConst(m_comboList)) {
        if (text.isEmpty() || text == comboAddEntry)
            continue;
        entries.append(new OStringObject(text, this));
    }
    m_entries->append(entries);
}

void ComboBoxModel::filter(const QString &text)
{
    // What the user types is plain text: a "(" in "Roller (Blackout)" must
    // match itself, not start a group.
    m_listProxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_listProxyModel->setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
}

QString ComboBoxModel::filterString(int filter_index) const
{
    if (filter_index < 0)
        return QString();
    const QModelIndex idx = m_listProxyModel->index(filter_index, 0);
    const auto *entry = qobject_cast<OStringObject *>(idx.data(Qt::UserRole).value<QObject *>());
    return entry ? entry->text() : QString();
}

QString ComboBoxModel::elementAt(int index) const
{
    return (index >= 0 && index < m_comboList.count()) ? m_comboList.at(index) : QString();
}

// A list that offers exactly one real choice besides the empty entry and the
// add entry: "X"; "", "X"; "", "add...", "X"; "", "X", "add...". Here "" is the
// empty text, not the blank entry. The combo then preselects that choice;
// every other list starts at its first entry.
int ComboBoxModel::topElementIndex() const
{
    const QStringList &e = m_comboList;
    const int n = m_count;
    bool shortList = false;
    if (n == 1 && e.count() >= 1)
        shortList = !e.at(0).isEmpty();
    else if (n == 2 && e.count() >= 2)
        shortList = e.at(0).isEmpty() && !e.at(1).isEmpty() && e.at(1) != comboAddEntry;
    else if (n == 3 && e.count() >= 3)
        shortList = e.at(0).isEmpty()
                    && ((e.at(1) == comboAddEntry && !e.at(2).isEmpty())
                        || (!e.at(1).isEmpty() && e.at(2) == comboAddEntry));
    if (!shortList)
        return 0;
    for (int i = 0; i < n; ++i) {
        const QString &entry = e.at(i);
        if (!entry.isEmpty() && entry != comboBlankEntry && entry != comboAddEntry)
            return i;
    }
    return 0;
}

void ComboBoxModel::selectTopElement()
{
    set_currentIndex(topElementIndex());
}

QString ComboBoxModel::getTopElement() const
{
    return elementAt(topElementIndex());
}

void ComboBoxModel::addElement(const QString &element)
{
    if (m_comboList.contains(element))
        return;
    const int addAt = m_comboList.indexOf(comboAddEntry);
    if (addAt >= 0)
        m_comboList.insert(addAt, element);
    else
        m_comboList.append(element);
    updateCount();
    Q_EMIT comboListChanged();
    rebuildEntryObjects();
}

void ComboBoxModel::removeElement(int index)
{
    if (index < 0 || index >= m_comboList.count())
        return;
    m_comboList.removeAt(index);
    updateCount();
    Q_EMIT comboListChanged();
    rebuildEntryObjects();
}

int ComboBoxModel::index(const QString &element) const
{
    return m_comboList.indexOf(element);
}
