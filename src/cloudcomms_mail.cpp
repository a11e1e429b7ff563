/*
 * Builds a mail as a multipart form, posts it and waits for the answer, so a call returns with the
 * outcome known. sendLogs() packs the text logs into an archive and passes it to sendMultiPart(),
 * which checks recipient, credential and service address, reads the attachments and only then
 * posts. Each failure in sendMultiPart() emits asyncResult with m_lastMessage, while success emits
 * nothing. The domains, the support mailbox and the service address come from settings with
 * built-in defaults.
 */
#include "cloudcomms.h"

#include "netaddress.h"
#include "qamazonconnection.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

// Every mail leaves through one form post to the mail service's messages
// API; the service answers "Queued. Thank you." when it took the message.

namespace {

// A limit on silence, not on the whole exchange: Qt aborts the transfer when no bytes have moved
// for this long. The abort also finishes the reply, which ends the wait in sendMultiPart().
constexpr int mailTimeoutMs = 5000;

// Judges by the name the recipient sees, not by the path, because a temporary file's own name need
// not have a telling extension.
QString contentTypeFor(const QString &shownName)
{
    if (shownName.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return QStringLiteral("text/html");
    if (shownName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return QStringLiteral("text/csv");
    if (shownName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return QStringLiteral("application/pdf");
    // ".vela" order files and everything else.
    return QStringLiteral("application/octet-stream");
}

// The shown name goes into a quoted header parameter: a quote, backslash or
// line break would end the parameter or the header and let a name from
// order data add headers of its own.
QString headerSafeName(QString name)
{
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char('"'));
    name.remove(QLatin1Char('\\'));
    return name;
}

// The name is written into the header unescaped, so it must be a fixed text like those in
// sendMultiPart(). The value goes into the part's body, where quotes and line breaks do no harm.
QHttpPart textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", QByteArrayLiteral("form-data; name=\"") + name.toUtf8() + '"');
    part.setBody(value.toUtf8());
    return part;
}

// The reply's texts can name the service address; addresses never reach
// the page or the log.
QString withoutUrls(QString text)
{
    // Repeats because a text can hold more than one address. It ends as soon as a pass changes
    // nothing, which covers a plain "http" that is no address, and after 16 passes at the latest.
    for (int guard = 0; guard < 16 && text.contains(QLatin1String("http")); ++guard) {
        const QString stripped = QAmazonConnection::stripUrlFromError(text);
        if (stripped == text)
            break;
        text = stripped;
    }
    return text;
}

} // namespace

QString CloudComms::mailDomain()
{
    return Settings::stringValue(QStringLiteral("mailDomain_s"), QStringLiteral("velamobile.app"));
}

QString CloudComms::mailServiceUrl()
{
    // A setting that is not blank replaces the whole address, so mailDomain() then has no part in
    // it.
    const QString url = Settings::stringValue(QStringLiteral("mgurl"));
    if (!url.trimmed().isEmpty())
        return url.trimmed();
    return QStringLiteral("https://api.mailgun.net/v3/%1/messages").arg(mailDomain());
}

QString CloudComms::supportMailbox()
{
    return Settings::stringValue(QStringLiteral("supportEmail_s"), QStringLiteral("support@velamobile.app"));
}

QString CloudComms::logMailDomain()
{
    return Settings::stringValue(QStringLiteral("logMailDomain_s"), QStringLiteral("velamobile.app"));
}

