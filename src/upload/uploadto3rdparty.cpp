/*
 * Reads values from JSON files for an export and sends the finished file to the supplier's server.
 * uploadData() works on m_exportFile and m_account, which must be set beforehand. It builds the
 * URL from the account, runs one transfer and waits for it, and reports problems as a returned
 * text.
 */
#include "uploadto3rdparty.h"

#include "filetransfer.h"
#include "supplieritem.h"
#include "utils.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace {

constexpr int ftpPort = 21;
constexpr int httpsPort = 443;

} // namespace

UploadTo3rdParty::UploadTo3rdParty(QObject *parent) : QObject(parent) {}

bool UploadTo3rdParty::JsonDocFromFile(const QString &path, QJsonObject &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << "JsonDocFromFile: Couldn't open Json file" << path;
        return false;
    }
    const QByteArray data = file.readAll();
    // An empty file fails without a log entry.
    if (data.isEmpty())
        return false;
    if (!Utils::dataToJsonObject(data, out)) {
        qCritical().noquote() << "Invalid Json File" << path;
        return false;
    }
    return true;
}

QString UploadTo3rdParty::intValue(const QJsonObject &json, const QString &key, const QString &defaultValue)
{
    // The default serves only a missing key. A present 2.5 gives "3", the text "12" gives "12",
    // and "abc" gives "0".
    if (!json.contains(key))
        return defaultValue;
    const QJsonValue v = json.value(key);
    if (v.isDouble()) {
        // A number rounds; one that no integer holds gives 0, as a text
        // that is no whole number does, rather than an undefined result.
        const double d = v.toDouble();
        return QString::number(std::fabs(d) < 9.0e18 ? qRound64(d) : 0);
    }
    return QString::number(v.toVariant().toLongLong());
}

QString UploadTo3rdParty::stringValue(const QJsonObject &json, const QString &key, const QString &defaultValue)
{
    if (!json.contains(key))
        return defaultValue;
    // A present value that is not a string, such as the number 5, gives an empty text and not the
    // default.
    return json.value(key).toString();
}

QString UploadTo3rdParty::uploadData(const QString &remoteName)
{
    if (!QFileInfo::exists(m_exportFile)) {
        qDebug().noquote() << "uploadData" << m_exportFile << "does not exist";
        return m_exportFile + QStringLiteral(" does not exist");
    }
    if (!m_account)
        return QStringLiteral("UploadTo3rdParty: No supplier account");

    const QString scheme = m_account->ediScheme().trimmed().toLower();
    int port = 0;
    int method = FileTransfer::Put;
    if (scheme == QLatin1String("ftp")) {
        port = ftpPort;
        method = FileTransfer::Put;
    } else if (scheme == QLatin1String("https")) {
        port = httpsPort;
        method = FileTransfer::Post;
    } else {
        return QStringLiteral("UploadTo3rdParty: No valid ediScheme");
    }

    // The address is a host, as often written with "ftp://" and slashes
    // around it, and may name its own port.
    static const QRegularExpression schemePrefix(QStringLiteral("^\\s*(?:ftp|https)://"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString host = m_account->ediUrl();
    // The prefix has to go before the slashes do. Otherwise its colon would be left behind and
    // taken for the one before a port.
    host.remove(schemePrefix);
    host.remove(QStringLiteral("ftp://"), Qt::CaseInsensitive);
    host.remove(QLatin1Char('/'));
    host = host.trimmed();
    // For "host:2121" the colon is at 4, which gives port 2121 and leaves "host". Without a colon
    // the scheme's port stands.
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int given = host.mid(colon + 1).toInt(&ok);
        if (!ok || given < 1 || given > 65535)
            return QStringLiteral("UploadTo3rdParty: No valid ediAddress port");
        port = given;
        host.truncate(colon);
    }

    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + remoteName);
    // Setting the login in parts keeps characters such as @ or / in a password from being read as
    // URL delimiters.
    url.setUserName(m_account->ediUser());
    url.setPassword(m_account->ediPass());
    if (host.isEmpty() || !url.isValid())
        return QStringLiteral("UploadTo3rdParty: No valid ediAddress");

    FileTransfer transfer(this);
    QEventLoop wait;
    // Connected before the upload is queued, so that the end of the transfer stops the wait.
    connect(&transfer, &FileTransfer::finished, &wait, &QEventLoop::quit);
    transfer.appendUpload(url, method, m_exportFile);
    qDebug().noquote() << "appendUpload" << m_exportFile;
    // This blocks the caller but still handles events, so other code can run meanwhile; this
    // object must outlive the wait.
    wait.exec();
    QString error = transfer.errorText();
    qDebug().noquote() << "uploadData error=" + error;

    // An FTP server's refusal comes behind the address of the file.
    const int cut = error.indexOf(QLatin1String("xml: "));
    // The marker is 5 characters long: "order.xml: 550 refused" is cut at 6 + 5 and leaves "550
    // refused".
    if (cut >= 0)
        error = error.mid(cut + 5);
    return error;
}
