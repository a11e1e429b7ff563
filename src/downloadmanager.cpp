/*
 * Runs a queue of addresses as a chain of event-loop callbacks, with one network reply and one
 * output file shared by the slots. append() schedules startNextDownload(), which opens the output,
 * issues the request and arms an idle timer; arriving data is written and progress re-arms the
 * timer. downloadFinished() then commits or discards the output and calls startNextDownload()
 * again, whatever the result was. A non-null currentReply means a download is running, so it must
 * be cleared before the chain can go on. Once the queue is empty, the last completed file decides
 * between starting an installer and emitting finished().
 */
#include "downloadmanager.h"

#include "installerstart.h"
#include "netaddress.h"
#include "qamazonconnection.h"
#include "utils.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {

QString shownUrl(const QUrl &url)
{
    // Logs and error texts go through here so that credentials or access tokens carried in an
    // address are not shown.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

bool isRedirect(int status)
{
    // 304 is left out on purpose: it names no new location, so downloadFinished() reports it as an
    // unexpected status.
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

} // namespace

DownloadManager::DownloadManager(QObject *parent) : QObject(parent)
{
    downloadTimer.setInterval(idleTimeoutMs);
    downloadTimer.setSingleShot(true);
    connect(&downloadTimer, &QTimer::timeout, this, &DownloadManager::timeout);
}

DownloadManager::~DownloadManager()
{
    if (currentReply) {
        // abort() emits finished(); without the disconnect first, downloadFinished() would run
        // during destruction and start the next queued download.
        currentReply->disconnect(this);
        currentReply->abort();
    }
    if (output.isOpen()) {
        output.cancelWriting();
        output.commit();
    }
}

void DownloadManager::append(QUrl url)
{
    // One download at a time into the one output file: the queue is started
    // only when nothing waits and nothing runs.
    if (queue.isEmpty() && !currentReply)
        QTimer::singleShot(0, this, &DownloadManager::startNextDownload);
    // The zero timer fires only after control returns to the event loop, so the address is in the
    // queue by the time startNextDownload() looks.
    queue.append(url);
    ++totalCount;
}

bool DownloadManager::isAllowedAddress(const QUrl &url)
{
    return NetAddress::isSecureOrLoopback(url);
}

QString DownloadManager::uniqueDownloadPath(const QUrl &url)
{
    QString name = url.fileName();
    if (name.isEmpty() || !Utils::isSafePathElement(name))
        name = QStringLiteral("download");

    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
    const QString folder = folders.isEmpty() ? QString() : folders.first() + QLatin1Char('/');
    const QString path = folder + name;
    if (!QFileInfo::exists(path))
        return path;

    // The number goes into the file name, never into a folder of the path.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    for (int n = 1;; ++n) {
        // All parts in one arg() call: a name may hold "%1" of its own.
        const QString number = QString::number(n);
        const QString candidate = dot <= 0 ? QStringLiteral("%1.%2").arg(path, number)
                                           : QStringLiteral("%1%2(%3)%4").arg(folder, name.left(dot), number, name.mid(dot));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void DownloadManager::startNextDownload()
{
    // A handler of errorMessage() may call append() while downloadFinished() has already cleared
    // currentReply. That schedules a second start, which must do nothing once the direct call has
    // begun the new download.
    if (currentReply)
        return;
    if (queue.isEmpty()) {
        qInfo() << "Downloaded successfully, start Installer";
        if (lastCompleted.endsWith(QLatin1String(".exe"))) {
            const QString installer = lastCompleted;
            // Cleared before the attempt, so a later run that ends with an empty queue cannot
            // start the same installer again.
            lastCompleted.clear();
            QMutex &lock = InstallerStart::filesLock();
            bool started = false;
            // The wait is bounded because this runs on the GUI thread; if the lock is not
            // obtained, the queue ends with finished() as if there were no installer.
            if (lock.tryLock(InstallerStart::lockWaitMs)) {
                started = InstallerStart::start(installer);
                lock.unlock();
            }
            if (started) {
                QTimer::singleShot(installerGraceMs, this, &DownloadManager::installStarted);
                return;
            }
        }
        emit finished();
        return;
    }

    // Forgetting the previous file here means only the final entry can be started: after "a.exe"
    // and then a failed or refused "b.exe", nothing is launched.
    lastCompleted.clear();
    const QUrl url = queue.takeFirst();
    if (!isAllowedAddress(url)) {
        const QString text = QStringLiteral("Download refused, not a secure address: %1").arg(shownUrl(url));
        qCritical().noquote() << text;
        emit errorMessage(text);
        // The recursion ends because each call has already taken one address off the queue.
        startNextDownload();
        return;
    }

    const QString path = uniqueDownloadPath(url);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    output.setFileName(path);
    if (!output.open(QIODevice::WriteOnly)) {
        emit errorMessage(QStringLiteral("Failed to save file %1: %2").arg(path, output.errorString()));
        qCritical().noquote() << "Problem opening save file" << path << " for download " << shownUrl(url)
                              << output.errorString();
        startNextDownload();
        return;
    }

    qInfo().noquote() << "saving" << QFileInfo(path).fileName();
    if (!manager)
        manager = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(QAmazonConnection::transferTimeoutMs);
    // A redirect is reported, never followed: it could lead anywhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    currentReply = manager->get(request);
    connect(currentReply, &QNetworkReply::downloadProgress, this, &DownloadManager::downloadProgress);
    connect(currentReply, &QNetworkReply::finished, this, &DownloadManager::downloadFinished);
    connect(currentReply, &QNetworkReply::readyRead, this, &DownloadManager::downloadReadyRead);
    connect(currentReply, &QNetworkReply::errorOccurred, this, &DownloadManager::downloadError);
    qInfo().noquote() << "Downloading " << shownUrl(url);
    downloadTimer.start();
}

void DownloadManager::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // Restarting a running timer resets its countdown, so the limit applies to silence and not to
    // the total duration.
    downloadTimer.start();
    // The total is -1 when the server gives no length; the fraction then stays as it was. The
    // percentage is truncated, so 2 of 3 bytes shows "66%".
    if (bytesTotal > 0)
        update_prog(double(bytesReceived) / double(bytesTotal));
    update_rate(QStringLiteral("%1%").arg(int(m_prog * 100)));
}

void DownloadManager::downloadReadyRead()
{
    if (currentReply)
        output.write(currentReply->readAll());
}

void DownloadManager::downloadFinished()
{
    downloadTimer.stop();
    QNetworkReply *reply = currentReply;
    // Cleared before anything is emitted or started, since startNextDownload() returns at once
    // while a reply is set.
    currentReply = nullptr;
    if (!reply)
        return;
    // Bytes still buffered in the reply must reach the file before commit().
    if (reply->bytesAvailable() > 0)
        output.write(reply->readAll());

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        QString text = reply->errorString();
        QAmazonConnection::networkErrorText(reply->error(), text);
        qDebug().noquote() << "Failed: " << QAmazonConnection::stripUrlFromError(reply->errorString());
        emit errorMessage(QStringLiteral("Download failed: ") + text);
        output.cancelWriting();
        output.commit();
    } else if (isRedirect(status)) {
        reportRedirect(reply, status);
        output.cancelWriting();
        output.commit();
    } else if (!QAmazonConnection::isSuccessStatus(status)) {
        // A part of the file, or "not modified" to a request that named no
        // copy, is not the file: it must not be kept or started as one.
        emit errorMessage(QStringLiteral("Download failed: unexpected answer (status %1)").arg(status));
        output.cancelWriting();
        output.commit();
    } else if (!output.commit()) {
        emit errorMessage(QStringLiteral("Failed to save file %1: %2").arg(output.fileName(), output.errorString()));
    } else {
        qInfo() << "download complete";
        ++downloadedCount;
        lastCompleted = output.fileName();
    }
    // The reply is still emitting finished() here, so it is deleted later from the event loop and
    // not directly.
    reply->deleteLater();
    startNextDownload();
}

void DownloadManager::reportRedirect(QNetworkReply *reply, int status)
{
    qDebug().noquote() << "Request: " << shownUrl(reply->url()) << " was redirected with code: " << status;
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // The target may be relative, such as "/files/b.zip"; resolving it against the requested
    // address gives the full location for the log.
    if (target.isValid())
        qDebug().noquote() << "Redirected to: " << shownUrl(reply->url().resolved(target));
}

// Only logs the error's enum name; finished() follows an error, and downloadFinished() does the
// reporting and cleanup.
void DownloadManager::downloadError(QNetworkReply::NetworkError error)
{
    qDebug().noquote() << "downloadError"
                       << QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

void DownloadManager::timeout()
{
    qDebug() << "timeout";
    if (currentReply)
        currentReply->abort();
    emit errorMessage(QStringLiteral("Download timed out"));
}

void DownloadManager::installStarted()
{
    // The owner closes the application on this signal; nothing open may be
    // lost by that.
    InstallerStart::prepareExit();
    emit shutdown();
}