// Each attachment is given as "path" or "path;shown name", so neither part may contain a
// semicolon. An absent or empty from or replyTo leaves its field out of the form, while the
// subject is sent even when empty.
bool CloudComms::sendMultiPart(const QString &to, const QString *replyTo, const QString *from, const QString *subject,
                               const QString *body, const QStringList *attachments)
{
    auto fail = [this](const QString &text) {
        m_lastMessage = text;
        emit asyncResult(m_lastMessage);
        return false;
    };

    if (to.isEmpty()) {
        m_lastMessage = QStringLiteral("empty email recipient");
        qDebug().noquote() << "Not sent" << m_lastMessage;
        emit asyncResult(m_lastMessage);
        return false;
    }
    // Credentials are loaded on first need and kept in m_mailCredential. The second test below is
    // still needed, because loading can succeed without yielding a mail credential.
    if (m_mailCredential.isEmpty() && !loadCredentials()) {
        emit asyncResult(m_lastMessage);
        return false;
    }
    if (m_mailCredential.isEmpty())
        return fail(QStringLiteral("No mail service credential configured"));
    const QUrl url(mailServiceUrl());
    // The credential travels in the Authorization header.
    if (!url.isValid() || !NetAddress::isSecureOrLoopback(url))
        return fail(QStringLiteral("The mail service address must use https"));

    // Attachments are read before anything is sent: a mail must never go out
    // with an empty document in place of one that could not be read.
    QList<QHttpPart> files;
    if (attachments) {
        for (const QString &attachment : *attachments) {
            const QStringList fields = attachment.split(QLatin1Char(';'));
            const QString path = fields.value(0);
            // For "/tmp/x1;abc-logs.zip" the file read is "/tmp/x1" and the recipient sees
            // "abc-logs.zip". Without a second field the file's own name is shown.
            const QString shown = headerSafeName(fields.size() > 1 ? fields.at(1) : QFileInfo(path).fileName());
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("Failed to read attachment ") + shown + QStringLiteral(": ") + file.errorString());
            QHttpPart part;
            part.setRawHeader("Content-Type", contentTypeFor(shown).toLatin1());
            part.setRawHeader("Content-Disposition",
                              QByteArrayLiteral("form-data; name=\"attachment\"; filename=\"") + shown.toUtf8() + '"');
            part.setBody(file.readAll());
            files.append(part);
        }
    }

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart(QStringLiteral("to"), to));
    form->append(textPart(QStringLiteral("subject"), subject ? *subject : QString()));
    if (from && !from->isEmpty())
        form->append(textPart(QStringLiteral("from"), *from));
    if (replyTo && !replyTo->isEmpty())
        form->append(textPart(QStringLiteral("h:Reply-To"), *replyTo));
    const QString text = body ? *body : QString();
    // An HTML body is sent twice, as it stands and as plain text from m_mailTexts, for mail
    // readers that do not show HTML.
    if (MailTextJobs::isHtmlDocument(text)) {
        form->append(textPart(QStringLiteral("html"), text));
        form->append(textPart(QStringLiteral("text"), m_mailTexts.textFor(text)));
    } else {
        form->append(textPart(QStringLiteral("text"), text));
    }
    for (const QHttpPart &part : qAsConst(files))
        form->append(part);

    QNetworkRequest request(url);
    request.setTransferTimeout(mailTimeoutMs);
    // Basic authentication needs the Base64 form, and the encoding happens here, so
    // m_mailCredential has to hold the plain bytes.
    request.setRawHeader("Authorization", QByteArrayLiteral("Basic ") + m_mailCredential.toBase64());

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.post(request, form);
    // The post reads from the form while it runs, so the form must live as long as the reply. The
    // reply is a child of the local manager, which frees both when the method returns.
    form->setParent(reply);
    connect(reply, &QNetworkReply::errorOccurred, this, &CloudComms::mgError);
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // A reply that has already finished will not emit finished() again, and waiting for it would
    // never end. While the loop runs, other events are handled too, so other slots of this object
    // can run before the call returns.
    if (!reply->isFinished())
        wait.exec();

    // An aborted reply may already be closed, and reading from a closed device only gives a
    // warning.
    const QByteArray answer = reply->isOpen() ? reply->readAll() : QByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        const QString errorText = withoutUrls(reply->errorString());
        m_lastMessage = errorText;
        qDebug().noquote() << answer;
        qDebug().noquote() << "post error" << m_lastMessage;
        // The service's own answer is tested first because it is more exact than the status text:
        // a refused address can arrive as a bad request and would otherwise get the general
        // message. "not found" is matched by case, as in Qt's "Host ... not found". With no match,
        // the text without addresses stays.
        if (QString::fromUtf8(answer).contains(QLatin1String("not a valid address"), Qt::CaseInsensitive))
            m_lastMessage = QStringLiteral("Invalid email address");
        else if (errorText.contains(QLatin1String("not found")))
            m_lastMessage = QSslSocket::supportsSsl() ? QStringLiteral("No internet connection?")
                                                      : QStringLiteral("No SSL support?");
        else if (errorText.contains(QLatin1String("BAD REQUEST"), Qt::CaseInsensitive))
            m_lastMessage = QStringLiteral("Bad email request. Check all emails are valid");
        emit asyncResult(m_lastMessage);
        return false;
    }

    // A redirect is followed by nobody: the service did not take the mail,
    // whatever the body of that answer says.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!QAmazonConnection::isSuccessStatus(status)) {
        qDebug().noquote() << "Not sent, status" << status;
        return fail(QStringLiteral("The mail service did not take the mail (it answered with status %1).").arg(status));
    }

    qInfo().noquote() << "Success" << answer;
    // A success status alone is not enough: without this phrase the mail counts as not sent, and
    // the answer itself becomes the message.
    if (QString::fromUtf8(answer).contains(QLatin1String("Queued. Thank you"), Qt::CaseInsensitive))
        return true;
    m_lastMessage = QString::fromUtf8(answer);
    qDebug().noquote() << "Not sent" << m_lastMessage;
    emit asyncResult(m_lastMessage);
    return false;
}

