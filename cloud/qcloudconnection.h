#pragma once

#include "cloudrequest.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSharedPointer>
#include <QString>

// A connection to a cloud object store. Every call blocks its caller in a
// nested event loop until the reply has finished; the reply is shared, and
// is deleted with the last reference to it.
class QCloudConnection : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~QCloudConnection() override = default;

signals:
    void finished();
    void cloudError();

public:
    virtual QSharedPointer<QNetworkReply> sendGet(const QNetworkRequest &request) = 0;
    virtual QSharedPointer<QNetworkReply> sendPut(const QNetworkRequest &request, const QByteArray &data) = 0;
    virtual QSharedPointer<QNetworkReply> sendHead(const QNetworkRequest &request) = 0;
    // The signed network request of a store request.
    virtual QNetworkRequest createRequest(const CloudRequest &request) = 0;
};
