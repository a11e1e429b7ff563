/*
 * Checks the single-instance guard from its smallest parts up to whole processes. The static
 * helpers for checksum, header and name are compared with fixed values and with a Python
 * reference. Then raw socket clients send a live guard good, spoilt, slow and oversized
 * connections, and signal spies show what came through. Last, guards are set against each other in
 * one process, against a shared block prepared by hand, and against a child process that gets
 * killed or stopped. Socket cases that may deliver nothing end with a "marker" connection, whose
 * arrival tells the test that it can count.
 */
#include "instanceblock.h"
#include "platform.h"
#include "singleapplication.h"
#include "singleapplication_p.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QUuid>
#include <QtEndian>

#include <memory>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace {

// The child program builds its guard with these same options. They must stay equal, or the block
// name worked out here would not be the one the child uses.
const SingleApplication::Options mainOptions = SingleApplication::User | SingleApplication::ExcludeAppPath;

// An independent X.25 CRC, the base-256 digit text and the SHA-256 name,
// written from the description of the channel rather than from our code.
const char *referenceScript = R"PY(
import sys, hashlib, base64
def crc_x25(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF
def digits(c):
    out = []
    while True:
        d = c % 256
        out.insert(0, d + 48 if d < 10 else (d + 87) % 256)
        c //= 256
        if c == 0:
            return bytes(out)
if sys.argv[1] == 'header':
    h = sys.argv[2].encode('latin-1') + sys.argv[3].encode('ascii') + int(sys.argv[4]).to_bytes(4, 'little')
    sys.stdout.write((h + digits(crc_x25(h))).hex())
else:
    data = ''.join(sys.argv[2:]).encode('utf-8')
    sys.stdout.write(base64.b64encode(hashlib.sha256(data).digest()).decode().replace('/', '_'))
)PY";

// A client that sends its steps "delay-ms:hex-bytes" in turn, then closes:
// lets the first instance see a header or a message arrive in pieces.
const char *pacedClientScript = R"PY(
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
for step in sys.argv[2:]:
    delay, data = step.split(':')
    time.sleep(int(delay) / 1000.0)
    try:
        s.sendall(bytes.fromhex(data))
    except OSError:
        sys.exit(3)  # dropped by the first instance
s.close()
)PY";

// A client that sends a header (hex) and then `count` bytes of "a" in
// pieces, then closes; exit code 3 when the first instance cut it off.
const char *floodClientScript = R"PY(
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
left = int(sys.argv[3])
try:
    s.sendall(bytes.fromhex(sys.argv[2]))
    while left > 0:
        n = min(left, 8192)
        s.sendall(b'a' * n)
        left -= n
except OSError:
    sys.exit(3)
s.close()
)PY";

// Builds a header by hand, so that tests can send ones the guard itself would not make: name, type
// letter, number as four little-endian bytes, then the checksum text over all of these. Number 7
// travels as 07 00 00 00.
QByteArray rawHeader(const QString &name, char type, quint32 number, bool spoilChecksum = false)
{
    // The name is Base64 text, so Latin-1 gives exactly one byte per character.
    QByteArray h = name.toLatin1();
    h.append(type);
    char n[4];
    qToLittleEndian<quint32>(number, n);
    // The length is given because the number holds zero bytes; without it, append would stop at
    // the first of them.
    h.append(n, 4);
    QByteArray sum = SingleApplicationPrivate::checksumText(h);
    // Flips the lowest bit of the last digit, so "4" would become "5". The length stays the same,
    // which makes the header complete but wrong instead of merely unfinished.
    if (spoilChecksum)
        sum[sum.size() - 1] = char(sum.at(sum.size() - 1) ^ 1);
    return h + sum;
}

// Plays a client that sends everything at once and leaves. A failing QVERIFY returns from this
// helper only: the failure is recorded, but the calling test goes on to its own checks.
void writeAndClose(const QString &server, const QByteArray &bytes)
{
    // The socket is local to the call, so the connection is over by the time the helper returns.
    QLocalSocket client;
    client.connectToServer(server);
    QVERIFY(client.waitForConnected(1000));
    client.write(bytes);
    // waitForBytesWritten also returns false when there is nothing left to write, as with the
    // empty input of the "nothing at all" row. The second condition accepts that case.
    QVERIFY(client.waitForBytesWritten(1000) || client.bytesToWrite() == 0);
    client.disconnectFromServer();
}

} // namespace

