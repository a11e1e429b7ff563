// The laser measure link against a radio that says anything in any order:
// devices of any name turning up, scans ending or failing, links that
// connect, fail or drop in the middle of service discovery, services with
// the right or wrong parts, confirmations of any bytes, readings of any
// bytes, and the page pressing its buttons in between, down to the link
// object going away while the radio still has events on their way.
//
// Input: a first byte choosing the name-filter setting, then one step per
// few bytes. A step's first byte is its kind (low five bits), whether the
// event loop runs after it (bit 5 clear) or the event waits in the queue
// with the next ones (bit 5 set), and which of the live radio objects it
// comes from (bits 6-7: 0 the newest, 1 the one before, ...). The bytes
// after it are the step's arguments; a missing byte reads as 0.
//
// The radio behaves as Qt Bluetooth does: events come from the event loop,
// a link connects only while connecting and finds services only while
// discovering, a dropped link makes its services invalid, and the calls
// that Qt answers at once (a scan failing to start, a write on a service
// that is not ready, a link refusing to connect) can answer from inside the
// call.
//
// Always: a measure reaches the page only from a reading of the distance
// characteristic on the service of the current link, set up and not since
// dropped, failed or disconnected, and it is the reading's millimetres by
// the plain rule (four bytes a little-endian float of metres within reach,
// else digits within reach, else nothing); the device list holds each
// address once, and only names the filter takes; the state and message are
// ones the link has; `value` stays empty; once the link object is gone so
// are every scan, link, service and listed device it had.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "btdevice.h"
#include "bluetoothbackend.h"
#include "utils.h"

#include <QBluetoothAddress>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The meter's identifiers, written out apart from the link's own copy.
const QBluetoothUuid kMeterService(QStringLiteral("{3ab10100-f831-4395-b29d-570977d5bf94}"));
const QBluetoothUuid kDistance(QStringLiteral("{3ab10101-f831-4395-b29d-570977d5bf94}"));
const QBluetoothUuid kSecond(QStringLiteral("{3ab10102-f831-4395-b29d-570977d5bf94}"));
const QBluetoothUuid kConfig(quint16(0x2902));
// Near misses: one digit off the service and the distance characteristic.
const QBluetoothUuid kNearService(QStringLiteral("{3ab10100-f831-4395-b29d-570977d5bf95}"));
const QBluetoothUuid kNearDistance(QStringLiteral("{3ab10101-f831-4395-b29d-570977d5bf95}"));

const QBluetoothUuid kCharacteristics[] = {kDistance, kSecond, kNearDistance,
                                           QBluetoothUuid(QBluetoothUuid::BatteryLevel)};

const char *const kAddresses[] = {"00:11:22:33:44:55", "66:77:88:99:AA:BB", "01:02:03:04:05:06",
                                  "C0:FF:EE:00:00:01"};
static_assert(sizeof kAddresses / sizeof kAddresses[0] == 4, "addresses are picked by two bits");

// Names as meters and their neighbours advertise them; the script's bytes
// follow.
const char *const kNamePrefixes[] = {"",       "DISTO ", "disto", "Disto D2", "WDM ",  "Stabila ",
                                     "DEWALT", "STANLEY ", "Leica DISTO ", "ACME ", " DISTO", "\xc3\xa9 "};

const QStringList kDefaultFilter{QStringLiteral("DISTO"), QStringLiteral("WDM"), QStringLiteral("STABILA"),
                                 QStringLiteral("DEWALT"), QStringLiteral("STANLEY")};

// The error texts a link may give, one of them chosen per error.
const char *const kLinkErrorTexts[] = {"", "Remote device closed the connection",
                                       "Error occurred trying to read from/write to the network",
                                       "Error: <b>"};

const QLowEnergyController::Error kLinkErrors[] = {
    QLowEnergyController::UnknownError,          QLowEnergyController::UnknownRemoteDeviceError,
    QLowEnergyController::NetworkError,          QLowEnergyController::InvalidBluetoothAdapterError,
    QLowEnergyController::ConnectionError,       QLowEnergyController::AdvertisingError,
    QLowEnergyController::RemoteHostClosedError, QLowEnergyController::AuthorizationError};

