#pragma once

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QString>

// What the laser measure link needs of the machine's Bluetooth LE stack, in
// three parts: the scan for nearby devices, the link to one device, and one
// GATT service on that link. The system backend drives Qt Bluetooth; tests
// drive a simulated meter through the same calls and signals. The states,
// errors and device descriptions are Qt Bluetooth's own types, so the link's
// messages and log lines read the same whichever backend runs.

// A scan for nearby devices.
class BluetoothScanner : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // How long a Bluetooth LE scan runs before it reports finished().
    virtual void setLowEnergyTimeout(int ms) = 0;
    // Starts a scan for Bluetooth LE devices only. A failure may be reported
    // by errorOccurred() before this returns.
    virtual void startLowEnergy() = 0;
    // Ends a scan early; finished() is then not reported.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual QString errorString() const = 0;

Q_SIGNALS:
    void deviceDiscovered(const QBluetoothDeviceInfo &device);
    void errorOccurred(QBluetoothDeviceDiscoveryAgent::Error error);
    void finished();
};

// One GATT service of a connected device. Characteristics and descriptors
// are named by their UUIDs.
class BluetoothGattService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QLowEnergyService::ServiceState state() const = 0;
    // Asks for the characteristics and descriptors; stateChanged() reports
    // ServiceDiscovered when they are known.
    virtual void discoverDetails() = 0;
    virtual bool hasCharacteristic(const QBluetoothUuid &characteristic) const = 0;
    virtual bool hasDescriptor(const QBluetoothUuid &characteristic, const QBluetoothUuid &descriptor) const = 0;
    // Writes a descriptor of a characteristic. The device's confirmation
    // arrives as descriptorWritten(), a refusal as errorOccurred(). False,
    // and nothing sent, when the service has no such descriptor.
    virtual bool writeDescriptor(const QBluetoothUuid &characteristic, const QBluetoothUuid &descriptor,
                                 const QByteArray &value) = 0;

Q_SIGNALS:
    void stateChanged(QLowEnergyService::ServiceState state);
    void descriptorWritten(const QBluetoothUuid &descriptor, const QByteArray &value);
    void characteristicChanged(const QBluetoothUuid &characteristic, const QByteArray &value);
    void errorOccurred(QLowEnergyService::ServiceError error);
};

// The link to one device (the low-energy controller).
class BluetoothLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QLowEnergyController::ControllerState state() const = 0;
    virtual void connectToDevice() = 0;
    virtual void disconnectFromDevice() = 0;
    // Asks the connected device for its services; discoveryFinished()
    // reports when services() holds them.
    virtual void discoverServices() = 0;
    virtual QList<QBluetoothUuid> services() const = 0;
    // The object for one of services(), owned by this link; nullptr when the
    // device has no such service.
    virtual BluetoothGattService *createService(const QBluetoothUuid &service) = 0;
    virtual QString errorString() const = 0;

Q_SIGNALS:
    void connected();
    void disconnected();
    void errorOccurred(QLowEnergyController::Error error);
    void discoveryFinished();
};

// Makes the scanners and links. The caller owns what it is given.
class BluetoothBackend
{
public:
    virtual ~BluetoothBackend() = default;

    virtual BluetoothScanner *createScanner() = 0;
    virtual BluetoothLink *createLink(const QBluetoothDeviceInfo &device) = 0;

    // The machine's own stack through Qt Bluetooth.
    static BluetoothBackend *system();
};
