#pragma once

#include "simulatedmeter.h"

#include <QBluetoothUuid>
#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>

// The laser meter as the tests give it to the simulated radio. Its GATT
// identifiers are written out here, apart from the link's own copy, so
// that a slip in that copy shows.
namespace MeterDevice {

inline const QBluetoothUuid meterService(QStringLiteral("{3ab10100-f831-4395-b29d-570977d5bf94}"));
inline const QBluetoothUuid distanceCharacteristic(QStringLiteral("{3ab10101-f831-4395-b29d-570977d5bf94}"));
inline const QBluetoothUuid secondCharacteristic(QStringLiteral("{3ab10102-f831-4395-b29d-570977d5bf94}"));

// A reading as the meters send it: metres as a little-endian float.
inline QByteArray floatBytes(float f)
{
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    QByteArray bytes(4, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

// A meter as the supported makers build it: the device information service
// every LE device has, and the measuring service.
inline SimulatedMeter::Device meter(const QString &name, const QString &address)
{
    SimulatedMeter::Device d;
    d.info = SimulatedMeter::deviceInfo(name, address);
    d.services = {{QBluetoothUuid(QBluetoothUuid::DeviceInformation), {}},
                  {meterService, {{distanceCharacteristic, true}, {secondCharacteristic, true}}}};
    return d;
}

} // namespace MeterDevice