const QLowEnergyService::ServiceError kServiceErrors[] = {
    QLowEnergyService::OperationError,      QLowEnergyService::CharacteristicWriteError,
    QLowEnergyService::DescriptorWriteError, QLowEnergyService::UnknownError,
    QLowEnergyService::CharacteristicReadError, QLowEnergyService::DescriptorReadError};

const QBluetoothDeviceDiscoveryAgent::Error kScanErrors[] = {
    QBluetoothDeviceDiscoveryAgent::InputOutputError,
    QBluetoothDeviceDiscoveryAgent::PoweredOffError,
    QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError,
    QBluetoothDeviceDiscoveryAgent::UnsupportedPlatformError,
    QBluetoothDeviceDiscoveryAgent::UnsupportedDiscoveryMethod,
    QBluetoothDeviceDiscoveryAgent::UnknownError};

template <typename T, int N>
constexpr int countOf(const T (&)[N])
{
    return N;
}

// The script's bytes, read one at a time; past the end every byte is 0.
class Script
{
public:
    Script(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_pos >= m_size; }
    quint8 byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    QByteArray bytes(int n)
    {
        QByteArray out;
        while (n-- > 0 && !atEnd())
            out.append(char(byte()));
        return out;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// What the radio answers from inside the next call of its kind.
struct Reentry
{
    int scanError = -1;         // index into kScanErrors: startLowEnergy fails at once
    int connectError = -1;      // index into kLinkErrors: connectToDevice fails at once
    bool connectAtOnce = false; // connectToDevice reports connected at once
    bool dropAtOnce = false;    // disconnectFromDevice reports disconnected at once
    bool discoverAtOnce = false; // discoverServices reports its services at once
    bool detailsAtOnce = false; // discoverDetails reports the details at once
};

int s_liveScanners = 0;
int s_liveLinks = 0;
int s_liveServices = 0;

class Radio;
Radio *s_radio = nullptr;

// Which parts a meter's service has; bits: distance, second, distance
// descriptor, second descriptor.
constexpr quint8 kAllParts = 0xf;

class ScriptedService : public BluetoothGattService
{
public:
    ScriptedService(const QBluetoothUuid &uuid, quint8 parts, QObject *parent)
        : BluetoothGattService(parent), m_uuid(uuid), m_parts(parts)
    {
        ++s_liveServices;
    }
    ~ScriptedService() override { --s_liveServices; }

    QLowEnergyService::ServiceState state() const override { return m_state; }
    void discoverDetails() override;
    bool hasCharacteristic(const QBluetoothUuid &c) const override
    {
        if (m_state != QLowEnergyService::ServiceDiscovered)
            return false;
        return (c == kDistance && (m_parts & 1)) || (c == kSecond && (m_parts & 2));
    }
    bool hasDescriptor(const QBluetoothUuid &c, const QBluetoothUuid &d) const override
    {
        if (!hasCharacteristic(c) || d != kConfig)
            return false;
        return (c == kDistance && (m_parts & 4)) || (c == kSecond && (m_parts & 8));
    }
    bool writeDescriptor(const QBluetoothUuid &c, const QBluetoothUuid &d, const QByteArray &value) override;

    bool fullParts() const { return m_parts == kAllParts; }
    QBluetoothUuid uuid() const { return m_uuid; }
    // Qt reports a state only when it changes, and an invalid service stays so.
    void setState(QLowEnergyService::ServiceState s)
    {
        if (m_state == s || m_state == QLowEnergyService::InvalidService)
            return;
        m_state = s;
        emit stateChanged(s);
    }

    void emitError(QLowEnergyService::ServiceError e) { emit errorOccurred(e); }
    void emitWritten(const QBluetoothUuid &d, const QByteArray &v) { emit descriptorWritten(d, v); }
    void emitChanged(const QBluetoothUuid &c, const QByteArray &v) { emit characteristicChanged(c, v); }

private:
    QBluetoothUuid m_uuid;
    quint8 m_parts;
    QLowEnergyService::ServiceState m_state = QLowEnergyService::DiscoveryRequired;
};

class ScriptedLink : public BluetoothLink
{
public:
    explicit ScriptedLink(const QBluetoothDeviceInfo &device) : m_address(device.address().toString())
    {
        ++s_liveLinks;
    }
    ~ScriptedLink() override { --s_liveLinks; }

    QLowEnergyController::ControllerState state() const override { return m_state; }
    void connectToDevice() override;
    void disconnectFromDevice() override;
    void discoverServices() override;
    QList<QBluetoothUuid> services() const override { return m_services; }
    BluetoothGattService *createService(const QBluetoothUuid &service) override;
    QString errorString() const override { return m_errorString; }

    QString address() const { return m_address; }
    QList<QPointer<ScriptedService>> serviceObjects() const { return m_serviceObjects; }

    // The radio's side.
    void reportConnected()
    {
        if (m_state != QLowEnergyController::ConnectingState)
            return;
        m_state = QLowEnergyController::ConnectedState;
        emit connected();
    }
    void reportServices(const QList<QBluetoothUuid> &services, quint8 parts)
    {
        if (m_state != QLowEnergyController::DiscoveringState)
            return;
        m_services = services;
        m_parts = parts;
        m_state = QLowEnergyController::DiscoveredState;
        // Whatever service the page had, it takes the one found now.
        if (isCurrent())
            killCurrentService();
        emit discoveryFinished();
    }
    void reportDropped();
    void reportError(QLowEnergyController::Error e, const QString &text, bool drops)
    {
        m_errorString = text;
        // An error that ends the link ends its readings; one that leaves it
        // up (Qt reports some of those) leaves them coming.
        if (drops) {
            goUnconnected();
            if (isCurrent())
                killCurrentService();
        }
        emit errorOccurred(e);
    }
    bool isCurrent() const;

private:
    static void killCurrentService();
    void goUnconnected()
    {
        m_state = QLowEnergyController::UnconnectedState;
        for (const QPointer<ScriptedService> &s : qAsConst(m_serviceObjects)) {
            if (s)
                s->setState(QLowEnergyService::InvalidService);
        }
    }

    QString m_address;
    QLowEnergyController::ControllerState m_state = QLowEnergyController::UnconnectedState;
    QList<QBluetoothUuid> m_services;
    quint8 m_parts = kAllParts;
    QString m_errorString;
    QList<QPointer<ScriptedService>> m_serviceObjects;
};

class ScriptedScanner : public BluetoothScanner
{
public:
    ScriptedScanner() { ++s_liveScanners; }
    ~ScriptedScanner() override { --s_liveScanners; }

    void setLowEnergyTimeout(int) override {}
    void startLowEnergy() override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    QString errorString() const override { return QStringLiteral("scripted scan error"); }

    void reportDevice(const QBluetoothDeviceInfo &d)
    {
        if (m_active)
            emit deviceDiscovered(d);
    }
    void reportFinished()
    {
        if (!m_active)
            return;
        m_active = false;
        emit finished();
    }
    void reportError(QBluetoothDeviceDiscoveryAgent::Error e)
    {
        m_active = false;
        emit errorOccurred(e);
    }

private:
    bool m_active = false;
};

// The radio: makes the scanners and links the link asks for, keeps track of
// them, and holds what the model of the page expects.
class Radio : public BluetoothBackend
{
public:
    BluetoothScanner *createScanner() override
    {
        auto *s = new ScriptedScanner;
        scanners.append(s);
        return s;
    }
    BluetoothLink *createLink(const QBluetoothDeviceInfo &device) override
    {
        if (bt) {
            for (QObject *o : bt->devicesList().value<QList<QObject *>>())
                everListed.insert(o->property("deviceAddress").toString());
        }
        const QString address = device.address().toString();
        FUZZ_CHECK(everListed.contains(address), QStringLiteral("a link made to an address never listed: ") + address);
        auto *l = new ScriptedLink(device);
        links.append(l);
        // A new link leaves the readings of any earlier one behind.
        liveService.clear();
        armed = false;
        return l;
    }

    BtDevice *bt = nullptr;
    QList<QPointer<ScriptedScanner>> scanners;
    QList<QPointer<ScriptedLink>> links;
    Reentry reentry;

    // The model: the service whose readings the page may take, and whether
    // it was found with every part and reported ready.
    QPointer<ScriptedService> liveService;
    bool armed = false;
    QSet<QString> everListed;
    QSet<QString> namesDelivered;
    QSet<QString> linkErrorTexts;
    QStringList expectedMeasures;
    QStringList distanceTexts;

    void killLive()
    {
        liveService.clear();
        armed = false;
    }
};

void ScriptedScanner::startLowEnergy()
{
    Reentry &r = s_radio->reentry;
    if (r.scanError >= 0) {
        const auto e = kScanErrors[r.scanError];
        r.scanError = -1;
        reportError(e);
        return;
    }
    m_active = true;
}

void ScriptedLink::connectToDevice()
{
    Reentry &r = s_radio->reentry;
    if (r.connectError >= 0) {
        const auto e = kLinkErrors[r.connectError];
        r.connectError = -1;
        reportError(e, QString::fromLatin1(kLinkErrorTexts[0]), true);
        return;
    }
    if (m_state != QLowEnergyController::UnconnectedState)
        return;
    m_state = QLowEnergyController::ConnectingState;
    if (r.connectAtOnce) {
        r.connectAtOnce = false;
        reportConnected();
    }
}

void ScriptedLink::disconnectFromDevice()
{
    if (m_state == QLowEnergyController::UnconnectedState)
        return;
    m_state = QLowEnergyController::ClosingState;
    Reentry &r = s_radio->reentry;
    if (r.dropAtOnce) {
        r.dropAtOnce = false;
        reportDropped();
        return;
    }
    QTimer::singleShot(0, this, [this] { reportDropped(); });
}

void ScriptedLink::discoverServices()
{
    if (m_state != QLowEnergyController::ConnectedState)
        return;
    m_state = QLowEnergyController::DiscoveringState;
    Reentry &r = s_radio->reentry;
    if (r.discoverAtOnce) {
        r.discoverAtOnce = false;
        reportServices({QBluetoothUuid(QBluetoothUuid::DeviceInformation), kMeterService}, kAllParts);
    }
}

BluetoothGattService *ScriptedLink::createService(const QBluetoothUuid &service)
{
    if (!m_services.contains(service))
        return nullptr;
    auto *s = new ScriptedService(service, m_parts, this);
    m_serviceObjects.append(s);
    if (!s_radio->links.isEmpty() && s_radio->links.last() == this && service == kMeterService
        && m_state == QLowEnergyController::DiscoveredState) {
        s_radio->liveService = s;
        s_radio->armed = false;
    }
    return s;
}

bool ScriptedLink::isCurrent() const
{
    return !s_radio->links.isEmpty() && s_radio->links.last() == this;
}

void ScriptedLink::killCurrentService()
{
    s_radio->killLive();
}

void ScriptedLink::reportDropped()
{
    if (m_state == QLowEnergyController::UnconnectedState)
        return;
    goUnconnected();
    if (isCurrent())
        killCurrentService();
    emit disconnected();
}

void ScriptedService::discoverDetails()
{
    if (m_state != QLowEnergyService::DiscoveryRequired)
        return;
    // Qt reports the discovery starting from inside the call.
    setState(QLowEnergyService::DiscoveringServices);
    Reentry &r = s_radio->reentry;
    if (r.detailsAtOnce) {
        r.detailsAtOnce = false;
        if (s_radio->liveService == this && fullParts())
            s_radio->armed = true;
        setState(QLowEnergyService::ServiceDiscovered);
    }
}

bool ScriptedService::writeDescriptor(const QBluetoothUuid &c, const QBluetoothUuid &d, const QByteArray &value)
{
    if (!hasDescriptor(c, d))
        return false;
    // Qt refuses a write on a service that is not ready from inside the call.
    if (m_state != QLowEnergyService::ServiceDiscovered) {
        emit errorOccurred(QLowEnergyService::OperationError);
        return true;
    }
    FUZZ_CHECK(value == QByteArray::fromHex("0200"), QStringLiteral("descriptor written with ") + value.toHex());
    return true;
}

// The plain rule for a reading: four bytes are a little-endian float of
// metres, kept when finite and within 0..300 m and given as whole
// millimetres with halves up; another length is digits of millimetres up to
// 300000; anything else is no reading.
QString plainReading(const QByteArray &v)
{
    if (v.size() == 4) {
        quint32 bits = quint32(quint8(v[0])) | quint32(quint8(v[1])) << 8 | quint32(quint8(v[2])) << 16
                       | quint32(quint8(v[3])) << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        const double m = f;
        if (!(m >= 0 && m <= 300))
            return QString();
        return QString::number(qint64(std::floor((m + 0.0005) * 1000)));
    }
    if (v.isEmpty() || v.size() > 6)
        return QString();
    qint64 mm = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return QString();
        mm = mm * 10 + (c - '0');
    }
    return mm <= 300000 ? QString::fromLatin1(v) : QString();
}

QStringList filterFor(quint8 choice)
{
    switch (choice % 5) {
    case 1:
        return {QStringLiteral("ACME")};
    case 2:
        return {QStringLiteral("DISTO"), QStringLiteral("acme")};
    case 3:
        return {};
    default:
        return kDefaultFilter;
    }
}

const QSet<QString> kFixedMessages{
    QString(),
    QStringLiteral("Scanning for devices ..."),
    QStringLiteral("Checking device..."),
    QStringLiteral("No Bluetooth devices found."),
    QStringLiteral("All Bluetooth devices found"),
    QStringLiteral("Connecting to device..."),
    QStringLiteral("Connected!"),
    QStringLiteral("Disconnected"),
    QStringLiteral("Device Ready"),
    QStringLiteral("Failed to find services"),
    QStringLiteral("Device error!"),
    QStringLiteral("Device error! "),
    QStringLiteral("Is your Distro on and Bluetooth is on?"),
    QStringLiteral("Error: Is your device on and Bluetooth turned on?"),
    QStringLiteral("Error: finding your device. Do you have Bluetooth and Location permissions enabled for Vela?"),
    QStringLiteral("The Bluetooth adaptor is powered off, power it on before doing discovery."),
    QStringLiteral("Error writing or reading from the device"),
    QStringLiteral("Bluetooth laser measures are not supported\non this operating system version or platform"),
    QStringLiteral("An unknown error has occurred: 3\nplease try enabling location"),
    QStringLiteral("An unknown error has occurred: 100\nplease try enabling location"),
};

// The page's side of the link.
struct Page
{
    BtDevice *bt = nullptr;
    QStringList filter;
    QList<QPointer<QObject>> listedEver;
    QStringList lastSignalled;
    int measureSignals = 0;
};

void makeLink(Page &page)
{
    page.bt = new BtDevice(s_radio);
    s_radio->bt = page.bt;
    s_radio->expectedMeasures.clear();
    page.lastSignalled.clear();
    page.measureSignals = 0;
    QObject::connect(page.bt, &BtDevice::measuresChanged, [&page](const QStringList &m) {
        page.lastSignalled = m;
        ++page.measureSignals;
    });
}

void runLoop()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void checkPage(Page &page, const QString &how)
{
    BtDevice *bt = page.bt;
    const int state = bt->state();
    FUZZ_CHECK(state == 0 || state == 1 || state == 2 || state == 3 || state == 5 || state == 6,
               how + QStringLiteral(" state ") + QString::number(state));
    FUZZ_CHECK(bt->value().isEmpty(), how + QStringLiteral(" value ") + bt->value());
    const QString msg = bt->message();
    bool known = kFixedMessages.contains(msg) || s_radio->linkErrorTexts.contains(msg);
    if (!known && msg.startsWith(QLatin1String("Device added: ")))
        known = s_radio->namesDelivered.contains(msg.mid(14));
    if (!known && msg.startsWith(QLatin1String("distance=")))
        known = s_radio->distanceTexts.contains(msg.mid(9));
    FUZZ_CHECK(known, how + QStringLiteral(" message ") + msg);

    FUZZ_CHECK(bt->measures() == s_radio->expectedMeasures,
               how + QStringLiteral(" measures ") + bt->measures().join(QLatin1Char(','))
                   + QStringLiteral(" expected ") + s_radio->expectedMeasures.join(QLatin1Char(',')));
    if (page.measureSignals > 0)
        FUZZ_CHECK(page.lastSignalled == bt->measures(), how + QStringLiteral(" measuresChanged out of step"));

    QSet<QString> addresses;
    for (QObject *o : bt->devicesList().value<QList<QObject *>>()) {
        FUZZ_CHECK(o, how + QStringLiteral(" null device listed"));
        const QString address = o->property("deviceAddress").toString();
        const QString name = o->property("deviceName").toString();
        FUZZ_CHECK(!addresses.contains(address), how + QStringLiteral(" listed twice: ") + address);
        addresses.insert(address);
        FUZZ_CHECK(!name.isEmpty() && page.filter.contains(name.section(QLatin1Char(' '), 0, 0).toUpper()),
                   how + QStringLiteral(" listed against the filter: ") + name);
        s_radio->everListed.insert(address);
        bool seen = false;
        for (const QPointer<QObject> &p : qAsConst(page.listedEver))
            seen = seen || p == o;
        if (!seen)
            page.listedEver.append(o);
    }
}

// Deletes the link object and checks that it took everything with it once
// the loop has run.
void destroyLink(Page &page, const QString &how)
{
    delete page.bt;
    page.bt = nullptr;
    s_radio->bt = nullptr;
    s_radio->killLive();
    runLoop();
    FUZZ_CHECK(s_liveScanners == 0, how + QStringLiteral(" scanners left: ") + QString::number(s_liveScanners));
    FUZZ_CHECK(s_liveLinks == 0, how + QStringLiteral(" links left: ") + QString::number(s_liveLinks));
    FUZZ_CHECK(s_liveServices == 0, how + QStringLiteral(" services left: ") + QString::number(s_liveServices));
    for (const QPointer<QObject> &p : qAsConst(page.listedEver))
        FUZZ_CHECK(p.isNull(), how + QStringLiteral(" a listed device outlived the link"));
    page.listedEver.clear();
    s_radio->scanners.clear();
    s_radio->links.clear();
    s_radio->everListed.clear();
}

template <typename T>
T *pick(const QList<QPointer<T>> &list, int fromEnd)
{
    QList<T *> live;
    for (const QPointer<T> &p : list) {
        if (p)
            live.append(p);
    }
    if (live.isEmpty())
        return nullptr;
    return live.at(qMax(0, live.size() - 1 - (fromEnd % live.size())));
}

ScriptedService *pickService(int fromEnd)
{
    QList<QPointer<ScriptedService>> all;
    for (const QPointer<ScriptedLink> &l : qAsConst(s_radio->links)) {
        if (l)
            all += l->serviceObjects();
    }
    return pick(all, fromEnd);
}

// Runs `event` from the event loop, as the radio's events come; dropped
// when the object it comes from is gone by then.
void deliver(QObject *from, std::function<void()> event)
{
    if (from)
        QTimer::singleShot(0, from, std::move(event));
}

void step(Page &page, Script &in)
{
    const quint8 op = in.byte();
    const int kind = op & 0x1f;
    const bool hold = op & 0x20;
    const int which = op >> 6;
    Radio *radio = s_radio;

    switch (kind % 20) {
    case 0: { // a device found
        const quint8 flags = in.byte();
        const quint8 len = in.byte() % 12;
        const QByteArray tail = in.bytes(len);
        QString name = QString::fromUtf8(kNamePrefixes[(flags >> 2) % countOf(kNamePrefixes)]) + QString::fromUtf8(tail);
        QBluetoothDeviceInfo info(QBluetoothAddress(QString::fromLatin1(kAddresses[flags & 3])), name, 0);
        info.setCoreConfigurations((flags & 0x80) ? QBluetoothDeviceInfo::BaseRateCoreConfiguration
                                                  : QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        radio->namesDelivered.insert(name);
        ScriptedScanner *s = pick(radio->scanners, which);
        deliver(s, [s, info] { s->reportDevice(info); });
        break;
    }
    case 1: { // the scan's time-out
        ScriptedScanner *s = pick(radio->scanners, which);
        deliver(s, [s] { s->reportFinished(); });
        break;
    }
    case 2: { // a scan error
        const auto e = kScanErrors[in.byte() % countOf(kScanErrors)];
        ScriptedScanner *s = pick(radio->scanners, which);
        deliver(s, [s, e] { s->reportError(e); });
        break;
    }
    case 3: { // the link connected
        ScriptedLink *l = pick(radio->links, which);
        deliver(l, [l] { l->reportConnected(); });
        break;
    }
    case 4: { // the link dropped
        ScriptedLink *l = pick(radio->links, which);
        deliver(l, [l] { l->reportDropped(); });
        break;
    }
    case 5: { // a link error
        const quint8 a = in.byte();
        const auto e = kLinkErrors[a % countOf(kLinkErrors)];
        const QString text = QString::fromUtf8(kLinkErrorTexts[(a >> 3) % countOf(kLinkErrorTexts)]);
        const bool drops = a & 0x80;
        radio->linkErrorTexts.insert(text);
        ScriptedLink *l = pick(radio->links, which);
        deliver(l, [l, e, text, drops] { l->reportError(e, text, drops); });
        break;
    }
    case 6: { // services discovered
        const quint8 a = in.byte();
        QList<QBluetoothUuid> services;
        if (a & 1)
            services.append(QBluetoothUuid(QBluetoothUuid::DeviceInformation));
        if (a & 2)
            services.append(kNearService);
        if (a & 4)
            services.append(kMeterService);
        if (a & 8)
            services.append(QBluetoothUuid(QBluetoothUuid::BatteryService));
        // Mostly a whole meter; otherwise the parts the high bits leave.
        const quint8 parts = (a & 0x80) ? quint8((a >> 4) & 0x7) : kAllParts;
        ScriptedLink *l = pick(radio->links, which);
        deliver(l, [l, services, parts] { l->reportServices(services, parts); });
        break;
    }
    case 7: { // the service's details discovered, or the service lost
        const quint8 a = in.byte();
        ScriptedService *s = pickService(which);
        deliver(s, [s, a] {
            if (a & 1) {
                if (s_radio->liveService == s)
                    s_radio->killLive();
                s->setState(QLowEnergyService::InvalidService);
            } else if (s->state() == QLowEnergyService::DiscoveringServices) {
                if (s_radio->liveService == s && s->fullParts())
                    s_radio->armed = true;
                s->setState(QLowEnergyService::ServiceDiscovered);
            }
        });
        break;
    }
    case 8: { // a service error
        const auto e = kServiceErrors[in.byte() % countOf(kServiceErrors)];
        ScriptedService *s = pickService(which);
        deliver(s, [s, e] { s->emitError(e); });
        break;
    }
    case 9: { // a descriptor write confirmed, with any bytes
        const quint8 a = in.byte();
        const QByteArray value = (a & 0x80) ? QByteArray::fromHex("0200") : in.bytes(a % 4);
        const QBluetoothUuid d = (a & 0x40) ? kConfig : QBluetoothUuid(quint16(0x2901));
        ScriptedService *s = pickService(which);
        deliver(s, [s, d, value] {
            if (s->state() == QLowEnergyService::ServiceDiscovered)
                s->emitWritten(d, value);
        });
        break;
    }
    case 10: { // a reading
        const quint8 a = in.byte();
        const QBluetoothUuid c = kCharacteristics[a & 3];
        const QByteArray value = in.bytes((a >> 2) % 13);
        ScriptedService *s = pickService(which);
        deliver(s, [s, c, value] {
            // Only a service with its details known reports values.
            if (s->state() != QLowEnergyService::ServiceDiscovered)
                return;
            const QString text = plainReading(value);
            if (s_radio->liveService == s && s_radio->armed && c == kDistance && !text.isEmpty()) {
                s_radio->expectedMeasures.append(text);
                s_radio->distanceTexts.append(text);
            }
            s->emitChanged(c, value);
        });
        break;
    }
    case 11: // the page asks for a scan
        page.bt->startDeviceDiscovery();
        break;
    case 12: { // the page connects to a listed device, or to an address it never listed
        const quint8 a = in.byte();
        const QList<QObject *> listed = page.bt->devicesList().value<QList<QObject *>>();
        QString address;
        if ((a & 0x80) || listed.isEmpty())
            address = (a & 0x40) ? QString() : QString::fromLatin1(kAddresses[a & 3]);
        else
            address = listed.at(a % listed.size())->property("deviceAddress").toString();
        page.bt->connectToDevice(address);
        break;
    }
    case 13: // the page disconnects
        radio->killLive();
        page.bt->disconnectFromDevice();
        FUZZ_CHECK(page.bt->devicesList().value<QList<QObject *>>().isEmpty(),
                   QStringLiteral("devices still listed after a disconnection"));
        break;
    case 14: // the page takes the measures
        page.bt->clearMeasures();
        radio->expectedMeasures.clear();
        break;
    case 15: // the page closes and the link object goes, then a new one
        destroyLink(page, QStringLiteral("destroyed mid-way:"));
        makeLink(page);
        break;
    case 16: { // the radio answers the next call of a kind from inside it
        const quint8 a = in.byte();
        switch (a % 6) {
        case 0:
            radio->reentry.scanError = (a >> 3) % countOf(kScanErrors);
            break;
        case 1:
            radio->reentry.connectError = (a >> 3) % countOf(kLinkErrors);
            break;
        case 2:
            radio->reentry.connectAtOnce = true;
            break;
        case 3:
            radio->reentry.dropAtOnce = true;
            break;
        case 4:
            radio->reentry.discoverAtOnce = true;
            break;
        default:
            radio->reentry.detailsAtOnce = true;
            break;
        }
        break;
    }
    default: // the loop runs without news
        break;
    }
    if (!hold)
        runLoop();
    checkPage(page, QStringLiteral("after step %1:").arg(kind % 20));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    qRegisterMetaType<QBluetoothDeviceDiscoveryAgent::Error>();
    qRegisterMetaType<QLowEnergyController::Error>();
    qRegisterMetaType<QLowEnergyService::ServiceError>();
    s_radio = new Radio;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Script in(data, size);
    *s_radio = Radio();
    const quint8 setting = in.byte();
    Page page;
    page.filter = filterFor(setting);
    if (setting % 5 == 0)
        Utils::settings->remove(QStringLiteral("btdevices_sl"));
    else
        Utils::settings->setList(QStringLiteral("btdevices_sl"), page.filter);
    makeLink(page);
    // A long script adds nothing a shorter one would not find.
    for (int steps = 0; !in.atEnd() && steps < 400; ++steps)
        step(page, in);
    runLoop();
    checkPage(page, QStringLiteral("at the end:"));
    destroyLink(page, QStringLiteral("at the end:"));
    return 0;
}
