/*
 * Plays the radio side of a Bluetooth LE conversation from a table of devices, without hardware.
 * The meter makes scanners and links, a link makes services, and each of them moves through the Qt
 * state sequence by zero-delay timers, so callers see a pending state before the result. A delayed
 * step first checks that its object is still in the state that started it, which lets a stop or
 * disconnect cancel work already queued. Scanners, links and services hold a plain pointer to the
 * meter, so it must outlive them. Tests inject events through the meter, which passes them to the
 * newest link.
 */
#include "simulatedmeter.h"

#include <QTimer>

namespace {

const QBluetoothUuid configDescriptorUuid(QBluetoothUuid::ClientCharacteristicConfiguration);

class SimulatedScanner : public BluetoothScanner
{
public:
    explicit SimulatedScanner(SimulatedMeter *meter) : m_meter(meter) {}

    // The time-out is ignored because a scan ends as soon as the last device is reported.
    void setLowEnergyTimeout(int) override {}
    void startLowEnergy() override
    {
        // The error is emitted inside this call, so handlers must be connected before the scan
        // starts; no finished() follows it.
        m_error = m_meter->scanError();
        if (m_error != QBluetoothDeviceDiscoveryAgent::NoError) {
            emit errorOccurred(m_error);
            return;
        }
        m_active = true;
        // The scan works on a copy, so a device added after this call is first reported by the
        // next scan.
        const QList<SimulatedMeter::Device> devices = m_meter->devices();
        QTimer::singleShot(0, this, [this, devices] {
            for (const SimulatedMeter::Device &d : devices) {
                // Checked before each device because a handler of deviceDiscovered may call
                // stop(), which ends the reports and also suppresses finished().
                if (!m_active)
                    return;
                emit deviceDiscovered(d.info);
            }
            // The scan's time-out, without the wait.
            if (m_active) {
                // Cleared before the signal, so a handler of finished() sees an idle scanner.
                m_active = false;
                emit finished();
            }
        });
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    QString errorString() const override
    {
        return m_error == QBluetoothDeviceDiscoveryAgent::NoError ? QString() : QStringLiteral("simulated scan error");
    }

private:
    SimulatedMeter *m_meter;
    bool m_active = false;
    QBluetoothDeviceDiscoveryAgent::Error m_error = QBluetoothDeviceDiscoveryAgent::NoError;
};

// One service of a link, working on its own copies of the device and service descriptions. It goes
// from DiscoveryRequired through DiscoveringServices to ServiceDiscovered, and the link moves it
// to InvalidService on disconnection, after which discoverDetails() does nothing.
class SimulatedService : public BluetoothGattService
{
public:
    SimulatedService(SimulatedMeter *meter, const SimulatedMeter::Device &device,
                     const SimulatedMeter::Service &service, QObject *parent)
        : BluetoothGattService(parent), m_meter(meter), m_device(device), m_service(service)
    {
    }

    QLowEnergyService::ServiceState state() const override { return m_state; }
    void discoverDetails() override
    {
        if (m_state != QLowEnergyService::DiscoveryRequired)
            return;
        setState(QLowEnergyService::DiscoveringServices);
        QTimer::singleShot(0, this, [this] {
            // The link may have dropped since the request; an invalidated service must not come
            // back as discovered.
            if (m_state == QLowEnergyService::DiscoveringServices)
                setState(QLowEnergyService::ServiceDiscovered);
        });
    }
    bool hasCharacteristic(const QBluetoothUuid &characteristic) const override
    {
        return find(characteristic) != nullptr;
    }
    bool hasDescriptor(const QBluetoothUuid &characteristic, const QBluetoothUuid &descriptor) const override
    {
        const SimulatedMeter::Characteristic *c = find(characteristic);
        // The configuration descriptor is the only one a simulated characteristic can have.
        return c && c->configDescriptor && descriptor == configDescriptorUuid;
    }
    bool writeDescriptor(const QBluetoothUuid &characteristic, const QBluetoothUuid &descriptor,
                         const QByteArray &value) override
    {
        // Also refuses when the details are not discovered yet, since find() then returns null;
        // nothing is recorded and no signal follows.
        if (!hasDescriptor(characteristic, descriptor))
            return false;
        // Recorded before the device answers, so refused writes appear in the log too.
        m_meter->recordWrite(characteristic, descriptor, value);
        QTimer::singleShot(0, this, [this, descriptor, value] {
            if (m_state != QLowEnergyService::ServiceDiscovered)
                return;
            // With a null confirmedValue, writing 01 00 confirms 01 00; with confirmedValue 00 00
            // the same write confirms 00 00. An empty but non-null value counts as set and is
            // reported as empty.
            if (m_device.refuseDescriptorWrites)
                emit errorOccurred(QLowEnergyService::DescriptorWriteError);
            else
                emit descriptorWritten(descriptor, m_device.confirmedValue.isNull() ? value : m_device.confirmedValue);
        });
        return true;
    }

