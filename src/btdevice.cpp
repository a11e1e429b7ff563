#include "btdevice.h"

#include "settings.h"
#include "utils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlEngine>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// The meter's GATT service and its two characteristics. Distance readings
// come as indications of the first; the second gets its indications switched
// on too, but what it sends is only logged.
const QBluetoothUuid meterServiceUuid(QStringLiteral("{3ab10100-f831-4395-b29d-570977d5bf94}"));
const QBluetoothUuid distanceUuid(QStringLiteral("{3ab10101-f831-4395-b29d-570977d5bf94}"));
const QBluetoothUuid secondUuid(QStringLiteral("{3ab10102-f831-4395-b29d-570977d5bf94}"));
const QString distanceUuidText = QStringLiteral("3ab10101-f831-4395-b29d-570977d5bf94");
const QBluetoothUuid configDescriptorUuid(QBluetoothUuid::ClientCharacteristicConfiguration);

// Client Characteristic Configuration value: indications on.
QByteArray indicationsOn()
{
    return QByteArray::fromHex("0200");
}

// No hand-held meter reaches further; anything beyond, below zero or not a
// number is a garbled value, and a size field must never get it.
constexpr double maxMetres = 300.0;
constexpr quint64 maxMillimetres = 300000;

const int scanTimeoutMs = 5000;

} // namespace

BtDevice::BtDevice(BluetoothBackend *backend, QObject *parent)
    : QObject(parent), m_backend(backend ? backend : BluetoothBackend::system())
{
}

BtDevice::~BtDevice()
{
    // Nothing the stack still reports may reach a half-destroyed object.
    if (m_discoveryAgent)
        m_discoveryAgent->disconnect(this);
    if (m_service)
        m_service->disconnect(this);
    if (m_controller)
        m_controller->disconnect(this);
    disconnectFromDevice();
    m_service.clear();
    m_controller.reset();
    m_discoveryAgent.reset();
}

QVariant BtDevice::devicesList() const
{
    QList<QObject *> list;
    list.reserve(m_devices.size());
    for (DeviceInfo *d : m_devices)
        list << d;
    return QVariant::fromValue(list);
}

QString BtDevice::parseValue(const QByteArray &value)
{
    if (value.size() == 4) {
        const quint32 bits = qFromLittleEndian<quint32>(value.constData());
        float metres = 0;
        std::memcpy(&metres, &bits, sizeof metres);
        // In double: the float nearest 2.5005 lies just below it and must
        // give 2500, which float arithmetic would round up to 2501.
        const double m = metres;
        if (!std::isfinite(m) || m < 0 || m > maxMetres)
            return QString();
        return QString::number(static_cast<int>((m + 0.0005) * 1000));
    }
    if (value.isEmpty())
        return QString();
    for (const char c : value) {
        if (c < '0' || c > '9')
            return QString();
    }
    bool ok = false;
    const quint64 mm = value.toULongLong(&ok);
    if (!ok || mm > maxMillimetres)
        return QString();
    return QString::fromLatin1(value);
}

QStringList BtDevice::nameFilter()
{
    return Settings::listValue(QStringLiteral("btdevices_sl"),
                               {QStringLiteral("DISTO"), QStringLiteral("WDM"), QStringLiteral("STABILA"),
                                QStringLiteral("DEWALT"), QStringLiteral("STANLEY")});
}

void BtDevice::setMessage(const QString &message)
{
    update_message(message);
}

void BtDevice::init()
{
    if (m_discoveryAgent) {
        // Released later: the request may come from one of its own signals.
        m_discoveryAgent->disconnect(this);
        m_discoveryAgent.release()->deleteLater();
    }
    m_discoveryAgent.reset(m_backend->createScanner());
    m_discoveryAgent->setLowEnergyTimeout(scanTimeoutMs);
    m_nameFilter = nameFilter();
    connect(m_discoveryAgent.get(), &BluetoothScanner::deviceDiscovered, this, &BtDevice::addDevice);
    connect(m_discoveryAgent.get(), &BluetoothScanner::errorOccurred, this, &BtDevice::scanError);
    connect(m_discoveryAgent.get(), &BluetoothScanner::finished, this, &BtDevice::scanFinished);
}

void BtDevice::startDeviceDiscovery()
{
    if (m_controller && m_service)
        qDebug() << "startDeviceDiscovery" << m_controller->state() << m_service->state();
    // With a meter connected and set up a scan would only find it again: its
    // indications are switched on once more instead. Without both
    // descriptors there is nothing to switch on, so that case scans.
    if (m_controller && m_service && m_indicationsFound
        && m_controller->state() == QLowEnergyController::DiscoveredState
        && m_service->state() == QLowEnergyService::ServiceDiscovered) {
        setMessage(QStringLiteral("Checking device..."));
        writeIndications();
        return;
    }
    init();
    setMessage(QStringLiteral("Scanning for devices ..."));
    m_discoveryAgent->startLowEnergy();
    if (m_discoveryAgent && m_discoveryAgent->isActive())
        update_state(1);
}