// Only logs; sendMultiPart() reads the error from the reply after the wait and reports it there.
void CloudComms::mgError(QNetworkReply::NetworkError error)
{
    qDebug() << "NetworkError" << int(error);
}

QString CloudComms::emailLocalPart(const QString &name)
{
    static const QString kept = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    // Whole code points are needed, since a letter outside the basic plane takes two QChars and
    // neither half would count as a letter. simplified() leaves single spaces, so a wide gap gives
    // one hyphen.
    const QVector<uint> points = name.simplified().toUcs4();
    QString out;
    out.reserve(points.size());
    bool afterLetter = false;
    for (uint c : points) {
        // An accent typed as a combining mark belongs to the letter before
        // it: "Zoe" and a combining diaeresis is the same name as "Zoë".
        const bool letter = QChar::isLetterOrNumber(c) || (afterLetter && QChar::isMark(c));
        afterLetter = letter;
        if (letter)
            out.append(QString::fromUcs4(&c, 1));
        else if (c < 0x80 && kept.contains(QChar(c)))
            out.append(QChar(c));
        else if (c == '@')
            out.append(QLatin1Char('='));
        else
            out.append(QLatin1Char('-'));
    }
    // "Smith, Jones" has a hyphen each for the comma and the space, and the pair becomes one here.
    out.replace(QLatin1String("--"), QLatin1String("-"));
    while (!out.isEmpty() && (out.startsWith(QLatin1Char('-')) || out.startsWith(QLatin1Char('.'))))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.endsWith(QLatin1Char('-')) || out.endsWith(QLatin1Char('.'))))
        out.chop(1);
    return out;
}

// The temporary folder and archive are deleted when this method returns. That is late enough,
// because sendMultiPart() has read the archive and finished the post by then. Failures before that
// call set m_lastMessage but do not emit asyncResult.
bool CloudComms::sendLogs(QString lognote)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        m_lastMessage = folder.errorString();
        qDebug().noquote() << "failed to make log folder:" << m_lastMessage;
        return false;
    }
    Utils::copyFilesToDir(Utils::logsFolder, folder.path(), QStringLiteral("*.txt"), QString());

    QString business = Settings::businessName();
    if (business.isEmpty())
        business = Settings::businessEmail();
    if (business.isEmpty())
        business = QStringLiteral("unknown");
    const QString sender = business + QStringLiteral("  <") + emailLocalPart(business) + QLatin1Char('@')
        + logMailDomain() + QLatin1Char('>');
    const QString subject = QStringLiteral("Vela Mobile Logs from: ") + business;
    const QString replyTo = Settings::replyTo();
    // All values go in through one arg() call, so a "%2" inside a business name is not taken for a
    // placeholder.
    QString body = QStringLiteral("%1<br>busem_s=%2<br>busreplyto=%3").arg(subject, Settings::businessEmail(), replyTo);
    body += lognote.isEmpty() ? QStringLiteral("<br/>No note included") : QStringLiteral("<br/>Included note: ") + lognote;

    QTemporaryFile zipFile;
    if (!zipFile.open()) {
        m_lastMessage = zipFile.errorString();
        qDebug().noquote() << "failed to open tempfile: " << m_lastMessage;
        return false;
    }
    // Closed so that zipDir() can write to it by name; the file itself stays until the object is
    // destroyed.
    zipFile.close();
    if (!Utils::zipDir(folder.path(), zipFile.fileName(), &m_lastMessage)) {
        qDebug().noquote() << "failed zip for log sending" << m_lastMessage;
        return false;
    }
    const QStringList attachments{QStringLiteral("%1;%2-logs.zip").arg(zipFile.fileName(), m_account)};
    return sendMultiPart(supportMailbox(), &replyTo, &sender, &subject, &body, &attachments);
}
