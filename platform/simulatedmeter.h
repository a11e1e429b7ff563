#pragma once

#include "bluetoothbackend.h"

#include <QPointer>
#include <QStringList>

// A neighbourhood of simulated Bluetooth LE devices for tests, reached
// through the same backend calls as the machine's stack. Every answer a
// device gives (a scanned device, a connection, services, a confirmed write)
// arrives from the event loop after the call that asked for it, as a radio's
// answers do; a scan error is reported at once, as Qt Bluetooth reports a
// missing stack.
class SimulatedMeter : public BluetoothBackend
{
public:
    struct Characteristic
    {
        QBluetoothUuid uuid;
        bool configDescriptor = true; // has the Client Characteristic Configuration descriptor
    };
    struct Service
    {
        QBluetoothUuid uuid;
        QList<Characteristic> characteristics;
    };
    struct Device
    {
        QBluetoothDeviceInfo info;
        bool reachable = true; // false: connecting ends in ConnectionError
        QList<Service> services;
        // What the device reports as written to a descriptor; a null value
        // echoes what was written.
        QByteArray confirmedValue;
        bool refuseDescriptorWrites = false; // answer writes with DescriptorWriteError
    };

    // A device description as a scan reports it.
    static QBluetoothDeviceInfo deviceInfo(const QString &name, const QString &address, bool lowEnergy = true);

    // Devices that every scan reports, in this order.
    void addDevice(const Device &device);
    // Makes every scan fail at once with this error; NoError scans again.
    void setScanError(QBluetoothDeviceDiscoveryAgent::Error error);

    // Events of the device on the most recent link.
    void notify(const QBluetoothUuid &characteristic, const QByteArray &value);
    void dropLink();
    void failLink(QLowEnergyController::Error error, const QString &text);
    void failService(QLowEnergyService::ServiceError error);

    // The address of every link made, in order.
    QStringList linkAddresses() const { return m_linkAddresses; }
    // Every descriptor write sent to a device, in order, as
    // "<characteristic uuid> <descriptor uuid> <value in hex>".
    QStringList descriptorWrites() const { return m_descriptorWrites; }

    BluetoothScanner *createScanner() override;
    BluetoothLink *createLink(const QBluetoothDeviceInfo &device) override;

    // Used by the simulated objects.
    QList<Device> devices() const { return m_devices; }
    QBluetoothDeviceDiscoveryAgent::Error scanError() const { return m_scanError; }
    void recordWrite(const QBluetoothUuid &characteristic, const QBluetoothUuid &descriptor, const QByteArray &value);

private:
    QList<Device> m_devices;
    QBluetoothDeviceDiscoveryAgent::Error m_scanError = QBluetoothDeviceDiscoveryAgent::NoError;
    QPointer<BluetoothLink> m_lastLink;
    QStringList m_linkAddresses;
    QStringList m_descriptorWrites;
};
