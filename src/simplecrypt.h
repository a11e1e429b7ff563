#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// Keyed scrambler for the short records the application keeps or exchanges
// in a non-plain form (account credentials, user records, a few settings).
// The envelope is fixed so that records written by other installations read
// back: a version byte (3), a flags byte and a body of one random byte, the
// integrity bytes and the (possibly compressed) data, chained with the key.
//
// The key is always supplied by the caller from its configuration; nothing
// here stores or derives one. A key of 0 counts as no key.
class SimpleCrypt
{
public:
    enum CompressionPolicy {
        CompressWhenSmaller = 0, // keep the compressed form only when strictly shorter
        CompressAlways = 1,
        CompressNever = 2
    };
    enum IntegrityCheck {
        IntegrityNone = 0,
        IntegrityChecksum = 1, // CRC-16 of ISO 3309, big-endian
        IntegrityHash = 2 // SHA-1 digest
    };
    enum ErrorCode {
        ErrorNone = 0,
        ErrorNoKeySet = 1,
        ErrorUnknownVersion = 2,
        ErrorIntegrityFailed = 3
    };

    explicit SimpleCrypt(quint64 key);

    void setCompressionPolicy(CompressionPolicy policy) { m_compressionPolicy = policy; }
    CompressionPolicy compressionPolicy() const { return m_compressionPolicy; }
    // Used when scrambling; unscrambling follows the flags of the envelope.
    void setIntegrityCheck(IntegrityCheck check) { m_integrityCheck = check; }
    IntegrityCheck integrityCheck() const { return m_integrityCheck; }

    QByteArray encryptToByteArray(const QByteArray &plain);
    // Empty on every failure, with the reason in lastErrorCode().
    QByteArray decryptToByteArray(const QByteArray &envelope);

    ErrorCode lastErrorCode() const { return m_lastError; }

    // A compressed body claiming more than this is refused as damaged.
    static constexpr int maxUncompressedSize = 64 * 1024 * 1024;

private:
    void keyBytes();

    quint64 m_key;
    QVector<char> m_keyBytes;
    CompressionPolicy m_compressionPolicy = CompressWhenSmaller;
    IntegrityCheck m_integrityCheck = IntegrityChecksum;
    ErrorCode m_lastError = ErrorNone;
};
