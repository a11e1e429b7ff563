// Rooms and the operations that add, remove, rename and copy the items of the
// open order.

#include "velaorder.h"

#include "clock.h"
#include "ordersortfilterproxymodel.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QHash>

// Keeps three lists in step: m_roomsModel with the room names, m_orderItemsModel with the order's
// items, and m_roomItemsModel with the same item pointers for the room in m_currentRoom. The
// operations share _currentOrderItem, which is pointed at an item before processOrderItem prices
// it, while set_currentItem publishes the selection. A change of room names or items therefore
// updates the lists first, then settles the selection, and a rename or removal ends by renumbering
// the items. Rooms are matched by exact name, and roomRow gives -1 for an unknown one.
int VelaOrder::roomRow(const QString &room) const
{
    if (!m_roomsModel)
        return -1;
    const QVariantList rooms = m_roomsModel->list();
    for (int i = 0; i < rooms.size(); ++i) {
        if (rooms.at(i).toString() == room)
            return i;
    }
    return -1;
}

// Rebuilds the room's list from the rooms stored on the items, so items must carry their new room
// name before this runs. The order's sequence is kept. Callers check both models first.
void VelaOrder::fillRoomItems(const QString &room)
{
    m_roomItemsModel->clear();
    QList<VelaOrderItem *> items;
    for (int i = 0; i < m_orderItemsModel->count(); ++i) {
        VelaOrderItem *item = m_orderItemsModel->at(i);
        if (item->room() == room)
            items.append(item);
    }
    m_roomItemsModel->append(items);
}

// Returns the number of items now in the room, or 0 when the models are missing.
int VelaOrder::addBlind(const QString &room)
{
    if (!m_orderItemsModel || !m_roomItemsModel || !m_roomsModel) {
        qCritical() << "addBlind before the order's models exist";
        return 0;
    }
    if (roomRow(room) < 0)
        m_roomsModel->append(room);

    // Taken before the new item becomes current, as it is the template to copy from.
    VelaOrderItem *previous = _currentOrderItem.data();
    auto *item = new VelaOrderItem(this);
    _currentOrderItem = item;
    item->itemID = Clock::now().toMSecsSinceEpoch();

    if (previous) {
        item->copyFrom(*previous);
        // Rooms are often fitted alike, so each of these follows the item
        // before unless the user switched that off.
        item->set_bl_measureType(Settings::boolValue(QStringLiteral("cpmeas_b"), true) ? previous->bl_measureType()
                                                                              : m_measureTypeCBModel.getTopElement());
        item->set_bl_controls(Settings::boolValue(QStringLiteral("cpcont_b"), true) ? previous->bl_controls()
                                                                           : m_controlsCBModel.getTopElement());
        if (Settings::boolValue(QStringLiteral("cpfxht_b"), true))
            item->set_bl_fixheight(previous->bl_fixheight());
        item->set_bl_fixType(Settings::boolValue(QStringLiteral("cpfxty_b"), true) ? previous->bl_fixType()
                                                                          : m_fixtypeCBModel.getTopElement());
    } else {
        // Works on _currentOrderItem, hence the assignment above. It also refills the measure and
        // control lists, so their top elements can only be read afterwards.
        productSelected(0);
        item->set_bl_measureType(m_measureTypeCBModel.getTopElement());
        item->set_bl_controls(m_controlsCBModel.getTopElement());
        item->set_bl_fixType(m_fixtypeCBModel.getTopElement());
    }
    item->set_bl_inches(Settings::boolValue(QStringLiteral("inches_b"), false));

    item->set_room(room);
    // Switches rooms before the new item joins the order. The other way round, fillRoomItems would
    // already pick it up and the append below would list it twice.
    setRoomItemsModel(room);

    m_orderItemsModel->append(item);
    m_roomItemsModel->append(item);
    if (m_orderItemsProxyModel)
        m_orderItemsProxyModel->sort(0, Qt::AscendingOrder);

    // Switching to a room that already had items made its first item current, so the new one is
    // put back before pricing.
    _currentOrderItem = item;
    processOrderItem(true);
    set_currentItem(item);
    return m_roomItemsModel->count();
}

// Does nothing when the room is already shown, which keeps the user's selection. For a room
// without items the current item stays as it was.
void VelaOrder::setRoomItemsModel(const QString &room)
{
    if (!m_orderItemsModel || !m_roomItemsModel || room == m_currentRoom)
        return;
    m_currentRoom = room;
    fillRoomItems(room);
    if (m_roomItemsModel->count() > 0) {
        VelaOrderItem *first = m_roomItemsModel->at(0);
        _currentOrderItem = first;
        set_currentItem(first);
    }
}

void VelaOrder::changeRoomName(const QString &origName, const QString &newName)
{
    if (!m_orderItemsModel || !m_roomItemsModel || !m_roomsModel)
        return;
    if (newName.trimmed().isEmpty()) {
        qWarning() << "changeRoomName: an empty room name is refused for" << origName;
        return;
    }
    const int row = roomRow(origName);
    if (row < 0 || origName == newName)
        return;

    // A rename onto a room that already exists joins the two rooms: the room
    // list keeps one entry and the items carry on under the existing name.
    const bool merge = roomRow(newName) >= 0;
    if (merge)
        m_roomsModel->remove(row);
    else
        m_roomsModel->replace(row, newName);

    for (int i = 0; i < m_orderItemsModel->count(); ++i) {
        VelaOrderItem *item = m_orderItemsModel->at(i);
        if (item->room() == origName)
            item->set_room(newName);
    }

    // Read before the current room moves to the new name. Renaming the room on show without a
    // merge leaves its list holding the same items, so no refill is needed.
    const bool wasCurrent = m_currentRoom == origName;
    set_currentRoom(newName);
    if (merge || !wasCurrent) {
        // The room's list now holds other items than the ones shown.
        fillRoomItems(newName);
        // The selection survives if its item is in the refilled list, for example when an item of
        // the room merged away was being edited; otherwise the first item takes over.
        if (!_currentOrderItem || !m_roomItemsModel->contains(_currentOrderItem.data())) {
            VelaOrderItem *first = m_roomItemsModel->count() > 0 ? m_roomItemsModel->at(0) : nullptr;
            _currentOrderItem = first;
            set_currentItem(first);
        }
    }
    setItemRoomIndexes();
    set_changed(true);
}

