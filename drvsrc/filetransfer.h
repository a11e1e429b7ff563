#pragma once

#include <QFile>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QAuthenticator;
class QNetworkAccessManager;

// A small queue that moves files to and from servers one at a time, over
// any scheme the network stack speaks (the supplier export uses FTP and
// HTTPS). Its owner appends the transfers, waits for finished() and then
// reads errorText().
//
// A transfer never hangs: the request gives up when no data moves for 5 s,
// and an inactivity timer, restarted by every sign of progress, aborts it
// after 10 s. The URL may carry the server's user name and password; they
// reach no log line and no error text.
class FileTransfer : public QObject
{
    Q_OBJECT
public:
    enum Method {
        Put = 0,  // upload the file
        Post = 1, // upload the file as the request body
        Get = 2   // fetch; no local file is opened and the body is not kept
    };

    explicit FileTransfer(QObject *parent = nullptr);
    ~FileTransfer() override;

    // Queues one transfer. The queue starts only once control is back in
    // the event loop; appending while a transfer runs only queues.
    void appendUpload(const QUrl &url, int method, const QString &fileName);

    // Text of the last failure, credentials masked. A later success does
    // not clear it.
    QString errorText() const { return m_errorText; }

signals:
    // The queue is empty, or a transfer could not start (the entries behind
    // it stay queued).
    void finished();
    void errorMessage(QString error);

private slots:
    void startNextTransfer();
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void transferReadyRead();
    void transferFinished();
    void transferError(QNetworkReply::NetworkError error);
    void timeout();
    void authenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);

private:
    struct Entry
    {
        QUrl url;
        QString fileName;
        int method = Put;
    };

    QString m_errorText;
    QFile m_file;
    QList<Entry> m_queue;
    QTimer m_idleTimer;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_currentReply = nullptr;
    // The running transfer was aborted by the inactivity timer.
    bool m_timedOut = false;
};
