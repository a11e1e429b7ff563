/*
 * Presents a QBluetoothDeviceInfo as QObject properties: name and address are read from m_device
 * on demand, so they cannot go stale, and one signal announces a change of both.
 */
#pragma once

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QObject>
#include <QString>

// One Bluetooth device as the connection dialog lists it.
class DeviceInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceAddress READ deviceAddress NOTIFY deviceChanged)

public:
    DeviceInfo() = default;
    explicit DeviceInfo(const QBluetoothDeviceInfo &device);

    QBluetoothDeviceInfo getDevice() const { return m_device; }
    // Emits deviceChanged even when the new device equals the old one.
    void setDevice(const QBluetoothDeviceInfo &device);

    QString deviceName() const { return m_device.name(); }
    QString deviceAddress() const { return m_device.address().toString(); }

Q_SIGNALS:
    void deviceChanged();

private:
    QBluetoothDeviceInfo m_device;
};
