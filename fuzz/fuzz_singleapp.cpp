// The single-instance guard's message framing: any bytes as what a later
// start writes to the first instance's socket, read as the first instance
// reads it, whole or in pieces.
//
// Always: the bytes are a whole valid header (exactly the header a sender
// with that type and number writes), the start of one, or can never become
// one; reading them piece by piece reaches the same answer at the same
// length; and a valid header in front of any bytes frames them as the
// message, unchanged.

#include "fuzzsupport.h"

#include "singleapplication_p.h"

#include <QtEndian>

namespace {

QString s_name;

int parse(const QByteArray &bytes, char *type = nullptr, quint32 *number = nullptr)
{
    return SingleApplicationPrivate::parseHeader(bytes, s_name, type, number);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(80).toHex());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    // The name main() gives the guard: the application name as key, per user.
    s_name = SingleApplicationPrivate::makeBlockServerName(
        QByteArrayLiteral("Vela Mobile"), SingleApplication::User | SingleApplication::ExcludeAppPath,
        QStringLiteral("fuzzuser"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const int nameLength = s_name.toLatin1().size();
    const int longestHeader = nameLength + 5 + 2; // two checksum digits at most

    char type = 0;
    quint32 number = 0;
    const int length = parse(bytes, &type, &number);
    FUZZ_CHECK(length >= -1 && length <= bytes.size(), hex(bytes));
    if (length > 0) {
        FUZZ_CHECK(type == SingleApplicationPrivate::NewInstance || type == SingleApplicationPrivate::SecondaryInstance
                       || type == SingleApplicationPrivate::Reconnect,
                   hex(bytes));
        FUZZ_CHECK(bytes.left(length) == SingleApplicationPrivate::handshakeHeader(s_name, type, number), hex(bytes));
    }
    if (length == 0)
        FUZZ_CHECK(bytes.size() < longestHeader, hex(bytes));

    // As the header arrives in pieces: waiting while it is incomplete, then
    // the same verdict at the same length whatever follows.
    int verdictAt = -1;
    for (int cut = 0; cut <= qMin(bytes.size(), longestHeader + 2); ++cut) {
        const int part = parse(bytes.left(cut));
        if (verdictAt < 0) {
            if (part != 0)
                verdictAt = cut;
            continue;
        }
        FUZZ_CHECK(part == (length > 0 ? length : -1), hex(bytes) + QStringLiteral(" cut at %1").arg(cut));
    }
    if (length != 0)
        FUZZ_CHECK(verdictAt == (length > 0 ? length : verdictAt) && verdictAt >= 0, hex(bytes));

    // Any bytes as the message behind a sender's header.
    const char types[] = {SingleApplicationPrivate::NewInstance, SingleApplicationPrivate::SecondaryInstance,
                          SingleApplicationPrivate::Reconnect};
    const char sentType = types[size % 3];
    const quint32 sentNumber = size >= 4 ? qFromLittleEndian<quint32>(data) : quint32(size);
    const QByteArray header = SingleApplicationPrivate::handshakeHeader(s_name, sentType, sentNumber);
    char readType = 0;
    quint32 readNumber = 0;
    const int headerLength = parse(header + bytes, &readType, &readNumber);
    FUZZ_CHECK(headerLength == header.size() && readType == sentType && readNumber == sentNumber, hex(bytes));
    FUZZ_CHECK((header + bytes).mid(headerLength) == bytes, hex(bytes));
    return 0;
}
