/*
 * Hashes the padded key with the message, then the padded key with that digest, and returns the
 * second digest as Base64 text.
 */
#include "hmacsha.h"

#include <QCryptographicHash>

QByteArray HmacSHA::hmac(bool useSha256, const QByteArray &message, const QByteArray &key)
{
    // Both hashes work on 64-byte blocks.
    constexpr int blockSize = 64;
    const QCryptographicHash::Algorithm algorithm = useSha256 ? QCryptographicHash::Sha256 : QCryptographicHash::Sha1;

    QByteArray k = key;
    if (k.size() > blockSize)
        k = QCryptographicHash::hash(k, algorithm);
    // An overlong key is by now its own digest; zero bytes fill any key to the full block the loop
    // indexes.
    k = k.leftJustified(blockSize, '\0');

    QByteArray innerPad(blockSize, '\0');
    QByteArray outerPad(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i) {
        innerPad[i] = char(k.at(i) ^ 0x36);
        outerPad[i] = char(k.at(i) ^ 0x5c);
    }

    const QByteArray inner = QCryptographicHash::hash(innerPad + message, algorithm);
    return QCryptographicHash::hash(outerPad + inner, algorithm).toBase64();
}