void BtDevice::addDevice(const QBluetoothDeviceInfo &device)
{
    if (!(device.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QString name = device.name();
    if (name.isEmpty())
        return;
    // "DISTO D2" and "disto X3" are meters; "Leica DISTO" is not how a
    // supported meter names itself.
    const QString firstWord = name.section(QLatin1Char(' '), 0, 0).toUpper();
    if (!m_nameFilter.contains(firstWord))
        return;
    const QString address = device.address().toString();
    for (const DeviceInfo *d : qAsConst(m_devices)) {
        if (d->deviceAddress() == address)
            return;
    }

    auto *info = new DeviceInfo(device);
    // The QML list reads these; the link alone decides when they go.
    QQmlEngine::setObjectOwnership(info, QQmlEngine::CppOwnership);
    m_devices.append(info);
    qDebug() << "Device added" << name << address;
    setMessage(QStringLiteral("Device added: ") + name);
    m_discoveryAgent->stop();
    emit devicesUpdated();
    update_state(2);
    // The first supported meter found is the one used.
    connectToDevice(address);
}

void BtDevice::scanFinished()
{
    emit devicesUpdated();
    update_state(2);
    setMessage(m_devices.isEmpty() ? QStringLiteral("No Bluetooth devices found.")
                                   : QStringLiteral("All Bluetooth devices found"));
}

void BtDevice::scanError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    qCritical() << "discoveryAgent error:" << error
                << (m_discoveryAgent ? m_discoveryAgent->errorString() : QString());
    switch (error) {
    case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
        setMessage(QStringLiteral("The Bluetooth adaptor is powered off, power it on before doing discovery."));
        break;
    case QBluetoothDeviceDiscoveryAgent::InputOutputError:
        setMessage(QStringLiteral("Error writing or reading from the device"));
        break;
    case QBluetoothDeviceDiscoveryAgent::UnsupportedPlatformError:
    case QBluetoothDeviceDiscoveryAgent::UnsupportedDiscoveryMethod:
        setMessage(QStringLiteral("Bluetooth laser measures are not supported\non this operating system version or platform"));
        break;
    default:
        setMessage(QStringLiteral("An unknown error has occurred: ") + QString::number(static_cast<int>(error))
                   + QStringLiteral("\nplease try enabling location"));
        break;
    }
    update_state(0);
    emit devicesUpdated();
}

void BtDevice::connectToDevice(const QString &uuid)
{
    for (const DeviceInfo *d : qAsConst(m_devices)) {
        if (d->deviceAddress() == uuid)
            m_currentDevice.setDevice(d->getDevice());
    }
    if (!m_currentDevice.getDevice().isValid()) {
        qDebug() << "Not a valid device";
        return;
    }
    setMessage(QStringLiteral("Connecting to device..."));

    // A controller belongs to one remote device: another meter gets its own,
    // so that it is not asked to connect to the meter used before.
    const QString address = m_currentDevice.deviceAddress();
    if (m_controller && m_controllerAddress != address)
        releaseController();
    if (!m_controller) {
        m_controller.reset(m_backend->createLink(m_currentDevice.getDevice()));
        m_controllerAddress = address;
        connect(m_controller.get(), &BluetoothLink::connected, this, [this] {
            setMessage(QStringLiteral("Connected!"));
            m_controller->discoverServices();
        });
        connect(m_controller.get(), &BluetoothLink::disconnected, this, [this] {
            setMessage(QStringLiteral("Disconnected"));
            qDebug() << "Disconnect from device";
            update_state(2);
        });
        connect(m_controller.get(), &BluetoothLink::errorOccurred, this, &BtDevice::controllerError);
        connect(m_controller.get(), &BluetoothLink::discoveryFinished, this, &BtDevice::serviceDiscovered);
    }
    update_state(3);
    m_controller->connectToDevice();
}

void BtDevice::controllerError(QLowEnergyController::Error error)
{
    qDebug() << "Error: " << m_controller->errorString() << error;
    switch (error) {
    case QLowEnergyController::ConnectionError:
        setMessage(QStringLiteral("Error: Is your device on and Bluetooth turned on?"));
        break;
    case QLowEnergyController::UnknownError:
        setMessage(QStringLiteral("Error: finding your device. Do you have Bluetooth and Location permissions enabled for Vela?"));
        break;
    default:
        setMessage(m_controller->errorString());
        break;
    }
    update_state(2);
}

void BtDevice::serviceDiscovered()
{
    qDebug() << "Discovery finished";
    const QList<QBluetoothUuid> services = m_controller->services();
    for (const QBluetoothUuid &uuid : services)
        qDebug() << "Discovery" << uuid.toString();

    // A service object from an earlier connection is stale either way.
    if (m_service) {
        qCritical() << "Discovery: service != nullptr";
        releaseService();
    }
    if (services.contains(meterServiceUuid)) {
        m_service = m_controller->createService(meterServiceUuid);
        m_indicationsFound = false;
    }
    if (!m_service) {
        setMessage(QStringLiteral("Failed to find services"));
        disconnectFromDevice();
        update_state(2);
        return;
    }
    connect(m_service.data(), &BluetoothGattService::errorOccurred, this, &BtDevice::serviceError);
    connect(m_service.data(), &BluetoothGattService::stateChanged, this, &BtDevice::serviceStateChanged);
    m_service->discoverDetails();
}

void BtDevice::serviceStateChanged(QLowEnergyService::ServiceState state)
{
    qDebug() << "QLowEnergyService::stateChanged newState=" << state;
    if (state != QLowEnergyService::ServiceDiscovered || !m_service)
        return;
    if (!m_service->hasCharacteristic(distanceUuid) || !m_service->hasCharacteristic(secondUuid)) {
        qCritical() << "failed to get service characteristics";
        setMessage(QStringLiteral("Device error!"));
        update_state(2);
        return;
    }
    if (!m_service->hasDescriptor(distanceUuid, configDescriptorUuid)
        || !m_service->hasDescriptor(secondUuid, configDescriptorUuid)) {
        qCritical() << "failed to detect service service notification";
        setMessage(QStringLiteral("Device error!"));
        update_state(2);
        return;
    }
    m_indicationsFound = true;
    connect(m_service.data(), &BluetoothGattService::descriptorWritten, this, &BtDevice::descriptorWritten);
    connect(m_service.data(), &BluetoothGattService::characteristicChanged, this, &BtDevice::characteristicChanged);
    writeIndications();
}

void BtDevice::writeIndications()
{
    m_service->writeDescriptor(distanceUuid, configDescriptorUuid, indicationsOn());
    m_service->writeDescriptor(secondUuid, configDescriptorUuid, indicationsOn());
}

void BtDevice::descriptorWritten(const QBluetoothUuid &, const QByteArray &value)
{
    if (value == indicationsOn())
        setMessage(QStringLiteral("Device Ready"));
    update_state(5);
}

void BtDevice::serviceError(QLowEnergyService::ServiceError error)
{
    setMessage(QStringLiteral("Device error! "));
    switch (error) {
    case QLowEnergyService::OperationError:
        qCritical() << "Operation error";
        break;
    case QLowEnergyService::CharacteristicWriteError:
        qCritical() << "Characteristic write error";
        break;
    case QLowEnergyService::DescriptorWriteError:
        qCritical() << "Descriptor write error";
        setMessage(QStringLiteral("Is your Distro on and Bluetooth is on?"));
        break;
    case QLowEnergyService::UnknownError:
        qCritical() << "Unknown error";
        break;
    case QLowEnergyService::CharacteristicReadError:
        qCritical() << "Characteristic read error";
        break;
    case QLowEnergyService::DescriptorReadError:
        qCritical() << "Descriptor read error";
        break;
    default:
        break;
    }
    if (m_controller)
        qDebug() << "Device error! " << m_controller->state();
    if (m_service)
        qDebug() << "service->state" << m_service->state();
    update_state(2);
}

void BtDevice::characteristicChanged(const QBluetoothUuid &characteristic, const QByteArray &value)
{
    const QString text = parseValue(value);
    qDebug() << "characteristic changed: " << characteristic.toString() << " new value: " << text
             << value.toHex(' ');
    if (!characteristic.toString().contains(distanceUuidText))
        return;
    if (text.isEmpty()) {
        qInfo() << "distance reading refused:" << value.toHex(' ');
        return;
    }
    setMessage(QStringLiteral("distance=") + text);
    update_state(5);
    m_measures.append(text);
    emit measuresChanged(m_measures);
}

void BtDevice::disconnectFromDevice()
{
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState) {
        qDebug() << "controller->state()=" << m_controller->state();
        // Readings still on their way from the meter belong to a link that
        // is going: they must not become measures or show it ready again.
        releaseService();
        update_state(6);
        m_controller->disconnectFromDevice();
    }
    discardDevices();
    emit devicesUpdated();
}

void BtDevice::clearMeasures()
{
    m_measures.clear();
    emit measuresChanged(m_measures);
}

void BtDevice::releaseService()
{
    if (!m_service)
        return;
    m_service->disconnect(this);
    m_service->deleteLater();
    m_service.clear();
    m_indicationsFound = false;
}

void BtDevice::releaseController()
{
    releaseService();
    BluetoothLink *old = m_controller.release();
    old->disconnect(this);
    if (old->state() != QLowEnergyController::UnconnectedState)
        old->disconnectFromDevice();
    old->deleteLater();
    m_controllerAddress.clear();
}

void BtDevice::discardDevices()
{
    // A QML delegate may be showing (or be in the click handler of) one of
    // these right now, so they go when control is back in the event loop.
    // At exit the loop may not run again: the application object takes them
    // then, and goes after the QML engine.
    for (DeviceInfo *d : qAsConst(m_devices)) {
        if (QCoreApplication::instance())
            d->setParent(QCoreApplication::instance());
        d->deleteLater();
    }
    m_devices.clear();
}
