/*
 * Scrambles byte records under a 64-bit key and reads them back. Encrypting may compress the data,
 * puts a checksum or digest of the result in front, adds a random first byte and chains the whole
 * with the key. Decrypting undoes these steps in reverse order, guided by the flags byte. The key
 * bytes are laid out once in the constructor, and both directions refuse to work while they are
 * empty. Both also write m_lastError, so a caller reads it before the next call.
 */
#include "simplecrypt.h"

#include "randomsource.h"

#include <QCryptographicHash>
#include <QDebug>

#include <zlib.h>

namespace {

// These bits are stored in the envelope's second byte, so changing a value makes existing records
// unreadable.
enum Flags : char {
    FlagCompressed = 0x01,
    FlagChecksum = 0x02,
    FlagHash = 0x04
};

constexpr char envelopeVersion = 3;

quint16 checksum(const QByteArray &data)
{
    return qChecksum(data.constData(), uint(data.size()), Qt::ChecksumIso3309);
}

// The inverse of qCompress (4-byte big-endian length, then a zlib stream),
// bounded so that a damaged or hostile record cannot claim or inflate to
// an absurd size. Returns false when the body is not a whole stream.
bool uncompressBounded(const QByteArray &body, QByteArray *out)
{
    out->clear();
    if (body.size() < 4)
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(body.constData());
    // Each byte is widened before shifting, so a high first byte cannot run into a sign bit. Bytes
    // 00 00 01 00 give 256.
    const quint32 claimed = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    if (claimed > quint32(SimpleCrypt::maxUncompressedSize))
        return false;
    if (body.size() == 4)
        return claimed == 0; // qCompress writes an empty input as its length alone

    // Zeroing the struct selects zlib's default allocators, which inflateInit reads.
    z_stream zs = {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef *>(p + 4);
    zs.avail_in = uInt(body.size() - 4);
    // The claimed length only sizes the first buffer. The 64-byte minimum gives inflate room, and
    // the doubling below something to double, even when the claim is 0.
    out->resize(qMax<int>(int(claimed), 64));
    int produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (produced == out->size()) {
            // A full buffer at the limit leaves rc at Z_OK, so the test after the loop reports
            // failure.
            if (out->size() >= SimpleCrypt::maxUncompressedSize)
                break;
            out->resize(qMin(out->size() * 2, SimpleCrypt::maxUncompressedSize));
        }
        zs.next_out = reinterpret_cast<Bytef *>(out->data() + produced);
        zs.avail_out = uInt(out->size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out->size() - int(zs.avail_out);
        if (rc == Z_BUF_ERROR && zs.avail_out != 0)
            break; // input ran out before the stream ended
        // Here the output was merely full, so the loop goes on and grows the buffer.
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        out->clear();
        return false;
    }
    out->resize(produced);
    return true;
}

} // namespace

SimpleCrypt::SimpleCrypt(quint64 key)
    : m_key(key)
{
    keyBytes();
}

void SimpleCrypt::keyBytes()
{
    m_keyBytes.clear();
    if (m_key == 0)
        return;
    // Lowest byte first: a key of 0x0102 gives 02, 01 and six zero bytes. This order is part of
    // the record format.
    for (int i = 0; i < 8; ++i)
        m_keyBytes.append(char((m_key >> (8 * i)) & 0xff));
}

QByteArray SimpleCrypt::encryptToByteArray(const QByteArray &plain)
{
    if (m_keyBytes.isEmpty()) {
        qDebug() << "No key set.";
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }

    QByteArray data = plain;
    char flags = 0;
    if (m_compressionPolicy == CompressAlways) {
        data = qCompress(data, 9);
        flags |= FlagCompressed;
    } else if (m_compressionPolicy == CompressWhenSmaller) {
        const QByteArray compressed = qCompress(data, 9);
        // An empty input stays uncompressed here, as its compressed form is 4 bytes long.
        if (compressed.size() < data.size()) {
            data = compressed;
            flags |= FlagCompressed;
        }
    }

    QByteArray integrity;
    if (m_integrityCheck == IntegrityChecksum) {
        // The sum covers the data as stored, after compression, so decrypting can check it before
        // inflating anything.
        const quint16 sum = checksum(data);
        integrity.append(char(sum >> 8));
        integrity.append(char(sum & 0xff));
        flags |= FlagChecksum;
    } else if (m_integrityCheck == IntegrityHash) {
        integrity = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
        flags |= FlagHash;
    }

    QByteArray body;
    body.reserve(1 + integrity.size() + data.size());
    // Chaining carries this byte into all later ones, so equal records usually scramble
    // differently.
    body.append(char(RandomSource::instance()->generate() & 0xff));
    body.append(integrity);
    body.append(data);

    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Each byte is mixed with the scrambled byte before it. With key bytes 01 02, plain 10 20
        // (hex) becomes 11, then 20^02^11 = 33.
        body[i] = char(body.at(i) ^ m_keyBytes.at(i % 8) ^ previous);
        previous = body.at(i);
    }

    QByteArray envelope;
    envelope.reserve(2 + body.size());
    envelope.append(envelopeVersion);
    envelope.append(flags);
    envelope.append(body);
    m_lastError = ErrorNone;
    return envelope;
}

QByteArray SimpleCrypt::decryptToByteArray(const QByteArray &envelope)
{
    if (m_keyBytes.isEmpty()) {
        qDebug() << "No key set.";
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }
    // The shortest envelope holds the version, the flags and the random byte.
    if (envelope.size() < 3)
        return QByteArray();
    if (envelope.at(0) != envelopeVersion) {
        qDebug() << "Invalid version or not a cyphertext.";
        m_lastError = ErrorUnknownVersion;
        return QByteArray();
    }

    const char flags = envelope.at(1);
    QByteArray body = envelope.mid(2);
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // The scrambled byte is kept before it is overwritten, because the next step needs it and
        // not the plain one. Hex 11 33 under key bytes 01 02 gives back 10, then 33^11^02 = 20.
        const char scrambled = body.at(i);
        body[i] = char(scrambled ^ previous ^ m_keyBytes.at(i % 8));
        previous = scrambled;
    }
    body.remove(0, 1); // the random byte

    if (flags & FlagChecksum) {
        if (body.size() < 2) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const quint16 stored = quint16((quint16(uchar(body.at(0))) << 8) | uchar(body.at(1)));
        body.remove(0, 2);
        if (stored != checksum(body)) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (flags & FlagHash) {
        // A SHA-1 digest is 20 bytes long.
        if (body.size() < 20) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = body.left(20);
        body.remove(0, 20);
        if (stored != QCryptographicHash::hash(body, QCryptographicHash::Sha1)) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    }

    if (flags & FlagCompressed) {
        QByteArray plain;
        // A claimed length beyond reason or a broken stream is damage, not
        // an empty record.
        if (!uncompressBounded(body, &plain)) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        body = plain;
    }

    m_lastError = ErrorNone;
    return body;
}
