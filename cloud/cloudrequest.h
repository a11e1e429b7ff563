#pragma once

#include <QMap>
#include <QString>

// One request to the object store as it is signed and sent: the verb, the
// bucket and object key it addresses, the headers that enter the signature,
// and what travels only with a GET (conditions, listing filters).
struct CloudRequest
{
    // "GET", "PUT", "HEAD" or "DELETE".
    QString verb;
    // Empty: the service itself, not a bucket.
    QString bucket;
    // The object key within the bucket; empty: the bucket.
    QString key;
    // The type of a PUT body; signed.
    QString contentType;
    // Headers named "x-amz-..." (access, tagging, metadata, copy source):
    // signed in name order, sent with a PUT.
    QMap<QString, QString> amzHeaders;
    // A GET that is answered only when the object changed: by entity tag,
    // or since an HTTP date.
    QString ifNoneMatch;
    QString ifModifiedSince;
    // A GET with a prefix lists the keys below it, a page at a time.
    QString prefix;
    QString delimiter;
    QString continuationToken;
};
