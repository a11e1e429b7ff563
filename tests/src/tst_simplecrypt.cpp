/*
 * Checks SimpleCrypt in both directions against a separate Python implementation, then checks what
 * it refuses. The shared cases travel to the script as hex inside JSON, and the C++ side can be
 * given a fixed random byte so that both envelopes must agree byte for byte. initTestCase runs the
 * script once and keeps its envelopes for the comparison rows. The remaining tests change the key,
 * the flags, single bytes or the length, and expect an empty result together with a particular
 * error code.
 */
#include "randomsource.h"
#include "simplecrypt.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A key of the tests' own; the application's key is configuration.
constexpr quint64 testKey = Q_UINT64_C(0x5be1c0a39f27d416);

// An implementation of the envelope written from its description alone, so
// that our scrambler is checked against something it does not share code
// with: version 3, flags, a random byte, CRC-16 (ISO 3309) or SHA-1, the data
// (qCompress form when flag 01), chained with the key bytes.
const char *pythonScrambler = R"PY(
import sys, json, zlib, struct, hashlib

def crc16(data):
    crc = 0xffff
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return (~crc) & 0xffff

def qcompress(d):
    return struct.pack('>I', len(d)) + zlib.compress(d, 9) if d else b'\0\0\0\0'

def keybytes(key):
    return [(key >> (8 * i)) & 0xff for i in range(8)]

def chain(key, body):
    kb, out, prev = keybytes(key), bytearray(), 0
    for i, b in enumerate(body):
        prev = b ^ kb[i % 8] ^ prev
        out.append(prev)
    return bytes(out)

def seal(key, flags, rnd, integrity, data):
    return bytes([3, flags]) + chain(key, bytes([rnd]) + integrity + data)

def encrypt(key, data, policy, check, rnd):
    flags = 0
    if policy == 1:
        data, flags = qcompress(data), flags | 1
    elif policy == 0:
        c = qcompress(data)
        if len(c) < len(data):
            data, flags = c, flags | 1
    integrity = b''
    if check == 1:
        integrity, flags = struct.pack('>H', crc16(data)), flags | 2
    elif check == 2:
        integrity, flags = hashlib.sha1(data).digest(), flags | 4
    return seal(key, flags, rnd, integrity, data)

def decrypt(key, env):
    if len(env) < 3 or env[0] != 3:
        return None
    flags, kb, body, prev = env[1], keybytes(key), bytearray(), 0
    for i, c in enumerate(env[2:]):
        body.append(c ^ prev ^ kb[i % 8])
        prev = c
    body = bytes(body[1:])
    if flags & 2:
        if len(body) < 2 or struct.unpack('>H', body[:2])[0] != crc16(body[2:]):
            return None
        body = body[2:]
    elif flags & 4:
        if len(body) < 20 or body[:20] != hashlib.sha1(body[20:]).digest():
            return None
        body = body[20:]
    if flags & 1:
        n = struct.unpack('>I', body[:4])[0]
        body = zlib.decompress(body[4:]) if n else b''
    return body

key = int(sys.argv[2], 16)
cases = json.loads(sys.argv[3]) if len(sys.argv) > 3 else []
out = {}
if sys.argv[1] == 'encrypt':
    for name, c in cases.items():
        out[name] = encrypt(key, bytes.fromhex(c['plain']), c['policy'], c['check'], c['rnd']).hex()
elif sys.argv[1] == 'decrypt':
    for name, env in cases.items():
        p = decrypt(key, bytes.fromhex(env))
        out[name] = None if p is None else p.hex()
elif sys.argv[1] == 'crafted':
    zeros = zlib.compress(b'\0' * (100 << 20), 9)
    stream = zlib.compress(b'hello world, hello world', 9)
    bodies = {
        'absurd claimed length': struct.pack('>I', 0x7fffffff) + stream,
        'broken stream': struct.pack('>I', 24) + stream[:-6],
        'stream beyond the limit': struct.pack('>I', 16) + zeros,
        'length without stream': struct.pack('>I', 24),
        'too short for a length': b'\x00\x01',
    }
    for name, body in bodies.items():
        out[name] = seal(key, 1 | 4, 0x5a, hashlib.sha1(body).digest(), body).hex()
print(json.dumps(out))
)PY";

