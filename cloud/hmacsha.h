#pragma once

#include <QByteArray>
#include <QObject>

// Keyed message authentication (HMAC, RFC 2104) over SHA-1 or SHA-256, as the
// object store's request signatures need it.
class HmacSHA : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Base64 of the HMAC of message under key; SHA-256 when useSha256 is set,
    // else SHA-1.
    static QByteArray hmac(bool useSha256, const QByteArray &message, const QByteArray &key);
};
