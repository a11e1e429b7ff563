/*
 * Drives a BtDevice against a simulated Bluetooth stack and checks what its user would see:
 * message texts, state numbers, the device list and the measures. A typical test fills a
 * SimulatedMeter with devices, builds a BtDevice on it and starts a scan; a device with an
 * accepted name is then linked and its two characteristics armed without further calls. That work
 * goes on in the event loop, so tests wait with the QTRY macros or ready() before comparing.
 * Signal spies give the order of messages and states, while the simulator records the links made
 * and the descriptors written. The last test leaves the simulator out and scans through the
 * system's own stack.
 */
#include "appsettings.h"
#include "btdevice.h"
#include "meterdevice.h"
#include "simulatedmeter.h"
#include "testsupport.h"
#include "utils.h"

#include <QFile>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>

#include <limits>

namespace {

using MeterDevice::distanceCharacteristic;
using MeterDevice::floatBytes;
using MeterDevice::secondCharacteristic;

// One entry of SimulatedMeter::descriptorWrites(): the characteristic, its client configuration
// descriptor (the standard 0x2902) and the bytes written, in hex. 0200 is the little-endian value
// 2, which asks for indications; notifications would be 0100.
const QString distanceConfigWrite =
    QStringLiteral("3ab10101-f831-4395-b29d-570977d5bf94 00002902-0000-1000-8000-00805f9b34fb 0200");
// The same write for the second characteristic. Tests compare whole lists, so its place after the
// distance write is part of what they check.
const QString secondConfigWrite =
    QStringLiteral("3ab10102-f831-4395-b29d-570977d5bf94 00002902-0000-1000-8000-00805f9b34fb 0200");

// Two addresses that differ, so linkAddresses() shows which meter was linked and in what order.
const QString meterA = QStringLiteral("00:11:22:33:44:55");
const QString meterB = QStringLiteral("66:77:88:99:AA:BB");

// The meter most tests link to.
SimulatedMeter::Device meter(const QString &name = QStringLiteral("DISTO D2"), const QString &address = meterA)
{
    return MeterDevice::meter(name, address);
}

// Collects the first argument of the recorded signals as text, starting at index from. A start at
// or beyond the count gives an empty list.
QStringList texts(const QSignalSpy &spy, int from = 0)
{
    QStringList all;
    for (int i = from; i < spy.count(); ++i)
        all << spy.at(i).at(0).toString();
    return all;
}

// Like texts(), for signals whose first argument is a number; the results are compared with the
// plain state numbers.
QList<int> states(const QSignalSpy &spy, int from = 0)
{
    QList<int> all;
    for (int i = from; i < spy.count(); ++i)
        all << spy.at(i).at(0).toInt();
    return all;
}

// Runs the event loop for up to five seconds until the link can deliver readings, and returns
// false on timeout. Both conditions are needed: state 5 is also reached by a meter that did not
// confirm indications, but its message then stays at "Connected!". If both already hold, it
// returns at once without waiting.
bool ready(const BtDevice &bt)
{
    return QTest::qWaitFor([&bt] { return bt.state() == 5 && bt.message() == QLatin1String("Device Ready"); }, 5000);
}

// devicesList() is a QVariant. If it held some other type, value() would yield an empty list and
// the count would be 0, so a test that expects 1 also checks the type.
int listedDevices(const BtDevice &bt)
{
    return bt.devicesList().value<QList<QObject *>>().size();
}

} // namespace

// The tests share nothing but the stored settings. In each simulated test the SimulatedMeter is
// declared before the BtDevice that gets its address, so that it is destroyed after it; keep that
// order in new tests.
class TestBtDevice : public QObject
{
    Q_OBJECT
private slots:
    // Utils::init() has to come first, because init() below already uses Utils::settings before
    // the first test. The error enums are registered so that signal spies and queued signals can
    // carry them.
    void initTestCase()
    {
        Utils::init();
        qRegisterMetaType<QBluetoothDeviceDiscoveryAgent::Error>();
        qRegisterMetaType<QLowEnergyController::Error>();
        qRegisterMetaType<QLowEnergyService::ServiceError>();
    }
    // Runs before every data row, so a filter stored by one nameFilter row cannot reach the next
    // row or another test.
    void init() { Utils::settings->remove(QStringLiteral("btdevices_sl")); }

