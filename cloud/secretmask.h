#pragma once

#include <QByteArray>
#include <QString>

// Keeps credentials out of every text that reaches a user or the log. The
// object-store connection registers its access key id and secret key here;
// every error text built from a network reply goes through mask().
class SecretMask
{
public:
    // Remembers a secret for the rest of the run (empty values are ignored).
    static void addSecret(const QByteArray &secret);

    // The text with every registered secret, the values of the signing query
    // items of a signed address (AWSAccessKeyId, Signature and the signature
    // version 4 forms) and the password of an address ("user:***@host"; user
    // info without a password whole: "***@host") replaced by "***".
    static QString mask(const QString &text);

    static const QString placeholder;
};
