/*
 * Holds one Bluetooth device record and signals when it is replaced.
 */
#include "deviceinfo.h"

DeviceInfo::DeviceInfo(const QBluetoothDeviceInfo &device) : m_device(device) {}

void DeviceInfo::setDevice(const QBluetoothDeviceInfo &device)
{
    m_device = device;
    emit deviceChanged();
}