    // Four bytes are read as a little-endian float in metres, other lengths as ASCII digits in
    // millimetres; both have to lie between 0 and 300000 mm. In the first row 00 00 80 3f is the
    // word 0x3f800000, which is 1.0 m and gives "1000".
    void parseValue_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text"); // empty: not a reading
        QTest::newRow("1.0 m") << QByteArray::fromHex("0000803f") << "1000";
        // Read little-endian, these bytes are 0x0000803f, a float of about 4.6e-41. It is in range
        // and rounds to "0", so swapped bytes give a reading and not a refusal.
        QTest::newRow("bytes the other way round are a tiny float") << QByteArray::fromHex("3f800000") << "0";
        QTest::newRow("zero") << floatBytes(0.0f) << "0";
        // The nearest float is about 1.23450005, so the product 1234.50005 lies just above the
        // half and rounds to 1235.
        QTest::newRow("1.2345 m rounds up") << floatBytes(1.2345f) << "1235";
        QTest::newRow("2.5006 m") << floatBytes(2.5006f) << "2501";
        // The nearest float is about 2.50049996, so the exact product 2500.49996 rounds down.
        // Multiplied in single precision it would become 2500.5 and round to 2501, so this row
        // fails if the scaling is not done in double.
        QTest::newRow("2.5005 m lies just below its float") << floatBytes(2.5005f) << "2500";
        QTest::newRow("300 m") << floatBytes(300.0f) << "300000";
        // This is 300010 mm after scaling, ten above the limit; the row before shows that the
        // limit itself is still accepted.
        QTest::newRow("beyond 300 m") << floatBytes(300.01f) << "";
        QTest::newRow("negative") << floatBytes(-0.25f) << "";
        // NaN compares false with everything, so a check that rejects "below 0 or above 300" would
        // let it through. This row guards against such a rewrite.
        QTest::newRow("not a number") << floatBytes(std::numeric_limits<float>::quiet_NaN()) << "";
        QTest::newRow("infinity") << floatBytes(std::numeric_limits<float>::infinity()) << "";
        // The length decides before the content does. As a float these four characters are about
        // 1.7e-7 m, which rounds to "0"; a four-digit text such as 1234 mm can therefore not be
        // told apart and is not read as digits.
        QTest::newRow("four digits are a float") << QByteArray("1234") << "0";
        QTest::newRow("two digits") << QByteArray("12") << "12";
        QTest::newRow("six digits") << QByteArray("300000") << "300000";
        QTest::newRow("digits beyond 300 m") << QByteArray("300001") << "";
        // Too large for a signed 64-bit integer. A conversion that fails and one that is out of
        // range both have to end as no reading, not as a wrapped number.
        QTest::newRow("twenty digits") << QByteArray("12345678901234567890") << "";
        QTest::newRow("letters") << QByteArray("ab") << "";
        QTest::newRow("digits with a space") << QByteArray("12 34") << "";
        QTest::newRow("signed") << QByteArray("-12") << "";
        QTest::newRow("micrometre sign") << QByteArray("\xc2\xb5m") << "";
        // The byte 0x07 is a control character; the digit seven, as sent in the reading tests, is
        // 0x37.
        QTest::newRow("one byte") << QByteArray::fromHex("07") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    // parseValue() is static, so no device or event loop is needed. QCOMPARE treats a null and an
    // empty QString as equal, so a refusal may return either.
    void parseValue()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(BtDevice::parseValue(value), text);
    }

    // The upper-cased first word of the device name has to equal one of the accepted words, and
    // the device has to support Low Energy. "disto D2" gives DISTO and passes, and a name that is
    // just the word, such as STANLEY, passes too.
    void nameFilter_data()
    {
        QTest::addColumn<QVariant>("filter"); // invalid: setting absent
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("lowEnergy");
        QTest::addColumn<bool>("accepted");
        const QVariant defaults;
        QTest::newRow("disto and a model") << defaults << "disto D2" << true << true;
        QTest::newRow("WDM") << defaults << "WDM 8-14" << true << true;
        QTest::newRow("STABILA") << defaults << "Stabila LD 520" << true << true;
        QTest::newRow("DEWALT") << defaults << "DeWalt DW099" << true << true;
        QTest::newRow("STANLEY") << defaults << "STANLEY" << true << true;
        // The first word is LEICA; the accepted word further on does not count.
        QTest::newRow("maker before DISTO") << defaults << "Leica DISTO D2" << true << false;
        // Without a space the first word is the whole DISTOX3, so a plain prefix test would be too
        // generous here.
        QTest::newRow("DISTO run into the model") << defaults << "DISTOX3" << true << false;
        // Names are not trimmed: the text before the first space is empty and matches no maker.
        QTest::newRow("leading space") << defaults << " DISTO D2" << true << false;
        QTest::newRow("empty name") << defaults << "" << true << false;
        QTest::newRow("classic only") << defaults << "DISTO D2" << false << false;
        QTest::newRow("other maker") << defaults << "Acme LM 50" << true << false;
        const QVariant acme = QStringList{QStringLiteral("ACME")};
        QTest::newRow("setting accepts its word") << acme << "Acme LM 50" << true << true;
        QTest::newRow("setting replaces the defaults") << acme << "DISTO D2" << true << false;
        // The device name is upper-cased but the stored word is not, so ACME is compared with
        // acme. Words in the setting have to be written in capitals.
        QTest::newRow("lower-case setting never matches")
            << QVariant(QStringList{QStringLiteral("acme")}) << "acme LM 50" << true << false;
        QTest::newRow("empty setting accepts nothing") << QVariant(QString()) << "DISTO D2" << true << false;
    }
    // An accepted name is followed through to a ready link, a refused one to the end of the scan,
    // where no link may have been tried.
    void nameFilter()
    {
        QFETCH(QVariant, filter);
        QFETCH(QString, name);
        QFETCH(bool, lowEnergy);
        QFETCH(bool, accepted);
        // An invalid variant leaves the key absent, as init() made it, and the built-in names
        // apply. The filter is stored before the BtDevice exists, so it does not matter whether it
        // is read on construction or during the scan.
        if (filter.isValid())
            Utils::settings->setList(QStringLiteral("btdevices_sl"), filter);
        SimulatedMeter sim;
        SimulatedMeter::Device d = meter(name);
        // Replaces just the advertised info, to set the Low Energy flag; the services that meter()
        // filled in stay, so an accepted device can be linked fully.
        d.info = SimulatedMeter::deviceInfo(name, meterA, lowEnergy);
        sim.addDevice(d);
        BtDevice bt(&sim);
        QSignalSpy messages(&bt, &BtDevice::messageChanged);
        bt.startDeviceDiscovery();
        if (accepted) {
            QVERIFY(ready(bt));
            QVERIFY(texts(messages).contains(QStringLiteral("Device added: ") + name));
            QCOMPARE(listedDevices(bt), 1);
            QCOMPARE(sim.linkAddresses(), QStringList{meterA});
        } else {
            // A refused device counts as not found at all. State 2 shows that the scan ended
            // normally; a scan that fails ends in state 0, see scanError().
            QTRY_COMPARE(bt.message(), QStringLiteral("No Bluetooth devices found."));
            QCOMPARE(bt.state(), 2);
            QCOMPARE(listedDevices(bt), 0);
            QVERIFY(sim.linkAddresses().isEmpty());
        }
    }

    // The first accepted device ends the scan and is linked without being asked for. The phone
    // comes first and is passed over by name; the second meter would be accepted as well but must
    // be neither listed nor linked.
    void scanConnectsFirstMeter()
    {
        SimulatedMeter sim;
        SimulatedMeter::Device phone;
        phone.info = SimulatedMeter::deviceInfo(QStringLiteral("Pixel 7"), QStringLiteral("01:02:03:04:05:06"));
        sim.addDevice(phone);
        sim.addDevice(meter(QStringLiteral("DISTO D2"), meterA));
        sim.addDevice(meter(QStringLiteral("STANLEY TLM99"), meterB));
        BtDevice bt(&sim);
        QSignalSpy messages(&bt, &BtDevice::messageChanged);
        QSignalSpy stateSpy(&bt, &BtDevice::stateChanged);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        QCOMPARE(texts(messages), (QStringList{"Scanning for devices ...", "Device added: DISTO D2",
                                                "Connecting to device...", "Connected!", "Device Ready"}));
        // State 1 is the running scan, 2 its end, 3 the connection attempt and 5 the usable link.
        // The step through 2 shows that the scan is stopped before connecting.
        QCOMPARE(states(stateSpy), (QList<int>{1, 2, 3, 5}));
        const QList<QObject *> listed = bt.devicesList().value<QList<QObject *>>();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0)->property("deviceName").toString(), QStringLiteral("DISTO D2"));
        QCOMPARE(listed.at(0)->property("deviceAddress").toString(), meterA);
        QCOMPARE(sim.linkAddresses(), QStringList{meterA});
        // Both characteristics have to be armed, each once and the distance first.
        QCOMPARE(sim.descriptorWrites(), (QStringList{distanceConfigWrite, secondConfigWrite}));
    }

    // A device with the right name but without the meter's own service: the link comes up, the
    // service search fails, and BtDevice hangs up by itself.
    void meterServiceMissing()
    {
        SimulatedMeter sim;
        SimulatedMeter::Device d = meter();
        // The last service in the list is the one holding the distance characteristics;
        // meterPartsMissing() relies on the same order.
        d.services.removeLast();
        sim.addDevice(d);
        BtDevice bt(&sim);
        QSignalSpy messages(&bt, &BtDevice::messageChanged);
        QSignalSpy stateSpy(&bt, &BtDevice::stateChanged);
        bt.startDeviceDiscovery();
        QTRY_COMPARE(bt.message(), QStringLiteral("Disconnected"));
        // Skips the three messages up to "Connecting to device...", which are the same as for a
        // good meter.
        QCOMPARE(texts(messages).mid(3), (QStringList{"Connected!", "Failed to find services", "Disconnected"}));
        // State 5 is missing although "Connected!" was shown: it needs the service too, not just
        // the link. State 6 is the disconnect under way and 2 its end.
        QCOMPARE(states(stateSpy), (QList<int>{1, 2, 3, 6, 2}));
        // A disconnect started on this side empties the list, as in disconnectEmptiesList(); a
        // link dropped by the meter does not.
        QCOMPARE(listedDevices(bt), 0);
        QVERIFY(sim.descriptorWrites().isEmpty());
    }

    // Each row takes away exactly one of the four parts. Where the characteristic itself is
    // missing, its descriptor flag has no effect.
    void meterPartsMissing_data()
    {
        QTest::addColumn<bool>("distance");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("distanceDescriptor");
        QTest::addColumn<bool>("secondDescriptor");
        QTest::newRow("no distance characteristic") << false << true << true << true;
        QTest::newRow("no second characteristic") << true << false << true << true;
        QTest::newRow("no distance descriptor") << true << true << false << true;
        QTest::newRow("no second descriptor") << true << true << true << false;
    }
    void meterPartsMissing()
    {
        QFETCH(bool, distance);
        QFETCH(bool, second);
        QFETCH(bool, distanceDescriptor);
        QFETCH(bool, secondDescriptor);
        SimulatedMeter sim;
        SimulatedMeter::Device d = meter();
        QList<SimulatedMeter::Characteristic> parts;
        if (distance)
            parts.append({distanceCharacteristic, distanceDescriptor});
        if (second)
            parts.append({secondCharacteristic, secondDescriptor});
        // Replaces the characteristics of the meter's service, so the service is still found and
        // the fault shows up only when its parts are looked up.
        d.services.last().characteristics = parts;
        sim.addDevice(d);
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        // This text has no trailing space, unlike the "Device error! " of serviceError(). QCOMPARE
        // sees the difference, so the two must not be merged.
        QTRY_COMPARE(bt.message(), QStringLiteral("Device error!"));
        QCOMPARE(bt.state(), 2);
        // Arming is all or nothing: with one part missing, the complete characteristic is not
        // written either.
        QVERIFY(sim.descriptorWrites().isEmpty());

        // Asking again scans rather than re-arming what is not there.
        bt.startDeviceDiscovery();
        // The text a scan ends with when it meets a meter it already knows, see
        // secondScanKeepsKnownMeter().
        QTRY_COMPARE(bt.message(), QStringLiteral("All Bluetooth devices found"));
        QVERIFY(sim.descriptorWrites().isEmpty());
    }

    // The value is what the meter reports back for the descriptor after the write. Just 0200
    // counts as armed; a meter that answers 0100 or nothing stays connected in state 5 but is not
    // shown as ready.
    void descriptorConfirmed_data()
    {
        QTest::addColumn<QByteArray>("confirmed");
        QTest::addColumn<QString>("message");
        QTest::newRow("indications on") << QByteArray::fromHex("0200") << "Device Ready";
        QTest::newRow("notifications instead") << QByteArray::fromHex("0100") << "Connected!";
        QTest::newRow("nothing") << QByteArray("") << "Connected!";
    }
    void descriptorConfirmed()
    {
        QFETCH(QByteArray, confirmed);
        QFETCH(QString, message);
        SimulatedMeter sim;
        SimulatedMeter::Device d = meter();
        d.confirmedValue = confirmed;
        sim.addDevice(d);
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QTRY_COMPARE(bt.state(), 5);
        QCOMPARE(bt.message(), message);
    }

    // The measures and messages are what the reading under test adds on its own, without the
    // closing "7" that reading() sends after it.
    void reading_data()
    {
        QTest::addColumn<QBluetoothUuid>("characteristic");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("measures");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("distance in metres") << distanceCharacteristic << floatBytes(1.0f) << QStringList{"1000"}
                                            << QStringList{"distance=1000"};
        QTest::newRow("distance as digits") << distanceCharacteristic << QByteArray("12") << QStringList{"12"}
                                            << QStringList{"distance=12"};
        // The value would be a good distance of 1000 mm, so this row shows that the characteristic
        // decides: neither a measure nor a message may follow.
        QTest::newRow("second characteristic only logged")
            << secondCharacteristic << floatBytes(1.0f) << QStringList() << QStringList();
        QTest::newRow("garbled distance refused")
            << distanceCharacteristic << floatBytes(std::numeric_limits<float>::quiet_NaN()) << QStringList()
            << QStringList();
        // Three bytes are taken as digits, and these are letters. A refused reading also leaves
        // the message as it was, so no error text appears.
        QTest::newRow("text distance refused") << distanceCharacteristic << QByteArray("Err") << QStringList()
                                               << QStringList();
    }
    void reading()
    {
        QFETCH(QBluetoothUuid, characteristic);
        QFETCH(QByteArray, value);
        QFETCH(QStringList, measures);
        QFETCH(QStringList, messages);
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        // The spies are made after the link is ready; otherwise the messages of scan and
        // connection would be in the comparison.
        QSignalSpy messageSpy(&bt, &BtDevice::messageChanged);
        QSignalSpy measureSpy(&bt, &BtDevice::measuresChanged);
        sim.notify(characteristic, value);
        // Readings arrive in order: once the next good one is in, the one
        // under test has been handled.
        sim.notify(distanceCharacteristic, "7");
        QTRY_VERIFY(bt.measures().endsWith(QStringLiteral("7")));
        // For a refused reading this leaves just "7"; for 1.0 m it is "1000", "7".
        QCOMPARE(bt.measures(), measures + QStringList{"7"});
        QCOMPARE(texts(messageSpy), messages + QStringList{"distance=7"});
        // The signal carries the whole list, not the new reading alone, so a receiver can replace
        // its copy.
        QCOMPARE(measureSpy.last().at(0).toStringList(), bt.measures());
        QCOMPARE(bt.state(), 5);
    }

    // Readings add up in order of arrival: 1.0 m gives "1000", and 2.5006 m gives 2500.6, rounded
    // to "2501".
    void measuresKeptUntilCleared()
    {
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        sim.notify(distanceCharacteristic, floatBytes(1.0f));
        sim.notify(distanceCharacteristic, floatBytes(2.5006f));
        QTRY_COMPARE(bt.measures(), (QStringList{"1000", "2501"}));
        QSignalSpy measureSpy(&bt, &BtDevice::measuresChanged);
        // Clearing works within the call, so nothing is waited for. It is announced by a single
        // signal carrying the empty list.
        bt.clearMeasures();
        QCOMPARE(bt.measures(), QStringList());
        QCOMPARE(measureSpy.count(), 1);
        QCOMPARE(measureSpy.at(0).at(0).toStringList(), QStringList());
    }

    // For a connection or unknown error BtDevice shows a text of its own; for a closed connection
    // or a network error it passes on the text that came with the error. Each row ends in state 2,
    // from where a new scan can start.
    void controllerError_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Here the connection attempt itself fails. The test injects nothing, and the error column
        // just names what the simulator is expected to report.
        QTest::newRow("meter out of reach") << false << int(QLowEnergyController::ConnectionError) << ""
                                            << "Error: Is your device on and Bluetooth turned on?";
        QTest::newRow("connection error later") << true << int(QLowEnergyController::ConnectionError) << ""
                                                << "Error: Is your device on and Bluetooth turned on?";
        QTest::newRow("unknown error") << true << int(QLowEnergyController::UnknownError) << ""
                                       << "Error: finding your device. Do you have Bluetooth and Location "
                                          "permissions enabled for Vela?";
        QTest::newRow("remote host closed")
            << true << int(QLowEnergyController::RemoteHostClosedError) << "Remote device closed the connection"
            << "Remote device closed the connection";
        QTest::newRow("network error") << true << int(QLowEnergyController::NetworkError)
                                       << "Error occurred trying to read from/write to the network"
                                       << "Error occurred trying to read from/write to the network";
    }
    void controllerError()
    {
        QFETCH(bool, reachable);
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SimulatedMeter sim;
        SimulatedMeter::Device d = meter();
        d.reachable = reachable;
        sim.addDevice(d);
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        // failLink() is used once the link is up, so these rows cover errors that arrive during
        // use rather than while connecting.
        if (reachable) {
            QVERIFY(ready(bt));
            sim.failLink(QLowEnergyController::Error(error), text);
        }
        QTRY_COMPARE(bt.message(), message);
        QCOMPARE(bt.state(), 2);
    }

    // A failed descriptor write has its own text, since it means the meter could not be armed; the
    // other errors share one that ends in a space.
    void serviceError_data()
    {
        QTest::addColumn<int>("error"); // -1: the meter refuses the descriptor writes
        QTest::addColumn<QString>("message");
        QTest::newRow("operation error") << int(QLowEnergyService::OperationError) << "Device error! ";
        QTest::newRow("characteristic write error") << int(QLowEnergyService::CharacteristicWriteError)
                                                    << "Device error! ";
        QTest::newRow("characteristic read error") << int(QLowEnergyService::CharacteristicReadError)
                                                   << "Device error! ";
        QTest::newRow("unknown error") << int(QLowEnergyService::UnknownError) << "Device error! ";
        QTest::newRow("descriptor write error") << int(QLowEnergyService::DescriptorWriteError)
                                                << "Is your Distro on and Bluetooth is on?";
        // The refusal arises from BtDevice's own writes while arming, before the link is ready. It
        // has to end with the same message as the injected descriptor error above.
        QTest::newRow("meter refuses indications") << -1 << "Is your Distro on and Bluetooth is on?";
    }
    void serviceError()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        SimulatedMeter sim;
        SimulatedMeter::Device d = meter();
        // The service error values are not negative, so -1 is free to mark the row without an
        // injected error.
        d.refuseDescriptorWrites = error < 0;
        sim.addDevice(d);
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        if (error >= 0) {
            QVERIFY(ready(bt));
            sim.failService(QLowEnergyService::ServiceError(error));
        }
        QTRY_COMPARE(bt.message(), message);
        QCOMPARE(bt.state(), 2);
    }

    // Two errors mean that the platform cannot scan and share a text. Errors without a text of
    // their own show their number.
    void scanError_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("powered off") << int(QBluetoothDeviceDiscoveryAgent::PoweredOffError)
                                     << "The Bluetooth adaptor is powered off, power it on before doing discovery.";
        QTest::newRow("input/output") << int(QBluetoothDeviceDiscoveryAgent::InputOutputError)
                                      << "Error writing or reading from the device";
        QTest::newRow("platform") << int(QBluetoothDeviceDiscoveryAgent::UnsupportedPlatformError)
                                  << "Bluetooth laser measures are not supported\non this operating system version "
                                     "or platform";
        QTest::newRow("method") << int(QBluetoothDeviceDiscoveryAgent::UnsupportedDiscoveryMethod)
                                << "Bluetooth laser measures are not supported\non this operating system version "
                                   "or platform";
        // The 3 is the numeric value of InvalidBluetoothAdapterError, as 100 is that of
        // UnknownError in the next row.
        QTest::newRow("adapter") << int(QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError)
                                 << "An unknown error has occurred: 3\nplease try enabling location";
        QTest::newRow("unknown") << int(QBluetoothDeviceDiscoveryAgent::UnknownError)
                                 << "An unknown error has occurred: 100\nplease try enabling location";
    }
    void scanError()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        SimulatedMeter sim;
        BtDevice bt(&sim);
        // A fresh BtDevice is already in state 0. This first, successful scan finds nothing and
        // moves it to 2, so that the later wait for 0 cannot pass before the second scan has
        // failed.
        bt.startDeviceDiscovery();
        QTRY_COMPARE(bt.state(), 2);
        sim.setScanError(QBluetoothDeviceDiscoveryAgent::Error(error));
        QSignalSpy devices(&bt, &BtDevice::devicesUpdated);
        bt.startDeviceDiscovery();
        QTRY_COMPARE(bt.state(), 0);
        QCOMPARE(bt.message(), message);
        // A failed scan announces the list once although nothing was added, so a view waiting for
        // the scan to end is told.
        QCOMPARE(devices.count(), 1);
    }

    void disconnectEmptiesList()
    {
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        // value(0) gives null for an empty list instead of asserting, and the QPointer turns null
        // when the entry is deleted, which the checks below depend on.
        QPointer<QObject> listed = bt.devicesList().value<QList<QObject *>>().value(0);
        QVERIFY(listed);
        QSignalSpy devices(&bt, &BtDevice::devicesUpdated);
        QSignalSpy stateSpy(&bt, &BtDevice::stateChanged);
        bt.disconnectFromDevice();
        // The list is emptied and announced inside the call, so these two checks do not wait; the
        // link itself closes later in the event loop.
        QCOMPARE(listedDevices(bt), 0);
        QCOMPARE(devices.count(), 1);
        // A QML row may still be reading it until control is back in the loop.
        QVERIFY(listed);
        QTRY_COMPARE(bt.message(), QStringLiteral("Disconnected"));
        QCOMPARE(states(stateSpy), (QList<int>{6, 2}));
        // The entry is deleted in the end, so taking it off the list does not leak it.
        QTRY_VERIFY(listed.isNull());
    }

    // The meter may still have readings on their way when the fitter
    // presses Disconnect; none of them may become a measure of a link that
    // is going, nor show it as ready again.
    void readingsWhileDisconnecting()
    {
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        // The reading is on its way but not handled yet, because the event loop does not run
        // before the disconnect. Waiting for it here would turn it into a normal measure and miss
        // the case.
        sim.notify(distanceCharacteristic, floatBytes(1.0f));
        QSignalSpy stateSpy(&bt, &BtDevice::stateChanged);
        bt.disconnectFromDevice();
        QTRY_COMPARE(bt.message(), QStringLiteral("Disconnected"));
        QCOMPARE(bt.measures(), QStringList());
        // A 5 between these two would mean that the late reading had marked the link as ready
        // again.
        QCOMPARE(states(stateSpy), (QList<int>{6, 2}));
    }

    // When the meter ends the link, its entry stays in the list, so it can be connected again by
    // address. A disconnect from this side empties the list instead.
    void meterDropsLink()
    {
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        sim.dropLink();
        QTRY_COMPARE(bt.message(), QStringLiteral("Disconnected"));
        QCOMPARE(bt.state(), 2);
        QCOMPARE(listedDevices(bt), 1);
    }

    // A meter already in the list is not added or linked a second time by a scan. Connecting it
    // again takes connectToDevice(), as controllerPerMeter() does.
    void secondScanKeepsKnownMeter()
    {
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        sim.dropLink();
        // The link has to be down first: starting a scan in the ready state arms the meter again
        // instead of scanning.
        QTRY_COMPARE(bt.state(), 2);
        QSignalSpy messages(&bt, &BtDevice::messageChanged);
        QSignalSpy stateSpy(&bt, &BtDevice::stateChanged);
        bt.startDeviceDiscovery();
        QTRY_COMPARE(bt.message(), QStringLiteral("All Bluetooth devices found"));
        QCOMPARE(texts(messages), (QStringList{"Scanning for devices ...", "All Bluetooth devices found"}));
        QCOMPARE(states(stateSpy), (QList<int>{1, 2}));
        QCOMPARE(sim.linkAddresses(), QStringList{meterA});
        QCOMPARE(listedDevices(bt), 1);
    }

    // With a ready link, startDeviceDiscovery() does not scan; it writes both descriptors again
    // over the same link and waits for them to be confirmed.
    void scanWhileReadyRearms()
    {
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        QSignalSpy messages(&bt, &BtDevice::messageChanged);
        bt.startDeviceDiscovery();
        // The message has to leave "Device Ready" within the call above, because ready() would
        // otherwise return at once on the old state and the message list would lack its second
        // entry.
        QVERIFY(ready(bt));
        QCOMPARE(texts(messages), (QStringList{"Checking device...", "Device Ready"}));
        QCOMPARE(sim.descriptorWrites(),
                 (QStringList{distanceConfigWrite, secondConfigWrite, distanceConfigWrite, secondConfigWrite}));
        QCOMPARE(sim.linkAddresses(), QStringList{meterA});
    }

    // The first row connects twice yet expects one entry in linkAddresses(), so a reconnect has to
    // reuse what was built for that address. A different address gets an entry of its own.
    void controllerPerMeter_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("same meter again") << meterA << QStringList{meterA};
        QTest::newRow("another meter") << meterB << QStringList{meterA, meterB};
    }
    void controllerPerMeter()
    {
        QFETCH(QString, next);
        QFETCH(QStringList, links);
        SimulatedMeter sim;
        sim.addDevice(meter(QStringLiteral("DISTO D2"), meterA));
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        sim.dropLink();
        QTRY_COMPARE(bt.state(), 2);
        // A known meter is not linked by a scan, so it is connected directly. The other meter is
        // not known yet and is found by scanning, while the first one, still in the simulator, is
        // passed over.
        if (next == meterA) {
            bt.connectToDevice(meterA);
        } else {
            sim.addDevice(meter(QStringLiteral("DISTO X4"), next));
            bt.startDeviceDiscovery();
        }
        QVERIFY(ready(bt));
        QCOMPARE(sim.linkAddresses(), links);
        // Each reading reaches the list once, whatever came before.
        sim.notify(distanceCharacteristic, "7");
        // A signal connection left over from the first link would add the reading twice, as "7",
        // "7".
        QTRY_COMPARE(bt.measures(), QStringList{"7"});
    }

    // An address is looked up among the devices found so far. Before the first scan there are
    // none, so the call does nothing, even though the simulator has a meter at that address.
    void unknownAddressWithoutDevice()
    {
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        QSignalSpy messages(&bt, &BtDevice::messageChanged);
        bt.connectToDevice(meterA);
        QCOMPARE(bt.state(), 0);
        QCOMPARE(messages.count(), 0);
        QVERIFY(sim.linkAddresses().isEmpty());
    }

    // Reads the properties by the names QML uses, which the C++ tests above do not cover: a
    // renamed property or a list type that QML cannot index would show up here.
    void qmlReadsTheLink()
    {
        SimulatedMeter sim;
        sim.addDevice(meter());
        BtDevice bt(&sim);
        bt.startDeviceDiscovery();
        QVERIFY(ready(bt));
        sim.notify(distanceCharacteristic, floatBytes(1.0f));
        QTRY_COMPARE(bt.measures().size(), 1);
        QQmlEngine engine;
        // The engine does not take ownership of a context property. The BtDevice is declared
        // before the engine and so outlives it.
        engine.rootContext()->setContextProperty(QStringLiteral("btdevice"), &bt);
        QQmlExpression e(engine.rootContext(), nullptr,
                         QStringLiteral("[btdevice.devicesList.length, btdevice.devicesList[0].deviceName,"
                                        " btdevice.devicesList[0].deviceAddress, btdevice.state, btdevice.message,"
                                        " btdevice.measures[0]].join('|')"));
        // In order: one device, its name and address, the state, the last message and the first
        // measure, where 1.0 m became 1000.
        QCOMPARE(e.evaluate().toString(), QStringLiteral("1|DISTO D2|00:11:22:33:44:55|5|distance=1000|1000"));
        QVERIFY(!e.hasError());
    }

    // The machine's own stack: here there is no system bus for Qt Bluetooth
    // to reach the Bluetooth service through, so a scan fails at once.
    void systemStackMissing()
    {
        // Either the default socket or the variable can lead Qt to a bus, so both are checked
        // before relying on there being none.
        if (QFile::exists(QStringLiteral("/run/dbus/system_bus_socket")) || qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"))
            QSKIP("a system bus runs here; what a scan finds depends on this machine's Bluetooth");

        std::unique_ptr<BluetoothScanner> scanner(BluetoothBackend::system()->createScanner());
        QSignalSpy errors(scanner.get(), &BluetoothScanner::errorOccurred);
        scanner->startLowEnergy();
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<QBluetoothDeviceDiscoveryAgent::Error>(),
                 QBluetoothDeviceDiscoveryAgent::InputOutputError);
        QCOMPARE(scanner->errorString(), QStringLiteral("Not connected to D-Bus server"));
        QVERIFY(!scanner->isActive());

        // Built without a backend, BtDevice meets the same failure and has to show the text for an
        // input/output error, as in scanError().
        BtDevice bt;
        QSignalSpy devices(&bt, &BtDevice::devicesUpdated);
        QSignalSpy stateSpy(&bt, &BtDevice::stateChanged);
        bt.startDeviceDiscovery();
        // The wait is on the list signal because the state cannot be used: it is 0 before and
        // after, and no change may be announced for a scan that did not get going.
        QTRY_COMPARE(devices.count(), 1);
        QCOMPARE(bt.message(), QStringLiteral("Error writing or reading from the device"));
        QCOMPARE(bt.state(), 0);
        QCOMPARE(stateSpy.count(), 0);
        QCOMPARE(listedDevices(bt), 0);
    }
};

// The test class is declared in this .cpp file, so the moc output has to be included after it for
// its meta-object to be built.
VELA_TEST_MAIN(TestBtDevice)
#include "tst_btdevice.moc"
