// Rooms and the operations that add, remove, rename and copy the items of the
// open order.

#include "velaorder.h"

#include "clock.h"
#include "ordersortfilterproxymodel.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QHash>

int VelaOrder::roomRow(const QString &room) const
{
    if (!roomsModel)
        return -1;
    const QVariantList rooms = roomsModel->list();
    for (int i = 0; i < rooms.size(); ++i) {
        if (rooms.at(i).toString() == room)
            return i;
    }
    return -1;
}

void VelaOrder::fillRoomItems(const QString &room)
{
    roomItemsModel->clear();
    QList<VelaOrderItem *> items;
    for (int i = 0; i < orderItemsModel->count(); ++i) {
        VelaOrderItem *item = orderItemsModel->at(i);
        if (item->room() == room)
            items.append(item);
    }
    roomItemsModel->append(items);
}

int VelaOrder::addBlind(const QString &room)
{
    if (!orderItemsModel || !roomItemsModel || !roomsModel) {
        qCritical() << "addBlind before the order's models exist";
        return 0;
    }
    if (roomRow(room) < 0)
        roomsModel->append(room);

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
        productSelected(0);
        item->set_bl_measureType(m_measureTypeCBModel.getTopElement());
        item->set_bl_controls(m_controlsCBModel.getTopElement());
        item->set_bl_fixType(m_fixtypeCBModel.getTopElement());
    }
    item->set_bl_inches(Settings::boolValue(QStringLiteral("inches_b"), false));

    item->set_room(room);
    setRoomItemsModel(room);

    orderItemsModel->append(item);
    roomItemsModel->append(item);
    if (orderItemsProxyModel)
        orderItemsProxyModel->sort(0, Qt::AscendingOrder);

    _currentOrderItem = item;
    processOrderItem(true);
    set_currentItem(item);
    return roomItemsModel->count();
}

void VelaOrder::setRoomItemsModel(const QString &room)
{
    if (!orderItemsModel || !roomItemsModel || room == m_currentRoom)
        return;
    m_currentRoom = room;
    fillRoomItems(room);
    if (roomItemsModel->count() > 0) {
        VelaOrderItem *first = roomItemsModel->at(0);
        _currentOrderItem = first;
        set_currentItem(first);
    }
}

void VelaOrder::changeRoomName(const QString &origName, const QString &newName)
{
    if (!orderItemsModel || !roomItemsModel || !roomsModel)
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
        roomsModel->remove(row);
    else
        roomsModel->replace(row, newName);

    for (int i = 0; i < orderItemsModel->count(); ++i) {
        VelaOrderItem *item = orderItemsModel->at(i);
        if (item->room() == origName)
            item->set_room(newName);
    }

    const bool wasCurrent = m_currentRoom == origName;
    set_currentRoom(newName);
    if (merge || !wasCurrent) {
        // The room's list now holds other items than the ones shown.
        fillRoomItems(newName);
        if (!_currentOrderItem || !roomItemsModel->contains(_currentOrderItem.data())) {
            VelaOrderItem *first = roomItemsModel->count() > 0 ? roomItemsModel->at(0) : nullptr;
            _currentOrderItem = first;
            set_currentItem(first);
        }
    }
    setItemRoomIndexes();
    set_changed(true);
}

void VelaOrder::removeBlind(const QString &room, int blindIndex)
{
    if (!orderItemsModel || !roomItemsModel || blindIndex < 0 || blindIndex >= roomItemsModel->count()) {
        qCritical() << " removeBlind" << room << blindIndex << "does not exist";
        return;
    }
    VelaOrderItem *item = roomItemsModel->at(blindIndex);
    _currentOrderItem = nullptr;
    set_currentItem(nullptr);

    item->clearFrom(3);
    orderItemsModel->remove(item);
    roomItemsModel->remove(blindIndex);
    // Nothing refers to the item any more; the models never owned it.
    item->deleteLater();

    if (roomItemsModel->count() == 0) {
        const int row = roomRow(room);
        if (row >= 0)
            roomsModel->remove(row);
        m_currentRoom.clear();
    }
    setItemRoomIndexes();
    set_changed(true);
    saveOrder(0);
}

void VelaOrder::copyToRoom(const QString &room, int blindIndex)
{
    if (!roomItemsModel || blindIndex < 0 || blindIndex >= roomItemsModel->count())
        return;
    VelaOrderItem *source = roomItemsModel->at(blindIndex);
    if (source->room() != room)
        return;

    for (int i = 0; i < roomItemsModel->count(); ++i) {
        VelaOrderItem *target = roomItemsModel->at(i);
        if (i == blindIndex || !target->copyTo())
            continue;
        target->copyFrom(*source);
        _currentOrderItem = target;
        processOrderItem(true);
    }
    _currentOrderItem = source;
    set_currentItem(source);
}

void VelaOrder::copyToAll(const QString &room, int roomIndex)
{
    if (!roomItemsModel || !orderItemsModel || roomIndex < 0 || roomIndex >= roomItemsModel->count())
        return;
    VelaOrderItem *source = roomItemsModel->at(roomIndex);
    if (source->room() != room)
        qDebug() << "copyToAll: room:" << room << " does not equal current=" << source->room();

    for (int i = 0; i < orderItemsModel->count(); ++i) {
        VelaOrderItem *target = orderItemsModel->at(i);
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
    if (!orderItemsModel)
        return;
    // A renumbering after a room change touches every row: the lists hear
    // of it once.
    const QQmlObjectListModel<VelaOrderItem>::BulkChange all(orderItemsModel);
    const QQmlObjectListModel<VelaOrderItem>::BulkChange room(roomItemsModel);
    QHash<QString, int> counts;
    for (VelaOrderItem *item : orderItemsModel->toList())
        item->update_indexInRoom(++counts[item->room()]);
}

int VelaOrder::indexInRoom()
{
    if (!roomItemsModel || roomItemsModel->count() == 0 || !_currentOrderItem)
        return -1;
    return roomItemsModel->indexOf(_currentOrderItem.data());
}

void VelaOrder::sortOrdersBy(const QByteArray &roleName)
{
    if (!orderItemsProxyModel)
        return;
    orderItemsProxyModel->setSortRoleName(roleName);
    orderItemsProxyModel->invalidate();
    orderItemsProxyModel->sort(0, Qt::AscendingOrder);
}

void VelaOrder::filterOrdersBy(const QByteArray &roleName, const QString &filter)
{
    if (!orderItemsProxyModel)
        return;
    orderItemsProxyModel->setRoomFilter(filter);
    const QList<QByteArray> names = orderItemsProxyModel->roleNames().values();
    orderItemsProxyModel->setFilterKeyColumn(names.indexOf(roleName));
}