// Qt Test runs the private slots; a slot ending in "_data" supplies the rows for the slot of the
// same name. No guard or socket is kept between cases, so each can run alone once initTestCase has
// set the application's details.
class TestSingleApplication : public QObject
{
    Q_OBJECT

    // Each case gets a key of its own, so a real instance (or another test
    // run) of the same user never meets the blocks made here.
    QByteArray freshKey() const { return "Vela Mobile test " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces); }
    // Gives the name a guard with this key gets when it is made with mainOptions under the current
    // login. Tests use it to open a guard's block from outside or to forge a header for another
    // name.
    QString nameFor(const QByteArray &key) const
    {
        return SingleApplicationPrivate::makeBlockServerName(key, mainOptions, Platform::loginName());
    }

    // Starts the guard in a child process and reads its first line.
    static bool startChild(QProcess &child, const QByteArray &key, QByteArray *firstLine)
    {
        // Keeps error output apart, so that a warning from the child cannot end up in front of its
        // "FIRST" or "LATER".
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(SINGLE_INSTANCE_CHILD), {QString::fromLatin1(key)});
        if (!child.waitForStarted(10000))
            return false;
        // Output can arrive in fragments, such as "FIR" and then "ST", so it is collected until a
        // newline is there. The loop also ends after 20 seconds or when the child exits, and the
        // missing newline then makes the result false.
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && !out.contains('\n') && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        *firstLine = out.left(out.indexOf('\n'));
        // On success the child is still running, and ending it is up to the caller. Anything read
        // after the first newline is dropped, which loses nothing as long as no message has been
        // sent to the child yet.
        return out.contains('\n');
    }

    // A later start on `key`, which must find a first instance and hand it
    // `message`; empty when it did, else what went wrong.
    static QString laterStartHandsOver(const QByteArray &key, const QByteArray &message)
    {
        // This guard ends when the function returns, like a later process that exits after its
        // handover, so callers wait for the message with no sender left.
        SingleApplication later(true, mainOptions, 1000, key);
        // Failures come back as text because QVERIFY cannot be used in a function that returns a
        // value. The caller compares with an empty string, and a mismatch then prints the reason.
        if (!later.anotherInstanceRunning())
            return QStringLiteral("the later start found no first instance");
        if (!later.sendToRunningInstance(message, 1000))
            return QStringLiteral("the later start could not hand its message over");
        return QString();
    }