// Runs the script in one of its modes: encrypt, decrypt or crafted. The key is passed in hex
// because the script parses it with base 16. A failed run only warns here; without valid JSON on
// its output the returned object is empty, so callers must check the size of what they get, as
// each of them does.
QJsonObject runScrambler(const QString &mode, const QJsonObject &cases = QJsonObject())
{
    QByteArray out, err;
    const QStringList args{mode, QString::number(testKey, 16),
                           QString::fromUtf8(QJsonDocument(cases).toJson(QJsonDocument::Compact))};
    const int rc = TestSupport::runPython(QString::fromUtf8(pythonScrambler), args, &out, 60000, &err);
    if (rc != 0)
        qWarning() << "python scrambler failed" << rc << err;
    return QJsonDocument::fromJson(out).object();
}

// The input of one envelope. The fields are filled by position in vectorCases and failures_data,
// so their order matters. The random byte is the first byte of the enciphered body.
struct Case {
    QByteArray plain;
    SimpleCrypt::CompressionPolicy policy;
    SimpleCrypt::IntegrityCheck check;
    quint8 random;
};

// The name of a case is its JSON key, its row name and its lookup key at once. A duplicate name
// would silently drop one case, and the size checks would not notice because they count the same
// map.
QMap<QString, Case> vectorCases()
{
    // 23 bytes repeated 40 times give 920 bytes, enough repetition for CompressWhenSmaller to
    // choose compression.
    const QByteArray repetitive = QByteArray("user:alice;role:fitter;").repeated(40);
    // The escapes are the two UTF-8 bytes of one accented letter. A hex escape takes in every hex
    // digit that follows, so the next character must not be one; here it is a t.
    const QByteArray record = QByteArrayLiteral("{\"email\":\"sales@example.com\",\"pw\":\"S3cr\xc3\xa9t!\"}");
    // Empty input differs by policy. Its qCompress form is four zero bytes: CompressAlways stores
    // those, while CompressWhenSmaller keeps the empty data, because 4 is not less than 0. The
    // random bytes include both ends of the range, 0x00 and 0xff.
    return {
        {"empty, checksum", {QByteArray(), SimpleCrypt::CompressWhenSmaller, SimpleCrypt::IntegrityChecksum, 0x00}},
        {"empty, compressed always", {QByteArray(), SimpleCrypt::CompressAlways, SimpleCrypt::IntegrityHash, 0x11}},
        {"short record, checksum", {record, SimpleCrypt::CompressWhenSmaller, SimpleCrypt::IntegrityChecksum, 0x7f}},
        {"short record, sha1", {record, SimpleCrypt::CompressWhenSmaller, SimpleCrypt::IntegrityHash, 0xff}},
        {"short record, no check", {record, SimpleCrypt::CompressNever, SimpleCrypt::IntegrityNone, 0x80}},
        {"short record, compressed always", {record, SimpleCrypt::CompressAlways, SimpleCrypt::IntegrityChecksum, 0x01}},
        {"repetitive, checksum", {repetitive, SimpleCrypt::CompressWhenSmaller, SimpleCrypt::IntegrityChecksum, 0x42}},
        {"repetitive, sha1", {repetitive, SimpleCrypt::CompressWhenSmaller, SimpleCrypt::IntegrityHash, 0xa5}},
        {"repetitive, never compressed", {repetitive, SimpleCrypt::CompressNever, SimpleCrypt::IntegrityHash, 0x33}},
        {"binary bytes", {QByteArray::fromHex("00ff10e0c3a9000102"), SimpleCrypt::CompressNever, SimpleCrypt::IntegrityChecksum, 0x9c}},
    };
}

// Enciphers a case with its own random byte in place of the system's, which makes the envelope
// repeatable.
QByteArray encryptWith(const Case &c)
{
    FixedRandomSource fixed({c.random});
    // RandomSource now points at a local object. It must be uninstalled before this function is
    // left, so an early return added in between would leave a dangling pointer for the next
    // encryption.
    RandomSource::install(&fixed);
    SimpleCrypt crypt(testKey);
    crypt.setCompressionPolicy(c.policy);
    crypt.setIntegrityCheck(c.check);
    const QByteArray env = crypt.encryptToByteArray(c.plain);
    RandomSource::install(nullptr);
    return env;
}

} // namespace

class TestSimpleCrypt : public QObject
{
    Q_OBJECT