    // Unlike find(), this ignores the state; the link's notify() checks that separately.
    bool holds(const QBluetoothUuid &characteristic) const
    {
        for (const SimulatedMeter::Characteristic &c : m_service.characteristics) {
            if (c.uuid == characteristic)
                return true;
        }
        return false;
    }
    void setState(QLowEnergyService::ServiceState s)
    {
        if (m_state == s)
            return;
        // Stored before the signal, so handlers that query the service already get the new state.
        m_state = s;
        emit stateChanged(s);
    }

private:
    // Characteristics are known only once the details were discovered.
    const SimulatedMeter::Characteristic *find(const QBluetoothUuid &uuid) const
    {
        if (m_state != QLowEnergyService::ServiceDiscovered)
            return nullptr;
        for (const SimulatedMeter::Characteristic &c : m_service.characteristics) {
            if (c.uuid == uuid)
                return &c;
        }
        return nullptr;
    }

    SimulatedMeter *m_meter;
    SimulatedMeter::Device m_device;
    SimulatedMeter::Service m_service;
    QLowEnergyService::ServiceState m_state = QLowEnergyService::DiscoveryRequired;
};

// One connection to a device, using a copy of its description taken when the link was made.
// Services are listed and created only in DiscoveredState, so the order is connectToDevice(),
// discoverServices(), then createService().
class SimulatedLink : public BluetoothLink
{
public:
    SimulatedLink(SimulatedMeter *meter, const SimulatedMeter::Device &device) : m_meter(meter), m_device(device) {}

    QLowEnergyController::ControllerState state() const override { return m_state; }
    void connectToDevice() override
    {
        if (m_state != QLowEnergyController::UnconnectedState)
            return;
        m_state = QLowEnergyController::ConnectingState;
        QTimer::singleShot(0, this, [this] {
            // A disconnect requested meanwhile has set ClosingState, and then this attempt ends
            // without a signal.
            if (m_state != QLowEnergyController::ConnectingState)
                return;
            if (!m_device.reachable) {
                // Reset before the error goes out, so a handler may call connectToDevice() again
                // straight away.
                m_state = QLowEnergyController::UnconnectedState;
                fail(QLowEnergyController::ConnectionError, QStringLiteral("simulated device out of reach"));
                return;
            }
            m_state = QLowEnergyController::ConnectedState;
            emit connected();
        });
    }
    void disconnectFromDevice() override
    {
        if (m_state == QLowEnergyController::UnconnectedState)
            return;
        // Makes a pending connection or discovery give up; drop() completes the disconnection from
        // the event loop.
        m_state = QLowEnergyController::ClosingState;
        drop();
    }
    void discoverServices() override
    {
        if (m_state != QLowEnergyController::ConnectedState)
            return;
        m_state = QLowEnergyController::DiscoveringState;
        QTimer::singleShot(0, this, [this] {
            if (m_state != QLowEnergyController::DiscoveringState)
                return;
            m_state = QLowEnergyController::DiscoveredState;
            emit discoveryFinished();
        });
    }
    QList<QBluetoothUuid> services() const override
    {
        QList<QBluetoothUuid> uuids;
        if (m_state == QLowEnergyController::DiscoveredState) {
            for (const SimulatedMeter::Service &s : m_device.services)
                uuids << s.uuid;
        }
        return uuids;
    }
    BluetoothGattService *createService(const QBluetoothUuid &service) override
    {
        if (m_state != QLowEnergyController::DiscoveredState)
            return nullptr;
        for (const SimulatedMeter::Service &s : m_device.services) {
            if (s.uuid == service) {
                // Each call makes a new service with its own state, even for a uuid already
                // created.
                auto *created = new SimulatedService(m_meter, m_device, s, this);
                m_services << created;
                return created;
            }
        }
        return nullptr;
    }
    QString errorString() const override { return m_errorString; }

