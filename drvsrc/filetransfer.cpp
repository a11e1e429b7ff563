#include "filetransfer.h"

#include "secretmask.h"

#include <QAuthenticator>
#include <QDebug>
#include <QMetaEnum>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace {

// No data moving for this long ends a request.
constexpr int transferTimeoutMs = 5000;
// No progress signal for this long aborts a transfer that the request's own
// limit does not cover (an FTP server that never greets, for one).
constexpr int idleTimeoutMs = 10000;

QString errorName(QNetworkReply::NetworkError code)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code));
}

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

FileTransfer::FileTransfer(QObject *parent) : QObject(parent)
{
    m_idleTimer.setInterval(idleTimeoutMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &FileTransfer::timeout);
}

FileTransfer::~FileTransfer()
{
    // The reply is the manager's child and goes with it; it must not call
    // back into a queue that is half destroyed.
    if (m_currentReply)
        m_currentReply->disconnect(this);
}

void FileTransfer::appendUpload(const QUrl &url, int method, const QString &fileName)
{
    const bool wasEmpty = m_queue.isEmpty();
    m_queue.append(Entry{url, fileName, method});
    if (wasEmpty && !m_currentReply)
        QTimer::singleShot(0, this, &FileTransfer::startNextTransfer);
}

void FileTransfer::startNextTransfer()
{
    if (m_currentReply)
        return;
    if (m_queue.isEmpty()) {
        emit finished();
        return;
    }
    const Entry entry = m_queue.takeFirst();

    if (entry.method == Put || entry.method == Post) {
        m_file.setFileName(entry.fileName);
        if (!m_file.open(QIODevice::ReadOnly)) {
            m_errorText = m_file.errorString();
            qCritical().noquote() << m_errorText << entry.fileName;
            emit finished();
            return;
        }
    }

    qInfo().noquote() << "Start transfer" << entry.fileName;
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        // Credentials travel in the URL, and the network stack answers the
        // first challenge with them; a second challenge means they were
        // refused, which the reply then reports.
        connect(m_manager, &QNetworkAccessManager::authenticationRequired, this, &FileTransfer::authenticationRequired);
    }

    QNetworkRequest request(entry.url);
    request.setTransferTimeout(transferTimeoutMs);
    if (entry.method == Post) {
        // Without a type the network stack would call the file a web form.
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QMimeDatabase().mimeTypeForFile(entry.fileName, QMimeDatabase::MatchExtension).name());
    }
    m_timedOut = false;
    switch (entry.method) {
    case Put:
        m_currentReply = m_manager->put(request, &m_file);
        break;
    case Post:
        m_currentReply = m_manager->post(request, &m_file);
        break;
    default:
        m_currentReply = m_manager->get(request);
        break;
    }

    connect(m_currentReply, &QNetworkReply::downloadProgress, this, &FileTransfer::downloadProgress);
    connect(m_currentReply, &QNetworkReply::uploadProgress, this, &FileTransfer::uploadProgress);
    connect(m_currentReply, &QNetworkReply::finished, this, &FileTransfer::transferFinished);
    connect(m_currentReply, &QNetworkReply::readyRead, this, &FileTransfer::transferReadyRead);
    connect(m_currentReply, &QNetworkReply::errorOccurred, this, &FileTransfer::transferError);

    qInfo().noquote() << "transferring to " << entry.url.host() << entry.url.port() << entry.url.userName();
    m_idleTimer.start();
}

void FileTransfer::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    Q_UNUSED(bytesReceived)
    Q_UNUSED(bytesTotal)
    m_idleTimer.start();
}

void FileTransfer::uploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    Q_UNUSED(bytesSent)
    Q_UNUSED(bytesTotal)
    m_idleTimer.start();
}

void FileTransfer::transferReadyRead()
{
    // Only the outcome matters; what a server answers is dropped so that
    // a large answer does not pile up.
    if (m_currentReply)
        m_currentReply->skip(m_currentReply->bytesAvailable());
    m_idleTimer.start();
}

void FileTransfer::transferFinished()
{
    QNetworkReply *reply = m_currentReply;
    if (!reply)
        return;
    m_idleTimer.stop();
    m_file.close();

    QString failure;
    if (m_timedOut) {
        failure = QStringLiteral("Transfer Timed Out");
    } else if (reply->error() != QNetworkReply::NoError) {
        failure = SecretMask::mask(reply->errorString());
    } else if (isHttp(reply->url())) {
        // A server that answers with a redirect or any other status outside
        // 2xx has not taken the file, though the network stack sees no error.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            failure = QStringLiteral("Server replied %1 %2")
                          .arg(status.toInt())
                          .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                          .trimmed();
    }

    if (!failure.isEmpty()) {
        m_errorText = failure;
        qDebug().noquote() << "File transfer Failed: " + failure;
    } else {
        qInfo() << "file transfer complete";
    }

    reply->disconnect(this);
    reply->deleteLater();
    m_currentReply = nullptr;
    m_timedOut = false;
    startNextTransfer();
}

void FileTransfer::transferError(QNetworkReply::NetworkError error)
{
    qDebug().noquote() << "File transfer Error" << errorName(error);
}

void FileTransfer::timeout()
{
    qDebug() << "file timeout";
    if (!m_currentReply) {
        m_idleTimer.stop();
        return;
    }
    // The abort finishes the reply at once; the owner must find the reason
    // in errorText when finished() arrives.
    m_timedOut = true;
    m_currentReply->abort();
}

void FileTransfer::authenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    Q_UNUSED(reply)
    Q_UNUSED(authenticator)
    qDebug() << "file authenticationRequired";
}