    QJsonObject m_pythonEnvelopes;

private slots:
    // Has the script encipher every case up front, so Python starts once and not again for each
    // row.
    void initTestCase()
    {
        QJsonObject cases;
        const auto all = vectorCases();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            // Plain bytes go as hex because a JSON string cannot carry arbitrary bytes. The enums
            // go as their numbers, and the script relies on them: policy 0 compresses when smaller
            // and 1 always, check 1 is the CRC and 2 is SHA-1. Renumbering the enums would break
            // the comparison.
            cases.insert(it.key(), QJsonObject{{"plain", QString::fromLatin1(it->plain.toHex())},
                                               {"policy", int(it->policy)},
                                               {"check", int(it->check)},
                                               {"rnd", int(it->random)}});
        }
        m_pythonEnvelopes = runScrambler(QStringLiteral("encrypt"), cases);
        QCOMPARE(m_pythonEnvelopes.size(), all.size());
    }

    // Rows carry just the name and the test looks the case up again, so Case needs no Qt meta
    // type.
    void matchesIndependentImplementation_data()
    {
        QTest::addColumn<QString>("name");
        const auto all = vectorCases();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }
    void matchesIndependentImplementation()
    {
        QFETCH(QString, name);
        const Case c = vectorCases().value(name);
        const QByteArray python = QByteArray::fromHex(m_pythonEnvelopes.value(name).toString().toLatin1());
        // A missing name would decode to an empty array; this stops the row before it compares
        // against nothing.
        QVERIFY(!python.isEmpty());

        // Same random byte, same zlib: the same envelope, byte for byte.
        const QByteArray ours = encryptWith(c);
        QCOMPARE(ours.toHex(), python.toHex());

        SimpleCrypt crypt(testKey);
        crypt.setIntegrityCheck(SimpleCrypt::IntegrityNone); // reading follows the envelope's flags
        QCOMPARE(crypt.decryptToByteArray(python), c.plain);
        QCOMPARE(crypt.lastErrorCode(), SimpleCrypt::ErrorNone);
    }

    void independentImplementationReadsOurs()
    {
        QJsonObject envelopes;
        const auto all = vectorCases();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            SimpleCrypt crypt(testKey); // the system's random byte this time
            crypt.setCompressionPolicy(it->policy);
            crypt.setIntegrityCheck(it->check);
            envelopes.insert(it.key(), QString::fromLatin1(crypt.encryptToByteArray(it->plain).toHex()));
        }
        // The other direction: the script reads envelopes made with random bytes it was never
        // told, so it has to find and drop that byte by position.
        const QJsonObject plain = runScrambler(QStringLiteral("decrypt"), envelopes);
        QCOMPARE(plain.size(), all.size());
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            QCOMPARE(QByteArray::fromHex(plain.value(it.key()).toString().toLatin1()), it->plain);
    }

    void envelopeLayout()
    {
        // Empty input: version, flags and a body of the random byte plus the
        // integrity bytes.
        SimpleCrypt crypt(testKey);
        // A new object uses the checksum, so empty input gives 5 bytes: version, flags, random
        // byte and two CRC bytes.
        QCOMPARE(crypt.encryptToByteArray(QByteArray()).size(), 2 + 1 + 2);
        // Only the checksum flag is set. The compression flag stays clear because compressing
        // nothing would make it longer.
        QCOMPARE(crypt.encryptToByteArray(QByteArray()).at(1), char(0x02));
        crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
        // A SHA-1 digest is 20 bytes, which makes 23 in all.
        QCOMPARE(crypt.encryptToByteArray(QByteArray()).size(), 2 + 1 + 20);

        // Compress-when-smaller: short incompressible data stays plain, long
        // repetitive data is compressed.
        crypt.setIntegrityCheck(SimpleCrypt::IntegrityChecksum);
        const QByteArray shortEnv = crypt.encryptToByteArray("Xq7#");
        QCOMPARE(shortEnv.at(1) & 0x01, 0);
        // The length field of the qCompress form alone takes 4 bytes, so four bytes of data can
        // never get smaller. They stay plain: 2 + 1 + 2 + 4 = 9.
        QCOMPARE(shortEnv.size(), 2 + 1 + 2 + 4);
        const QByteArray longEnv = crypt.encryptToByteArray(QByteArray(2000, 'a'));
        QCOMPARE(longEnv.at(1) & 0x01, 0x01);
        QVERIFY(longEnv.size() < 100);
        QCOMPARE(crypt.decryptToByteArray(longEnv), QByteArray(2000, 'a'));
    }

    // Each body byte is chained to the enciphered byte before it, so a different first byte
    // carries through to the end. With random bytes 0x01 and 0x05, for example, the two bodies
    // differ by 0x04 at every position.
    void randomByteChangesEveryOutputByte()
    {
        SimpleCrypt crypt(testKey);
        const QByteArray plain("alice@example.com:fitter");
        QByteArray a, b;
        // The system generator may repeat a byte; a few tries make that moot.
        for (int i = 0; i < 8 && a == b; ++i) {
            a = crypt.encryptToByteArray(plain);
            b = crypt.encryptToByteArray(plain);
        }
        // Should all tries have drawn equal bytes, the test stops here with a clear cause.
        QVERIFY(a != b);
        // Starts at 2 because version and flags are not enciphered and are the same in both
        // envelopes.
        for (int i = 2; i < a.size(); ++i)
            QVERIFY2(a.at(i) != b.at(i), qPrintable(QString::number(i)));
        QCOMPARE(crypt.decryptToByteArray(a), plain);
        QCOMPARE(crypt.decryptToByteArray(b), plain);
    }

    void failures_data()
    {
        QTest::addColumn<quint64>("key");
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<int>("error");
        // "payload" is 7 bytes, so this envelope has 12: version, flags, random byte, two CRC
        // bytes and the data. The rows below change one thing in it, except for the row that
        // builds its own.
        const QByteArray good = encryptWith({"payload", SimpleCrypt::CompressNever, SimpleCrypt::IntegrityChecksum, 7});
        QTest::newRow("no key") << quint64(0) << good << int(SimpleCrypt::ErrorNoKeySet);
        QByteArray v2 = good;
        v2[0] = 2;
        QTest::newRow("version 2") << testKey << v2 << int(SimpleCrypt::ErrorUnknownVersion);
        // An envelope of empty data without a check is 3 bytes long. Setting the checksum flag
        // then promises two CRC bytes that are not there.
        QTest::newRow("checksum but too short") << testKey << encryptWith({"", SimpleCrypt::CompressNever, SimpleCrypt::IntegrityNone, 1}).replace(1, 1, "\x02")
                                                << int(SimpleCrypt::ErrorIntegrityFailed);
        // With the SHA-1 flag, 20 digest bytes are expected after the random byte, but only 9
        // bytes follow it.
        QTest::newRow("sha1 but too short") << testKey << QByteArray(good).replace(1, 1, "\x04") << int(SimpleCrypt::ErrorIntegrityFailed);
        // The changed bit lies in the second key byte, which is used for body positions 1 and 9.
        // Those are the first CRC byte and the last letter of "payload", so stored and computed
        // checksum no longer agree.
        QTest::newRow("wrong key") << (testKey ^ 0x100) << good << int(SimpleCrypt::ErrorIntegrityFailed);
        // 0x03 is checksum plus compressed. The checksum covers the data but not the flags, so it
        // still matches; the refusal has to come from unpacking, which finds no zlib stream.
        QTest::newRow("compressed flag on plain data") << testKey << QByteArray(good).replace(1, 1, "\x03") << int(SimpleCrypt::ErrorIntegrityFailed);
    }
    void failures()
    {
        QFETCH(quint64, key);
        QFETCH(QByteArray, envelope);
        QFETCH(int, error);
        SimpleCrypt crypt(key);
        // ignoreMessage also expects the message: the test fails if it does not appear. It is
        // therefore announced just for the two errors that print one.
        if (error == SimpleCrypt::ErrorNoKeySet)
            QTest::ignoreMessage(QtDebugMsg, "No key set.");
        if (error == SimpleCrypt::ErrorUnknownVersion)
            QTest::ignoreMessage(QtDebugMsg, "Invalid version or not a cyphertext.");
        QVERIFY(crypt.decryptToByteArray(envelope).isEmpty());
        QCOMPARE(int(crypt.lastErrorCode()), error);
    }

    void noKeyCannotScramble()
    {
        SimpleCrypt crypt(0);
        QTest::ignoreMessage(QtDebugMsg, "No key set.");
        // Without a key the result is empty; the plain text is not handed back.
        QVERIFY(crypt.encryptToByteArray("secret").isEmpty());
        QCOMPARE(crypt.lastErrorCode(), SimpleCrypt::ErrorNoKeySet);
    }

    // An input below the 3-byte minimum gives an empty result but sets no error and prints
    // nothing, so lastErrorCode still holds what an earlier call left. The first call puts a known
    // error there to make that visible.
    void tooShortLeavesErrorAlone()
    {
        SimpleCrypt crypt(testKey);
        QTest::ignoreMessage(QtDebugMsg, "Invalid version or not a cyphertext.");
        // The length is given because the literal contains zero bytes, at which the one-argument
        // constructor would stop.
        QVERIFY(crypt.decryptToByteArray(QByteArray("\x02\x00\x00\x00", 4)).isEmpty());
        QCOMPARE(crypt.lastErrorCode(), SimpleCrypt::ErrorUnknownVersion);
        QVERIFY(crypt.decryptToByteArray(QByteArray("\x03\x02", 2)).isEmpty());
        QCOMPARE(crypt.lastErrorCode(), SimpleCrypt::ErrorUnknownVersion);
    }

    // The compressed rows matter because the check is made over the compressed bytes, so damage
    // must be found before anything is unpacked.
    void tamperedEnvelopes_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("policy");
        QTest::newRow("sha1") << int(SimpleCrypt::IntegrityHash) << int(SimpleCrypt::CompressNever);
        QTest::newRow("sha1, compressed") << int(SimpleCrypt::IntegrityHash) << int(SimpleCrypt::CompressAlways);
        QTest::newRow("checksum") << int(SimpleCrypt::IntegrityChecksum) << int(SimpleCrypt::CompressNever);
        QTest::newRow("checksum, compressed") << int(SimpleCrypt::IntegrityChecksum) << int(SimpleCrypt::CompressAlways);
    }
    void tamperedEnvelopes()
    {
        QFETCH(int, check);
        QFETCH(int, policy);
        SimpleCrypt crypt(testKey);
        crypt.setIntegrityCheck(SimpleCrypt::IntegrityCheck(check));
        crypt.setCompressionPolicy(SimpleCrypt::CompressionPolicy(policy));
        const QByteArray plain("{\"user\":\"alice\",\"pin\":\"4711\",\"role\":\"fitter\"}");
        const QByteArray env = crypt.encryptToByteArray(plain);
        // The untouched envelope has to open first; otherwise the refusals below would prove
        // nothing.
        QCOMPARE(crypt.decryptToByteArray(env), plain);
        // Any changed byte of the body is caught, whatever bits change.
        for (int i = 2; i < env.size(); ++i) {
            // The lowest bit, the highest bit and all bits. Because of the chaining, one changed
            // byte alters two neighbouring plain bytes: with the checksum, flipping 0x80 at
            // envelope index 5 changes the first and second data byte by 0x80. The last byte of
            // the envelope alters only itself.
            for (const char flip : {char(0x01), char(0x80), char(0xff)}) {
                QByteArray bad = env;
                bad[i] = char(bad.at(i) ^ flip);
                QVERIFY2(crypt.decryptToByteArray(bad).isEmpty(), qPrintable(QString::number(i)));
                QCOMPARE(crypt.lastErrorCode(), SimpleCrypt::ErrorIntegrityFailed);
            }
        }
        // Cut short anywhere in the body.
        for (int n = 3; n < env.size(); ++n) {
            // The cuts start at 3 bytes, where only the random byte is left of the body. Anything
            // shorter would leave the error code untouched, as tooShortLeavesErrorAlone shows.
            QVERIFY(crypt.decryptToByteArray(env.left(n)).isEmpty());
            QCOMPARE(crypt.lastErrorCode(), SimpleCrypt::ErrorIntegrityFailed);
        }
    }

    void damagedCompressedBodies()
    {
        // Envelopes whose integrity check passes but whose compressed body
        // is damaged or hostile: never an empty success, never a huge buffer.
        const QJsonObject crafted = runScrambler(QStringLiteral("crafted"));
        // The script seals five damaged bodies with a SHA-1 taken over the damaged bytes, so the
        // check itself passes. One claims 2147483647 bytes for a short stream; another claims 16
        // but unpacks to 100 MiB of zeros. The count also catches a script that failed and
        // returned nothing.
        QCOMPARE(crafted.size(), 5);
        for (auto it = crafted.begin(); it != crafted.end(); ++it) {
            SimpleCrypt crypt(testKey);
            QVERIFY2(crypt.decryptToByteArray(QByteArray::fromHex(it.value().toString().toLatin1())).isEmpty(),
                     qPrintable(it.key()));
            // Damage found while unpacking is reported with the same code as a failed check, so a
            // caller cannot tell the two apart.
            QVERIFY2(crypt.lastErrorCode() == SimpleCrypt::ErrorIntegrityFailed, qPrintable(it.key()));
        }
    }
};

VELA_TEST_MAIN(TestSimpleCrypt)
#include "tst_simplecrypt.moc"