// blindIndex is a row of the room's list, not of the whole order. Afterwards no item is current,
// even if the room still has some.
void VelaOrder::removeBlind(const QString &room, int blindIndex)
{
    if (!m_orderItemsModel || !m_roomItemsModel || blindIndex < 0 || blindIndex >= m_roomItemsModel->count()) {
        qCritical() << " removeBlind" << room << blindIndex << "does not exist";
        return;
    }
    VelaOrderItem *item = m_roomItemsModel->at(blindIndex);
    // The selection lets go of the item before it is taken out and deleted.
    _currentOrderItem = nullptr;
    set_currentItem(nullptr);

    item->clearFrom(3);
    m_orderItemsModel->remove(item);
    m_roomItemsModel->remove(blindIndex);
    // Nothing refers to the item any more; the models never owned it.
    item->deleteLater();

    if (m_roomItemsModel->count() == 0) {
        const int row = roomRow(room);
        if (row >= 0)
            m_roomsModel->remove(row);
        // With no current room, a later setRoomItemsModel for the same name refills the list
        // instead of returning early.
        m_currentRoom.clear();
    }
    setItemRoomIndexes();
    set_changed(true);
    // Saved last, once the lists, numbers and changed flag reflect the removal.
    saveOrder(0);
}

// Copies one item onto those in the shown room that are marked with copyTo, pricing each in turn
// as the current item, then selects the source again.
void VelaOrder::copyToRoom(const QString &room, int blindIndex)
{
    if (!m_roomItemsModel || blindIndex < 0 || blindIndex >= m_roomItemsModel->count())
        return;
    VelaOrderItem *source = m_roomItemsModel->at(blindIndex);
    if (source->room() != room)
        return;

    for (int i = 0; i < m_roomItemsModel->count(); ++i) {
        VelaOrderItem *target = m_roomItemsModel->at(i);
        if (i == blindIndex || !target->copyTo())
            continue;
        target->copyFrom(*source);
        _currentOrderItem = target;
        processOrderItem(true);
    }
    _currentOrderItem = source;
    set_currentItem(source);
}

// roomIndex counts within the shown room, but the targets come from the whole order. The source is
// therefore skipped by pointer, since its row differs between the two lists. A room mismatch is
// only logged here, whereas copyToRoom stops.
void VelaOrder::copyToAll(const QString &room, int roomIndex)
{
    if (!m_roomItemsModel || !m_orderItemsModel || roomIndex < 0 || roomIndex >= m_roomItemsModel->count())
        return;
    VelaOrderItem *source = m_roomItemsModel->at(roomIndex);
    if (source->room() != room)
        qDebug() << "copyToAll: room:" << room << " does not equal current=" << source->room();

    for (int i = 0; i < m_orderItemsModel->count(); ++i) {
        VelaOrderItem *target = m_orderItemsModel->at(i);
        if (target == source || !target->copyTo())
            continue;
        target->copyFrom(*source);
        _currentOrderItem = target;
        processOrderItem(true);
    }
    _currentOrderItem = source;
}

void VelaOrder::setItemRoomIndexes()
{
    if (!m_orderItemsModel)
        return;
    // A renumbering after a room change touches every row: the lists hear
    // of it once.
    const QQmlObjectListModel<VelaOrderItem>::BulkChange all(m_orderItemsModel);
    // The room's list holds the same items, so it needs its own scope, alive until the numbering
    // is done.
    const QQmlObjectListModel<VelaOrderItem>::BulkChange room(m_roomItemsModel);
    numberInRooms(m_orderItemsModel->toList());
    m_roomNumbersStale = false;
}

// Numbers start at 1 in each room and follow list order: items in Hall, Kitchen, Hall get 1, 1, 2.
// A room's first lookup creates a count of 0, which is raised before use.
void VelaOrder::numberInRooms(const QList<VelaOrderItem *> &items)
{
    QHash<QString, int> counts;
    for (VelaOrderItem *item : items)
        item->update_indexInRoom(++counts[item->room()]);
}

// Counts from 0, unlike the numbers given by numberInRooms.
int VelaOrder::indexInRoom()
{
    if (!m_roomItemsModel || m_roomItemsModel->count() == 0 || !_currentOrderItem)
        return -1;
    return m_roomItemsModel->indexOf(_currentOrderItem.data());
}

void VelaOrder::sortOrdersBy(const QByteArray &roleName)
{
    if (!m_orderItemsProxyModel)
        return;
    // The role is set first so that the sort below already uses it.
    m_orderItemsProxyModel->setSortRoleName(roleName);
    m_orderItemsProxyModel->invalidate();
    m_orderItemsProxyModel->sort(0, Qt::AscendingOrder);
}

void VelaOrder::filterOrdersBy(const QByteArray &roleName, const QString &filter)
{
    if (!m_orderItemsProxyModel)
        return;
    m_orderItemsProxyModel->setRoomFilter(filter);
    const QList<QByteArray> names = m_orderItemsProxyModel->roleNames().values();
    m_orderItemsProxyModel->setFilterKeyColumn(names.indexOf(roleName));
}
