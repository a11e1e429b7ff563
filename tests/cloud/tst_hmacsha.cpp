#include "testsupport.h"

#include "hmacsha.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class TestHmacSha : public QObject
{
    Q_OBJECT

private slots:
    void publishedVectors_data();
    void publishedVectors();
    void keyLengthsAgainstPython();
};

static QByteArray rangeBytes(int from, int to)
{
    QByteArray b;
    for (int i = from; i <= to; ++i)
        b.append(char(i));
    return b;
}

void TestHmacSha::publishedVectors_data()
{
    QTest::addColumn<bool>("sha256");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("digestHex");

    // RFC 2202, HMAC-SHA-1.
    QTest::newRow("2202-1") << false << QByteArray(20, '\x0b') << QByteArray("Hi There")
                            << QByteArray("b617318655057264e28bc0b6fb378c8ef146be00");
    QTest::newRow("2202-2") << false << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                            << QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    QTest::newRow("2202-3") << false << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                            << QByteArray("125d7342b9ac11cd91a39af48aa17b4f63f175d3");
    QTest::newRow("2202-4") << false << rangeBytes(1, 25) << QByteArray(50, '\xcd')
                            << QByteArray("4c9007f4026250c6bc8414f9bf50c86c2d7235da");
    QTest::newRow("2202-5") << false << QByteArray(20, '\x0c') << QByteArray("Test With Truncation")
                            << QByteArray("4c1a03424b55e07fe7f27be1d58bb9324a9a5a04");
    QTest::newRow("2202-6") << false << QByteArray(80, '\xaa')
                            << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                            << QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112");
    QTest::newRow("2202-7") << false << QByteArray(80, '\xaa')
                            << QByteArray("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data")
                            << QByteArray("e8e99d0f45237d786d6bbaa7965c7808bbff1a91");

    // RFC 4231, HMAC-SHA-256 (case 5 is a truncated tag and has no full value).
    QTest::newRow("4231-1") << true << QByteArray(20, '\x0b') << QByteArray("Hi There")
                            << QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    QTest::newRow("4231-2") << true << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                            << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    QTest::newRow("4231-3") << true << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                            << QByteArray("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
    QTest::newRow("4231-4") << true << rangeBytes(1, 25) << QByteArray(50, '\xcd')
                            << QByteArray("82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b");
    QTest::newRow("4231-6") << true << QByteArray(131, '\xaa')
                            << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                            << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    QTest::newRow("4231-7") << true << QByteArray(131, '\xaa')
                            << QByteArray("This is a test using a larger than block-size key and a larger than "
                                          "block-size data. The key needs to be hashed before being used by the "
                                          "HMAC algorithm.")
                            << QByteArray("9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");

    // The object store's own signing example: its key pair and a request
    // whose signature the store's documentation prints.
    QTest::newRow("store example") << false << QByteArray("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY")
                                   << QByteArray("GET\n\n\n1175139620\n/johnsmith/photos/puppy.jpg")
                                   << QByteArray::fromBase64("NpgCjnDzrM+WFzoENXmpNDUsSn8=").toHex();
}

void TestHmacSha::publishedVectors()
{
    QFETCH(bool, sha256);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, digestHex);

    const QByteArray result = HmacSHA::hmac(sha256, message, key);
    QCOMPARE(QByteArray::fromBase64(result).toHex(), digestHex);
    QCOMPARE(result, QByteArray::fromHex(digestHex).toBase64());
}

// The block boundary is where hand-made HMACs go wrong: a 64-byte key is used
// as it is, a 65-byte key is hashed first. Python's hmac module is the
// reference for every length around it.
void TestHmacSha::keyLengthsAgainstPython()
{
    QJsonArray cases;
    QList<QPair<bool, QByteArray>> keys;
    for (bool sha256 : {false, true}) {
        for (int length : {0, 1, 20, 63, 64, 65, 128, 200}) {
            QByteArray key;
            for (int i = 0; i < length; ++i)
                key.append(char((i * 37 + 11) & 0xff));
            keys.append({sha256, key});
            cases.append(QJsonObject{{QStringLiteral("sha256"), sha256},
                                     {QStringLiteral("key"), QString::fromLatin1(key.toHex())}});
        }
    }
    const QByteArray message("PUT\n\n\n1700000000\nx-amz-acl:public-read\n/vela/a%20b");
    const QString script = QStringLiteral(
        "import sys, json, hmac, hashlib, base64\n"
        "msg = sys.argv[1].encode('latin-1')\n"
        "out = []\n"
        "for c in json.loads(sys.argv[2]):\n"
        "    h = hmac.new(bytes.fromhex(c['key']), msg, hashlib.sha256 if c['sha256'] else hashlib.sha1)\n"
        "    out.append(base64.b64encode(h.digest()).decode())\n"
        "print(json.dumps(out))\n");
    QByteArray out;
    QCOMPARE(TestSupport::runPython(script,
                                    {QString::fromLatin1(message),
                                     QString::fromUtf8(QJsonDocument(cases).toJson(QJsonDocument::Compact))},
                                    &out),
             0);
    const QJsonArray expected = QJsonDocument::fromJson(out).array();
    QCOMPARE(expected.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(HmacSHA::hmac(keys[i].first, message, keys[i].second),
                 expected[i].toString().toLatin1());
    }
}

VELA_TEST_MAIN(TestHmacSha)
#include "tst_hmacsha.moc"
