/*
 * Carries calls on the abstract Bluetooth classes to Qt Bluetooth and its signals back. The
 * backend makes a scanner or a link, and the link makes service objects for the services it has
 * discovered. Each wrapper is the QObject parent of the Qt object it drives, so deleting a wrapper
 * deletes that object, and deleting a link takes its services along. State and error texts are
 * read from Qt on each call, so no copy can go stale.
 */
#include "bluetoothbackend.h"

#include <QLowEnergyCharacteristic>
#include <QLowEnergyDescriptor>

// The system backend: thin wrappers that hand Qt Bluetooth's signals on
// unchanged.
namespace {

class QtScanner : public BluetoothScanner
{
public:
    QtScanner() : m_agent(new QBluetoothDeviceDiscoveryAgent(this))
    {
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                &BluetoothScanner::deviceDiscovered);
        // In this class error is both a getter and a signal; QOverload picks the signal by its
        // argument. The service and the link below need the same.
        connect(m_agent, QOverload<QBluetoothDeviceDiscoveryAgent::Error>::of(&QBluetoothDeviceDiscoveryAgent::error),
                this, &BluetoothScanner::errorOccurred);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &BluetoothScanner::finished);
    }

    void setLowEnergyTimeout(int ms) override { m_agent->setLowEnergyDiscoveryTimeout(ms); }
    void startLowEnergy() override { m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod); }
    // The agent answers a stop with canceled(), which is not connected here, so listeners get no
    // finished() for a scan they ended.
    void stop() override { m_agent->stop(); }
    bool isActive() const override { return m_agent->isActive(); }
    QString errorString() const override { return m_agent->errorString(); }

private:
    QBluetoothDeviceDiscoveryAgent *m_agent;
};

class QtGattService : public BluetoothGattService
{
public:
    QtGattService(QLowEnergyService *service, QObject *parent) : BluetoothGattService(parent), m_service(service)
    {
        // The controller creates the service without a parent; taking it over here ties its life
        // to this wrapper.
        m_service->setParent(this);
        connect(m_service, &QLowEnergyService::stateChanged, this, &BluetoothGattService::stateChanged);
        // Only the UUID is passed on, not the characteristic it belongs to. Descriptors of two
        // characteristics can share a UUID, so a listener that writes both must keep track of
        // which write is being confirmed.
        connect(m_service, &QLowEnergyService::descriptorWritten, this,
                [this](const QLowEnergyDescriptor &d, const QByteArray &value) { emit descriptorWritten(d.uuid(), value); });
        connect(m_service, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                    emit characteristicChanged(c.uuid(), value);
                });
        connect(m_service, QOverload<QLowEnergyService::ServiceError>::of(&QLowEnergyService::error), this,
                &BluetoothGattService::errorOccurred);
    }

    QLowEnergyService::ServiceState state() const override { return m_service->state(); }
    void discoverDetails() override { m_service->discoverDetails(); }
    bool hasCharacteristic(const QBluetoothUuid &characteristic) const override
    {
        // Qt returns an invalid object for an unknown UUID, so this is also false until the
        // details have been discovered.
        return m_service->characteristic(characteristic).isValid();
    }
    bool hasDescriptor(const QBluetoothUuid &characteristic, const QBluetoothUuid &descriptor) const override
    {
        // An invalid characteristic yields an invalid descriptor, so one test at the end covers
        // both lookups.
        return m_service->characteristic(characteristic).descriptor(descriptor).isValid();
    }
    bool writeDescriptor(const QBluetoothUuid &characteristic, const QBluetoothUuid &descriptor,
                         const QByteArray &value) override
    {
        const QLowEnergyDescriptor d = m_service->characteristic(characteristic).descriptor(descriptor);
        if (!d.isValid())
            return false;
        m_service->writeDescriptor(d, value);
        // True means only that the write was handed to Qt; whether the device took it is known
        // when a signal arrives.
        return true;
    }

private:
    QLowEnergyService *m_service;
};

// Acts in the central role: this machine opens the connection and the device offers the services.
class QtLink : public BluetoothLink
{
public:
    explicit QtLink(const QBluetoothDeviceInfo &device)
        : m_controller(QLowEnergyController::createCentral(device, this))
    {
        connect(m_controller, &QLowEnergyController::connected, this, &BluetoothLink::connected);
        connect(m_controller, &QLowEnergyController::disconnected, this, &BluetoothLink::disconnected);
        connect(m_controller, QOverload<QLowEnergyController::Error>::of(&QLowEnergyController::error), this,
                &BluetoothLink::errorOccurred);
        connect(m_controller, &QLowEnergyController::discoveryFinished, this, &BluetoothLink::discoveryFinished);
    }

    QLowEnergyController::ControllerState state() const override { return m_controller->state(); }
    void connectToDevice() override { m_controller->connectToDevice(); }
    void disconnectFromDevice() override { m_controller->disconnectFromDevice(); }
    void discoverServices() override { m_controller->discoverServices(); }
    QList<QBluetoothUuid> services() const override { return m_controller->services(); }
    BluetoothGattService *createService(const QBluetoothUuid &service) override
    {
        QLowEnergyService *s = m_controller->createServiceObject(service);
        // The null test must come before the wrapping, because the wrapper's constructor uses the
        // service at once.
        return s ? new QtGattService(s, this) : nullptr;
    }
    QString errorString() const override { return m_controller->errorString(); }

private:
    QLowEnergyController *m_controller;
};

// Scanner and link are made without a parent, so nothing but the caller deletes them.
class QtBluetoothBackend : public BluetoothBackend
{
public:
    BluetoothScanner *createScanner() override { return new QtScanner; }
    BluetoothLink *createLink(const QBluetoothDeviceInfo &device) override { return new QtLink(device); }
};

} // namespace

BluetoothBackend *BluetoothBackend::system()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static QtBluetoothBackend backend;
    return &backend;
}
