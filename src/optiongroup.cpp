/*
 * Keeps an option group's code table and a cached JSON form of the group. A change raises the
 * change count, marks the cache stale and tells the parent item; the JSON is made again only when
 * next asked for.
 */
#include "optiongroup.h"

#include "strictcompare.h"
#include "velaorderitem.h"

#include <algorithm>

OptionGroup::OptionGroup(QObject *parent)
    : QObject(parent)
{
}

OptionGroup::~OptionGroup() = default;

void OptionGroup::addCode(const QString &code, const QString &description)
{
    // A repeated code keeps its first place in the order; only its description is replaced.
    if (!m_codeToDescription.contains(code))
        m_codeOrder.append(code);
    m_codeToDescription.insert(code, description);
    // A saved group without a code takes it from this table.
    velaPropertyChanged();
}

void OptionGroup::velaPropertyChanged()
{
    ++m_changeCount;
    m_savedObjectCurrent = false;
    if (auto *item = qobject_cast<VelaOrderItem *>(parent()))
        item->markChanged();
}

const QJsonObject *OptionGroup::savedObject()
{
    if (!m_savedObjectCurrent || m_savedObjectCode != m_optionCode) {
        QJsonObject object;
        m_savedObjectStored = write(object);
        m_savedObject = object;
        m_savedObjectCode = m_optionCode;
        m_savedObjectCurrent = true;
    }
    // The pointer is to a member, so a later rebuild changes what it shows.
    return m_savedObjectStored ? &m_savedObject : nullptr;
}

QStringList OptionGroup::codeDescriptions() const
{
    QStringList descriptions;
    QStringList unordered;
    for (const QString &code : m_codeOrder) {
        if (m_codeToDescription.contains(code))
            descriptions.append(m_codeToDescription.value(code));
    }
    // Hash order is arbitrary, so these codes are sorted to give a repeatable list.
    for (auto it = m_codeToDescription.cbegin(); it != m_codeToDescription.cend(); ++it) {
        if (!m_codeOrder.contains(it.key()))
            unordered.append(it.key());
    }
    std::sort(unordered.begin(), unordered.end());
    for (const QString &code : qAsConst(unordered))
        descriptions.append(m_codeToDescription.value(code));
    return descriptions;
}