private slots:
    // The domain and version are part of the name made without a key, so blockServerName_data
    // expects these same two strings. Qt Test calls this slot before any rows are built.
    void initTestCase()
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("velamobile.app"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.1.4"));
    }

    // The checksum is written in base 256 with the high digit first and no leading zeros. Digits 0
    // to 9 become "0" to "9"; larger ones have 87 added, modulo 256. Digit 169 therefore gives a
    // zero byte, so the text has to be handled with its length and not as a C string.
    void checksumText_data()
    {
        QTest::addColumn<int>("checksum");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero is one digit") << 0 << QByteArray("0");
        QTest::newRow("nine") << 9 << QByteArray("9");
        QTest::newRow("ten becomes a") << 10 << QByteArray("a");
        QTest::newRow("35 becomes z") << 35 << QByteArray("z");
        // 200 + 87 = 287, and 287 - 256 = 31, which is 0x1f.
        QTest::newRow("200 wraps past 255") << 200 << QByteArray("\x1f");
        QTest::newRow("two digits") << 0x0100 << QByteArray("10");
        // The high digit 0x2a is 42, and 42 + 87 = 129 = 0x81. The literal is split because a hex
        // escape takes in every hex digit that follows, so "\x815" would be read as one character.
        QTest::newRow("low digit below ten") << 0x2a05 << QByteArray("\x81" "5");
        // Each digit is 255, and 255 + 87 - 256 = 86, the letter "V".
        QTest::newRow("largest") << 0xffff << QByteArray("VV");
    }
    void checksumText()
    {
        QFETCH(int, checksum);
        QFETCH(QByteArray, text);
        // The cast picks the overload that writes out a given checksum; the one taking a
        // QByteArray computes the checksum of those bytes first.
        QCOMPARE(SingleApplicationPrivate::checksumText(quint16(checksum)), text);
    }

    // Ties the computation to the standard and not just to our own reference script. The check
    // value is 0x906e: 0x90 is 144, and 144 + 87 = 231 = 0xe7; 0x6e is 110, and 110 + 87 = 197 =
    // 0xc5.
    void checksumIsX25()
    {
        // The published check value of the X.25 CRC for "123456789".
        QCOMPARE(SingleApplicationPrivate::checksumText(QByteArray("123456789")), QByteArray("\xe7\xc5"));
    }

    void headerMatchesReference_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<quint32>("number");
        QTest::newRow("R first additional") << 'R' << quint32(1);
        QTest::newRow("N zero") << 'N' << quint32(0);
        // Four different bytes, sent as 05 03 02 01, so a wrong byte order cannot go unnoticed.
        QTest::newRow("S large number") << 'S' << quint32(0x01020305);
        // Does not fit a signed 32-bit number, so a signed conversion on the way would show.
        QTest::newRow("R all bits") << 'R' << quint32(0xffffffff);
    }
    void headerMatchesReference()
    {
        QFETCH(char, type);
        QFETCH(quint32, number);
        const QString name = nameFor("Vela Mobile");
        QByteArray out;
        // The script answers in hex because a header holds arbitrary bytes, which would not
        // survive as text output.
        QCOMPARE(TestSupport::runPython(referenceScript,
                                        {"header", name, QString(QLatin1Char(type)), QString::number(number)}, &out),
                 0);
        const QByteArray header = SingleApplicationPrivate::handshakeHeader(name, type, number);
        QCOMPARE(header.toHex(), out);

        char parsedType = 0;
        quint32 parsedNumber = 0;
        // The result is the length of the header alone, the offset at which the message starts.
        // Bytes already received behind the header must neither be counted nor disturb the
        // parsing.
        QCOMPARE(SingleApplicationPrivate::parseHeader(header + "trailing message", name, &parsedType, &parsedNumber),
                 header.size());
        QCOMPARE(parsedType, type);
        QCOMPARE(parsedNumber, number);
    }

    // Pins down the two results that are not a length: 0 means that more bytes are needed, -1 that
    // no further bytes can make the header valid. Confusing them would either drop slow clients or
    // keep hopeless ones waiting.
    void parseHeaderRefusesOrWaits()
    {
        const QString name = nameFor("Vela Mobile");
        const QByteArray good = rawHeader(name, 'R', 7);
        // Covers each incomplete length, from no bytes at all to a header lacking just its last
        // checksum digit. That last one must still count as unfinished, not as a wrong checksum.
        for (int n = 0; n < good.size(); ++n)
            QVERIFY2(SingleApplicationPrivate::parseHeader(good.left(n), name, nullptr, nullptr) == 0,
                     qPrintable(QString::number(n)));
        QCOMPARE(SingleApplicationPrivate::parseHeader(rawHeader(name, 'R', 7, true), name, nullptr, nullptr), -1);
        // The checksum is right for the type X, so the type alone can be the reason for the
        // refusal. In the same way, the next header is valid in itself but made for another name.
        QCOMPARE(SingleApplicationPrivate::parseHeader(rawHeader(name, 'X', 7), name, nullptr, nullptr), -1);
        QCOMPARE(SingleApplicationPrivate::parseHeader(rawHeader(nameFor("Other"), 'R', 7), name, nullptr, nullptr), -1);
        // A wrong beginning is refused before the rest arrives.
        QCOMPARE(SingleApplicationPrivate::parseHeader(QByteArray("#"), name, nullptr, nullptr), -1);
    }

    // Lists what goes into the hash, in order; the script joins the pieces without a separator, so
    // the order matters. With a key, the version stays out even though mainOptions does not
    // exclude it, so different versions using one key meet in the same instance.
    void blockServerName_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("hashedPieces");
        const QString user = Platform::loginName();
        // The path enters the hash in lower case, so spellings that differ only in case give one
        // name.
        const QString exe = QCoreApplication::applicationFilePath().toLower();
        const QStringList names{"SingleApplication", "Vela Mobile", "Vela", "velamobile.app"};
        QTest::newRow("key per user") << QByteArray("Vela Mobile") << int(mainOptions) << QStringList{"Vela Mobile", user};
        QTest::newRow("key for all users") << QByteArray("Vela Mobile") << int(SingleApplication::ExcludeAppPath)
                                           << QStringList{"Vela Mobile"};
        QTest::newRow("no key, everything") << QByteArray() << 0 << names + QStringList{"4.1.4", exe};
        QTest::newRow("no key, no version") << QByteArray() << int(SingleApplication::ExcludeAppVersion)
                                            << names + QStringList{exe};
        // mainOptions leaves out the path and adds the login name, while the version remains
        // because only ExcludeAppVersion removes it.
        QTest::newRow("no key, no path, per user") << QByteArray() << int(mainOptions)
                                                   << names + QStringList{"4.1.4", user};
    }
    void blockServerName()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, options);
        QFETCH(QStringList, hashedPieces);
        QByteArray out;
        QCOMPARE(TestSupport::runPython(referenceScript, QStringList{"name"} + hashedPieces, &out), 0);
        const QString name = SingleApplicationPrivate::makeBlockServerName(
            key, SingleApplication::Options(options), Platform::loginName());
        QCOMPARE(name, QString::fromLatin1(out));
        // Base64 can contain a slash, but the name also serves as a file name in the temporary
        // folder, where a slash would point into a subfolder. The hash text has "_" in its place.
        QVERIFY(!name.contains('/'));
    }

    // The login name is a parameter, so two users can be compared without a second account on the
    // machine.
    void usersGetTheirOwnInstance()
    {
        QVERIFY(SingleApplicationPrivate::makeBlockServerName("Vela Mobile", mainOptions, "anna")
                != SingleApplicationPrivate::makeBlockServerName("Vela Mobile", mainOptions, "ben"));
    }

    void secondStartHandsOverItsMessage()
    {
        const QByteArray key = freshKey();
        SingleApplication first(true, mainOptions, 1000, key);
        QVERIFY(!first.anotherInstanceRunning());
        QCOMPARE(first.instanceId(), 0u);
        // A first instance has nobody above it, so sending must report failure and not deliver the
        // message to itself.
        QVERIFY(!first.sendToRunningInstance("nobody to send to", 1000));
        QSignalSpy messages(&first, &SingleApplication::receivedMessage);
        QSignalSpy started(&first, &SingleApplication::instanceStarted);

        // The space and the accented letter, two bytes in UTF-8, show that the message passes
        // through byte for byte.
        const QByteArray path = QStringLiteral("/home/anna/Downloads/Order 12 \u00e9.vela").toUtf8();
        // The second round expects 2 although the first later start has already ended: the count
        // goes up with each start and does not fall when one leaves.
        for (quint32 expectedId : {1u, 2u}) {
            auto second = std::make_unique<SingleApplication>(true, mainOptions, 1000, key);
            QVERIFY(second->anotherInstanceRunning());
            QCOMPARE(second->instanceId(), expectedId);
            QVERIFY(second->sendToRunningInstance(path, 1000));
            // Ended before the wait, because a real later process exits right after sending and
            // its message must still arrive.
            second.reset();
            QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
            QCOMPARE(messages.at(0).at(0).toUInt(), expectedId);
            QCOMPARE(messages.at(0).at(1).toByteArray(), path);
            // Without this, the next round would see the old message and pass or fail on that.
            messages.clear();
        }
        // A start without a file still asks for the window.
        {
            SingleApplication second(true, mainOptions, 1000, key);
            QVERIFY(second.sendToRunningInstance(QByteArray(), 1000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
        QCOMPARE(messages.at(0).at(1).toByteArray(), QByteArray());
        // These options lack SecondaryNotification, so later starts deliver messages without being
        // announced.
        QCOMPARE(started.count(), 0);
    }

    void endingFirstInstanceFreesTheName()
    {
        const QByteArray key = freshKey();
        {
            // Locals are destroyed in reverse order, so the later start goes before the first
            // instance and nobody holds the name after the brace.
            SingleApplication first(true, mainOptions, 1000, key);
            SingleApplication second(true, mainOptions, 1000, key);
            QCOMPARE(second.instanceId(), 1u);
        }
        SingleApplication again(true, mainOptions, 1000, key);
        QVERIFY(!again.anotherInstanceRunning());
        SingleApplication next(true, mainOptions, 1000, key);
        QCOMPARE(next.instanceId(), 1u); // the count starts again
    }

    void serverAdmitsOnlyThisUser()
    {
        SingleApplication first(true, mainOptions, 1000, freshKey());
        // On Unix, QLocalServer turns a plain name into a socket file in the temporary folder.
        const QString socketPath = QDir::tempPath() + "/" + first.blockServerName();
        QFileInfo info(socketPath);
        QVERIFY2(info.exists(), qPrintable(socketPath));
        // Collects the group and other bits only. The owner's own rights are not part of the
        // check.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                               | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(int(info.permissions() & others), 0);
    }

    void connectionsByHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // sent after the header
        // The first character becomes the header type. For "empty" that letter goes unused, as no
        // header is built.
        QTest::addColumn<QString>("kind"); // type letter, then how the header is spoilt
        QTest::addColumn<int>("started");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("R with message") << QByteArray("C:/orders/a.vela") << "R" << 0 << true << QByteArray("C:/orders/a.vela");
        QTest::newRow("R without message") << QByteArray() << "R" << 0 << true << QByteArray();
        QTest::newRow("N announces") << QByteArray() << "N" << 1 << false << QByteArray();
        // Without SecondaryNotification and without an earlier N, this type must cause neither
        // signal.
        QTest::newRow("S unannounced without notify") << QByteArray() << "S" << 0 << false << QByteArray();
        QTest::newRow("wrong checksum") << QByteArray("x") << "R bad-sum" << 0 << false << QByteArray();
        QTest::newRow("type X") << QByteArray("x") << "X" << 0 << false << QByteArray();
        QTest::newRow("other name") << QByteArray("x") << "R other-name" << 0 << false << QByteArray();
        // Nothing may follow the short header here: a further byte would take the place of the
        // missing checksum digit and turn the case into a wrong checksum.
        QTest::newRow("short header") << QByteArray() << "R short" << 0 << false << QByteArray();
        QTest::newRow("nothing at all") << QByteArray() << "empty" << 0 << false << QByteArray();
    }
    void connectionsByHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(int, started);
        QFETCH(bool, delivered);
        QFETCH(QByteArray, message);

        const QByteArray key = freshKey();
        SingleApplication first(true, mainOptions, 1000, key);
        const QString name = first.blockServerName();
        QSignalSpy messages(&first, &SingleApplication::receivedMessage);
        QSignalSpy starts(&first, &SingleApplication::instanceStarted);

        QByteArray header;
        const char type = kind.at(0).toLatin1();
        if (kind.endsWith("bad-sum"))
            header = rawHeader(name, type, 3, true);
        else if (kind.endsWith("other-name"))
            header = rawHeader(nameFor("other " + key), type, 3);
        else if (kind.endsWith("short"))
            header = rawHeader(name, type, 3).chopped(1);
        else if (kind != "empty")
            header = rawHeader(name, type, 3);
        writeAndClose(name, header + bytes);

        // A good connection behind it: once that one is through, the one
        // under test has been handled too.
        writeAndClose(name, rawHeader(name, 'R', 9) + "marker");
        // The emptiness test must come first, since last() needs an element. The text is compared
        // because the message under test may arrive before the marker.
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() && messages.last().at(1).toByteArray() == "marker", 5000);
        // Takes the marker out, so the counts below concern only the connection under test.
        messages.removeLast();

        QCOMPARE(starts.count(), started);
        QCOMPARE(messages.count(), delivered ? 1 : 0);
        if (delivered) {
            QCOMPARE(messages.at(0).at(0).toUInt(), 3u);
            QCOMPARE(messages.at(0).at(1).toByteArray(), message);
        }
    }

    // The header carries all 32 bits, but the signal reports just the lowest eight: 0x01020305
    // arrives as 5. Reported ids therefore repeat after 255.
    void instanceIdIsTheLowByte()
    {
        SingleApplication first(true, mainOptions, 1000, freshKey());
        QSignalSpy messages(&first, &SingleApplication::receivedMessage);
        writeAndClose(first.blockServerName(), rawHeader(first.blockServerName(), 'R', 0x01020305) + "m");
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
        QCOMPARE(messages.at(0).at(0).toUInt(), 5u);
    }

    // The header has to be complete within a time limit that lies between the 40 ms accepted here
    // and the 400 ms refused. "header finished late" shows that an early first piece is not
    // enough. Pieces of a message must come out joined, as one message.
    void pacedConnections_data()
    {
        QTest::addColumn<QStringList>("steps"); // "delay:what", what = header | header-a | header-b | hex bytes
        QTest::addColumn<bool>("delivered");
        QTest::newRow("header in two pieces in time")
            << QStringList{"0:header-a", "40:header-b", "0:" + QByteArray("/tmp/a.vela").toHex()} << true;
        QTest::newRow("message in pieces after the header")
            << QStringList{"0:header", "120:" + QByteArray("/tmp/").toHex(), "120:" + QByteArray("a.vela").toHex()}
            << true;
        QTest::newRow("late header") << QStringList{"400:header", "0:" + QByteArray("/tmp/a.vela").toHex()} << false;
        QTest::newRow("header finished late")
            << QStringList{"0:header-a", "400:header-b", "0:" + QByteArray("/tmp/a.vela").toHex()} << false;
    }
    void pacedConnections()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, delivered);
        SingleApplication first(true, mainOptions, 1000, freshKey());
        const QString name = first.blockServerName();
        QSignalSpy messages(&first, &SingleApplication::receivedMessage);

        const QByteArray header = rawHeader(name, 'R', 4);
        QStringList args{"-c", pacedClientScript, QDir::tempPath() + "/" + name};
        for (QString step : steps) {
            // The two longer words must be replaced before "header", which is contained in both;
            // the other way round, "header-a" would become the whole header followed by "-a". The
            // cut after ten bytes falls inside the name, so the first piece is a valid beginning.
            step.replace("header-a", header.left(10).toHex());
            step.replace("header-b", header.mid(10).toHex());
            step.replace("header", header.toHex());
            args << step;
        }
        QProcess client;
        client.start(QStringLiteral(VELA_PYTHON), args);
        QVERIFY(client.waitForStarted(5000));
        // Waits with the event loop running, because the guard lives in this same thread.
        // QProcess::waitForFinished would hold up its events while the client is sending.
        QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, 10000);
        // A client that was cut off may notice it (3) or finish writing first (0), depending on
        // timing, so both are accepted. Whether the message arrived is judged below.
        QVERIFY2(client.exitStatus() == QProcess::NormalExit && (client.exitCode() == 0 || client.exitCode() == 3), client.readAllStandardError());

        writeAndClose(name, rawHeader(name, 'R', 9) + "marker");
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() && messages.last().at(1).toByteArray() == "marker", 5000);
        messages.removeLast();
        QCOMPARE(messages.count(), delivered ? 1 : 0);
        if (delivered) {
            QCOMPARE(messages.at(0).at(0).toUInt(), 4u);
            QCOMPARE(messages.at(0).at(1).toByteArray(), QByteArray("/tmp/a.vela"));
        }
    }

    // A message is a file path or an address; a client that goes on sending
    // past the limit is cut off and its bytes dropped, not kept in memory.
    void oversizedMessageIsDropped_data()
    {
        // The limit counts message bytes without the header: 65536 still pass, 65537 do not.
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("a path") << 300 << true;
        QTest::newRow("at the limit") << 64 * 1024 << true;
        QTest::newRow("one byte over") << 64 * 1024 + 1 << false;
        QTest::newRow("endless") << 8 * 1024 * 1024 << false;
    }
    void oversizedMessageIsDropped()
    {
        QFETCH(int, bytes);
        QFETCH(bool, delivered);
        SingleApplication first(true, mainOptions, 1000, freshKey());
        const QString name = first.blockServerName();
        QSignalSpy messages(&first, &SingleApplication::receivedMessage);
        // Has to be set before the client starts. It also makes the warning compulsory, as Qt Test
        // fails a case whose expected message never appears.
        if (!delivered)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Single instance: a message of more than 65536 "
                                                                  "bytes from instance 4 was dropped$"));

        QProcess client;
        client.start(QStringLiteral(VELA_PYTHON), {"-c", floodClientScript, QDir::tempPath() + "/" + name,
                                                    QString::fromLatin1(rawHeader(name, 'R', 4).toHex()),
                                                    QString::number(bytes)});
        QVERIFY(client.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, 20000);
        QVERIFY2(client.exitStatus() == QProcess::NormalExit && (client.exitCode() == 0 || client.exitCode() == 3),
                 client.readAllStandardError());

        // Here the marker also proves that the guard goes on serving others after it has cut a
        // client off.
        writeAndClose(name, rawHeader(name, 'R', 9) + "marker");
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() && messages.last().at(1).toByteArray() == "marker", 5000);
        messages.removeLast();
        QCOMPARE(messages.count(), delivered ? 1 : 0);
        if (delivered)
            QCOMPARE(messages.at(0).at(1).toByteArray(), QByteArray(bytes, 'a'));
    }

    void notifyModeAnnouncesAdditionalInstances()
    {
        const QByteArray key = freshKey();
        // Both guards get the same options, so that the later one announces itself and the first
        // one listens for it.
        const auto options = mainOptions | SingleApplication::SecondaryNotification;
        SingleApplication first(true, options, 1000, key);
        QSignalSpy started(&first, &SingleApplication::instanceStarted);
        QSignalSpy messages(&first, &SingleApplication::receivedMessage);
        {
            SingleApplication second(true, options, 1000, key);
            QVERIFY(second.anotherInstanceRunning());
            // Waiting for the announcement before sending makes sure that the connection is
            // already established when the message goes out.
            QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 5000);
            // Later messages ride on the announcing connection.
            QVERIFY(second.sendToRunningInstance("later", 1000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
        QCOMPARE(messages.at(0).at(1).toByteArray(), QByteArray("later"));
    }

    void unreachableFirstInstanceIsTakenOver()
    {
        // A block that says a first instance runs, but nobody listens: what a
        // crashed instance leaves while another process still holds the block.
        const QByteArray key = freshKey();
        // Stands in for the other process: while it stays attached, the block outlives every guard
        // that comes and goes below.
        QSharedMemory holder(nameFor(key));
        QVERIFY2(holder.create(8), qPrintable(holder.errorString()));
        holder.lock();
        // Only the flag is set and no process number is recorded, so the start below has no dead
        // process to recognise and must wait for an answer.
        static_cast<SingleApplicationPrivate::Block *>(holder.data())->primary = true;
        holder.unlock();

        QElapsedTimer timer;
        timer.start();
        auto start = std::make_unique<SingleApplication>(true, mainOptions, 300, key);
        QVERIFY(!start->anotherInstanceRunning());
        // The start may give up only after its 300 ms have passed; 50 ms are allowed for timer
        // inaccuracy. The upper bound is wide, to suit slow machines.
        QVERIFY(timer.elapsed() >= 250);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(start->instanceId(), 0u);

        QSignalSpy messages(start.get(), &SingleApplication::receivedMessage);
        QCOMPARE(laterStartHandsOver(key, "/tmp/b.vela"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
        QCOMPARE(messages.at(0).at(1).toByteArray(), QByteArray("/tmp/b.vela"));

        // Ended by hand while the holder is still attached, so that the block can be inspected
        // afterwards: an orderly end must clear the flag.
        start.reset();
        holder.lock();
        QVERIFY(!static_cast<SingleApplicationPrivate::Block *>(holder.data())->primary);
        holder.unlock();
    }

    // A first instance that crashed while another process held the block
    // (so the block outlived it, flag set): the next start sees from the
    // recorded process that nobody can answer and takes over at once.
    void killedFirstInstanceIsReplacedAtOnce()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a killed child process");
#else
        const QByteArray key = freshKey();
        QProcess first;
        QByteArray out;
        QVERIFY(startChild(first, key, &out));
        QCOMPARE(out, QByteArray("FIRST"));
        // Attaches to the block the child made instead of creating one. From here on two processes
        // hold it, so it survives the kill with its contents.
        QSharedMemory holder(nameFor(key));
        QVERIFY2(holder.attach(), qPrintable(holder.errorString()));
        holder.lock();
        // Points into the shared memory itself, so the same pointer later shows what the next
        // start has written. It is valid only while the holder stays attached, and is read under
        // the lock.
        const auto *recorded = static_cast<const SingleApplicationPrivate::Block *>(holder.constData());
        QVERIFY(recorded->primary);
        QCOMPARE(qint64(recorded->primaryPid), first.processId());
        holder.unlock();
        first.kill();
        // Also collects the dead child. Until that happens, Unix keeps its process number in use,
        // and the next start could take it for a living process.
        QVERIFY(first.waitForFinished(10000));

        // A wait for an answer would last the whole timeout.
        const int timeout = 20000;
        QElapsedTimer timer;
        timer.start();
        auto next = std::make_unique<SingleApplication>(true, mainOptions, timeout, key);
        // Half the timeout separates the two outcomes clearly: a start that waited for an answer
        // would need about 20 seconds.
        QVERIFY2(timer.elapsed() < timeout / 2, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!next->anotherInstanceRunning());
        QCOMPARE(next->instanceId(), 0u);
        // The takeover reuses the existing block: the flag is set again, the process number is now
        // that of this test, and the count is back at 0.
        holder.lock();
        QVERIFY(recorded->primary);
        QCOMPARE(qint64(recorded->primaryPid), QCoreApplication::applicationPid());
        QCOMPARE(recorded->secondaryCount, 0u);
        holder.unlock();

        // It is the first instance: a later start hands over to it.
        QSignalSpy messages(next.get(), &SingleApplication::receivedMessage);
        QCOMPARE(laterStartHandsOver(key, "/tmp/c.vela"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
        QCOMPARE(messages.at(0).at(1).toByteArray(), QByteArray("/tmp/c.vela"));
#endif
    }

    // A first instance that lives but does not answer now (busy, or stopped
    // here) is no crash: a later start leaves it in charge and hands its
    // message over, to be read once it answers again.
    void busyFirstInstanceKeepsItsPlace()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs a stopped child process");
#else
        const QByteArray key = freshKey();
        QProcess first;
        QByteArray out;
        QVERIFY(startChild(first, key, &out));
        QCOMPARE(out, QByteArray("FIRST"));
        // SIGSTOP cannot be caught or ignored. The process still exists but runs no code, so the
        // later start finds it alive and silent.
        QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
        // This works while the child is stopped because the system itself queues the connection
        // and its bytes for the listening socket. Had the later start taken over, the helper would
        // return its "found no first instance" text.
        QCOMPARE(laterStartHandsOver(key, "/tmp/d.vela"), QString());
        QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
        QByteArray said;
        QElapsedTimer t;
        t.start();
        // Collects the output piece by piece, since the expected line may be split between two
        // reads.
        while (t.elapsed() < 10000 && !said.contains("MESSAGE /tmp/d.vela")) {
            first.waitForReadyRead(100);
            said += first.readAllStandardOutput();
        }
        QVERIFY2(said.contains("MESSAGE /tmp/d.vela"), said.constData());
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        // A killed instance leaves its socket file, its block and the
        // block's lock behind.
        QLocalServer::removeServer(nameFor(key));
        // Follows waitForFinished, so the child is gone before its name is cleared. No later guard
        // uses this key, so nothing else would tidy up.
        InstanceBlock::removeBlock(nameFor(key));
#endif
    }
};

// Supplies the main function. The moc include after it is needed because a class with Q_OBJECT is
// defined in this source file and not in a header.
VELA_TEST_MAIN(TestSingleApplication)
#include "tst_singleapplication.moc"
