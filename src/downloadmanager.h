#pragma once

#include "qmlproperty.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include "atomicfile.h"
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

// A QML element that downloads a queue of addresses one after another into
// the user's download folder and reports the progress as a fraction (prog)
// and as a percent text (rate). When the last file of the queue is a
// Windows installer (".exe") it is checked and started, and shutdown() asks
// the owner, five seconds later, to close the application while it runs.
// Otherwise finished() ends the queue. Errors are reported through
// errorMessage() and never stop the queue. GUI thread, fully asynchronous.
//
// Only secure addresses are fetched (https; plain http only from this
// machine's loopback, for tests), redirects are reported and not followed,
// and a file name taken from an address is always one plain name inside the
// download folder.
class DownloadManager : public QObject
{
    Q_OBJECT
    VELA_READONLY_PROPERTY(QString, rate)
    VELA_READONLY_PROPERTY(double, prog)

public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    Q_INVOKABLE void append(QUrl url);

    // How long a download may go without progress before it is given up.
    static constexpr int idleTimeoutMs = 20000;
    // How long the installer is given to start before shutdown().
    static constexpr int installerGraceMs = 5000;

    // Where a download from `url` is saved: the URL's file name ("download"
    // when it has none or none that is a plain name) in the download
    // folder, numbered when a file of that name is there already:
    // setup.exe, setup(1).exe, setup(2).exe ...; README, README.1 ...
    static QString uniqueDownloadPath(const QUrl &url);

Q_SIGNALS:
    void finished();
    void errorMessage(QString error);
    void shutdown();

private Q_SLOTS:
    void startNextDownload();
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFinished();
    void downloadReadyRead();
    void downloadError(QNetworkReply::NetworkError error);
    void timeout();
    void installStarted();

private:
    void reportRedirect(QNetworkReply *reply, int status);
    // https, or http to this machine's loopback.
    static bool isAllowedAddress(const QUrl &url);

    AtomicFile output;
    QNetworkAccessManager *manager = nullptr;
    QList<QUrl> queue;
    QNetworkReply *currentReply = nullptr;
    QTimer downloadTimer;
    int downloadedCount = 0;
    int totalCount = 0;
    // The file of the last download of the queue, when it completed.
    QString lastCompleted;
};
