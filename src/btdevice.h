#pragma once

#include "bluetoothbackend.h"
#include "deviceinfo.h"
#include "qmlproperty.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The link to a Bluetooth LE laser distance meter: finds a supported meter,
// connects to the first one found, switches on its distance indications and
// keeps every reading as millimetres in `measures` for the capture page.
// Published to QML as `btdevice`.
//
// States: 0 idle or discovery failed, 1 scanning, 2 not connected,
// 3 connecting, 5 ready, 6 disconnecting.
class BtDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant devicesList READ devicesList NOTIFY devicesUpdated)
    VELA_READONLY_PROPERTY(int, state)
    // Kept for the screens that bind to it; the link itself never sets it.
    VELA_READONLY_PROPERTY(QString, value)
    VELA_READONLY_PROPERTY(QString, message)
    VELA_READONLY_PROPERTY(QStringList, measures)

public:
    // A null backend means the machine's own Bluetooth stack.
    explicit BtDevice(BluetoothBackend *backend = nullptr, QObject *parent = nullptr);
    ~BtDevice() override;

    // The devices found by scans, as QObject pointers for a QML list.
    QVariant devicesList() const;

    // A characteristic value as measure text: four bytes are a little-endian
    // float of metres, given as whole millimetres with halves rounded up;
    // another length is taken as a text of digits (millimetres). Empty when
    // it is no reading: not a finite number, below 0 or beyond 300 m, or
    // text other than digits.
    static QString parseValue(const QByteArray &value);

    // The accepted first words of device names, upper case: the setting
    // btdevices_sl when stored, else the makers' defaults.
    static QStringList nameFilter();

Q_SIGNALS:
    void devicesUpdated();
    // Part of the object's QML face; the link never emits it.
    void disconnected();

public Q_SLOTS:
    void startDeviceDiscovery();
    // `uuid` is the device's address text.
    void connectToDevice(const QString &uuid);
    void disconnectFromDevice();
    void clearMeasures();

private:
    void init();
    void setMessage(const QString &message);

    void addDevice(const QBluetoothDeviceInfo &device);
    void scanFinished();
    void scanError(QBluetoothDeviceDiscoveryAgent::Error error);

    void controllerError(QLowEnergyController::Error error);
    void serviceDiscovered();
    void serviceStateChanged(QLowEnergyService::ServiceState state);
    void descriptorWritten(const QBluetoothUuid &descriptor, const QByteArray &value);
    void serviceError(QLowEnergyService::ServiceError error);
    void characteristicChanged(const QBluetoothUuid &characteristic, const QByteArray &value);

    void writeIndications();
    void releaseController();
    void releaseService();
    void discardDevices();

    BluetoothBackend *m_backend;
    // The controller of the current meter and the address it was made for.
    std::unique_ptr<BluetoothLink> m_controller;
    QString m_controllerAddress;
    std::unique_ptr<BluetoothScanner> m_discoveryAgent;
    DeviceInfo m_currentDevice;
    // Owned by the controller.
    QPointer<BluetoothGattService> m_service;
    // Both characteristics and their configuration descriptors were found on
    // m_service.
    bool m_indicationsFound = false;
    QList<DeviceInfo *> m_devices;
    QStringList m_nameFilter;
};
