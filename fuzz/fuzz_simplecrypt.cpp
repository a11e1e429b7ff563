// The scrambler's unscrambling: any bytes as a stored credential or an
// account's user record, unscrambled with the configured key.
//
// Always: a failure gives nothing and a reason code (a record too short to
// be one leaves the previous code); what unscrambles is within the size
// limit and scrambles back, with the same salt and the envelope's own
// choices, to an envelope that unscrambles to it again; for an envelope
// without compression and with at most one integrity flag that is the very
// same envelope. The settings' reader gives the same answer.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "randomsource.h"
#include "simplecrypt.h"
#include "utils.h"

namespace {

const quint64 kKey = Q_UINT64_C(0x0c2ad4a4acb9f023);

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(64).toHex());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    Utils::settings->setValue(QStringLiteral("scramblerKey_s"), QString::number(kKey, 16));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray envelope = FuzzSupport::bytes(data, size);
    SimpleCrypt crypt(kKey);
    // A failure first, to see whether a short record leaves its code.
    crypt.decryptToByteArray(QByteArray("\x02\x00\x00", 3));
    FUZZ_CHECK(crypt.lastErrorCode() == SimpleCrypt::ErrorUnknownVersion, QString());

    const QByteArray plain = crypt.decryptToByteArray(envelope);
    const SimpleCrypt::ErrorCode code = crypt.lastErrorCode();

    QByteArray viaSettings;
    const bool settingsOk = Utils::readEncData(envelope, viaSettings);
    FUZZ_CHECK(viaSettings == plain && settingsOk == !plain.isEmpty(), hex(envelope));

    if (size < 3) {
        FUZZ_CHECK(plain.isEmpty() && code == SimpleCrypt::ErrorUnknownVersion, hex(envelope));
        return 0;
    }
    if (envelope.at(0) != 3) {
        FUZZ_CHECK(plain.isEmpty() && code == SimpleCrypt::ErrorUnknownVersion, hex(envelope));
        return 0;
    }
    FUZZ_CHECK(code == SimpleCrypt::ErrorNone || code == SimpleCrypt::ErrorIntegrityFailed, hex(envelope));
    if (code != SimpleCrypt::ErrorNone) {
        FUZZ_CHECK(plain.isEmpty(), hex(envelope));
        return 0;
    }
    FUZZ_CHECK(plain.size() <= SimpleCrypt::maxUncompressedSize, QString::number(plain.size()));

    // Scrambled again the way the envelope says it was made.
    const char flags = envelope.at(1);
    SimpleCrypt again(kKey);
    again.setCompressionPolicy((flags & 0x01) ? SimpleCrypt::CompressAlways : SimpleCrypt::CompressNever);
    again.setIntegrityCheck((flags & 0x02)   ? SimpleCrypt::IntegrityChecksum
                            : (flags & 0x04) ? SimpleCrypt::IntegrityHash
                                             : SimpleCrypt::IntegrityNone);
    // The salt is the first body byte unchained: it met only key byte 0.
    FixedRandomSource salt({quint32(uchar(envelope.at(2)) ^ uchar(kKey & 0xff))});
    RandomSource::install(&salt);
    const QByteArray remade = again.encryptToByteArray(plain);
    RandomSource::install(nullptr);
    FUZZ_CHECK(again.lastErrorCode() == SimpleCrypt::ErrorNone, hex(envelope));
    FUZZ_CHECK(again.decryptToByteArray(remade) == plain && again.lastErrorCode() == SimpleCrypt::ErrorNone,
               hex(envelope) + QStringLiteral(" remade as ") + hex(remade));
    if (flags == 0x00 || flags == 0x02 || flags == 0x04)
        FUZZ_CHECK(remade == envelope, hex(envelope) + QStringLiteral(" remade as ") + hex(remade));
    return 0;
}