    // Shared by a requested disconnection and a simulated loss. If two drops are queued, the
    // second finds the link unconnected, so disconnected() is emitted once.
    void drop()
    {
        QTimer::singleShot(0, this, [this] {
            if (m_state == QLowEnergyController::UnconnectedState)
                return;
            // The order matters to handlers: the link is already unconnected when services turn
            // invalid, and disconnected() comes last.
            m_state = QLowEnergyController::UnconnectedState;
            for (const QPointer<SimulatedService> &s : qAsConst(m_services)) {
                if (s)
                    s->setState(QLowEnergyService::InvalidService);
            }
            emit disconnected();
        });
    }
    // Reports at once and leaves the connection state alone; a test that wants the link to go down
    // as well calls dropLink().
    void fail(QLowEnergyController::Error error, const QString &text)
    {
        m_errorString = text;
        emit errorOccurred(error);
    }
    void notify(const QBluetoothUuid &characteristic, const QByteArray &value)
    {
        for (const QPointer<SimulatedService> &s : qAsConst(m_services)) {
            // Services that are deleted, undiscovered or without the characteristic are skipped.
            // No earlier descriptor write is required for a notification.
            if (s && s->state() == QLowEnergyService::ServiceDiscovered && s->holds(characteristic)) {
                SimulatedService *service = s;
                // The service is the timer's context, so deleting it before the event loop runs
                // cancels the delivery.
                QTimer::singleShot(0, service, [service, characteristic, value] {
                    emit service->characteristicChanged(characteristic, value);
                });
            }
        }
    }
    // Searches backwards for the newest service still alive: of three created with the third
    // deleted, it returns the second.
    SimulatedService *lastService() const
    {
        for (int i = m_services.size() - 1; i >= 0; --i) {
            if (m_services.at(i))
                return m_services.at(i);
        }
        return nullptr;
    }

private:
    SimulatedMeter *m_meter;
    SimulatedMeter::Device m_device;
    QLowEnergyController::ControllerState m_state = QLowEnergyController::UnconnectedState;
    QString m_errorString;
    // Weak pointers in creation order; a deleted service leaves a null entry, so every loop tests
    // for it.
    QList<QPointer<SimulatedService>> m_services;
};

} // namespace

QBluetoothDeviceInfo SimulatedMeter::deviceInfo(const QString &name, const QString &address, bool lowEnergy)
{
    QBluetoothDeviceInfo info(QBluetoothAddress(address), name, 0);
    // Set explicitly so that code telling LE devices from classic ones can be tested with both
    // kinds.
    info.setCoreConfigurations(lowEnergy ? QBluetoothDeviceInfo::LowEnergyCoreConfiguration
                                         : QBluetoothDeviceInfo::BaseRateCoreConfiguration);
    return info;
}

void SimulatedMeter::addDevice(const Device &device)
{
    m_devices << device;
}

void SimulatedMeter::setScanError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    m_scanError = error;
}

BluetoothScanner *SimulatedMeter::createScanner()
{
    return new SimulatedScanner(this);
}

BluetoothLink *SimulatedMeter::createLink(const QBluetoothDeviceInfo &device)
{
    Device d;
    d.info = device;
    d.reachable = false; // a device nobody put in the neighbourhood
    // The loop runs to the end, so with two devices at one address the one added last decides how
    // the link behaves.
    for (const Device &known : qAsConst(m_devices)) {
        if (known.info.address() == device.address())
            d = known;
    }
    auto *link = new SimulatedLink(this, d);
    // Later events go to this link only. The weak pointer becomes null when the link is deleted,
    // and the event calls then do nothing.
    m_lastLink = link;
    m_linkAddresses << device.address().toString();
    return link;
}

void SimulatedMeter::notify(const QBluetoothUuid &characteristic, const QByteArray &value)
{
    // The cast holds because createLink() alone sets m_lastLink, and to a SimulatedLink.
    if (auto *link = static_cast<SimulatedLink *>(m_lastLink.data()))
        link->notify(characteristic, value);
}

void SimulatedMeter::dropLink()
{
    if (auto *link = static_cast<SimulatedLink *>(m_lastLink.data()))
        link->drop();
}

void SimulatedMeter::failLink(QLowEnergyController::Error error, const QString &text)
{
    if (auto *link = static_cast<SimulatedLink *>(m_lastLink.data()))
        link->fail(error, text);
}

void SimulatedMeter::failService(QLowEnergyService::ServiceError error)
{
    auto *link = static_cast<SimulatedLink *>(m_lastLink.data());
    // Emitted at once on the newest living service, whose state stays as it is.
    if (SimulatedService *s = link ? link->lastService() : nullptr)
        emit s->errorOccurred(error);
}

void SimulatedMeter::recordWrite(const QBluetoothUuid &characteristic, const QBluetoothUuid &descriptor,
                                 const QByteArray &value)
{
    // The value is written as hex without separators: the bytes 01 00 end the entry as "0100".
    m_descriptorWrites << QStringLiteral("%1 %2 %3")
                              .arg(characteristic.toString(QUuid::WithoutBraces),
                                   descriptor.toString(QUuid::WithoutBraces), QString::fromLatin1(value.toHex()));
}
