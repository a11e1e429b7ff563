#pragma once

#include "qmlproperty.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QAmazonConnection;

// Uploads the user's manually added products ({data}/db/products.db3) to
// the user's place in the account bucket, from where the sign-in of
// another device fetches it. QML makes one on the main window and calls
// syncDB after a data check while the setting dbmod is true.
//
// The credentials are the enciphered blob of the settings (or the setting
// allweddi when present); without usable ones there is no connection and
// every upload fails with a log line, dbmod left true.
class DCloudComms : public QObject
{
    Q_OBJECT
    // No operation writes it; kept for the pages that bind to it.
    VELA_READONLY_PROPERTY(QString, syncResult)
public:
    explicit DCloudComms(QObject *parent = nullptr);
    ~DCloudComms() override;

    Q_INVOKABLE void sync(int selection);
    Q_INVOKABLE void syncDB();

    bool copyLocalToCloud(QAmazonConnection *connection, const QString &localPath, const QString &key, bool publicRead,
                          QString *tagging);
    bool checkReply(QNetworkReply *reply, bool needData);

    QString lastError() const { return m_lastError; }
    bool hasConnection() const { return m_connection != nullptr; }

private:
    QByteArray m_keyId;
    QByteArray m_secretKey;
    QByteArray m_mailCredential;
    QString m_account;
    QAmazonConnection *m_connection = nullptr;
    QByteArray m_bucket;
    QString m_lastError;
};
