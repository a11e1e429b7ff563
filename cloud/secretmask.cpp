#include "secretmask.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>
#include <QVector>

const QString SecretMask::placeholder = QStringLiteral("***");

namespace {

QMutex s_mutex;
// Version checks run their own connection on a worker thread, so the list is
// shared between threads.
QVector<QString> s_secrets;

// Secrets reach texts both as they are and percent-encoded inside addresses.
void appendForms(const QByteArray &secret)
{
    const QString plain = QString::fromUtf8(secret);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(plain));
    for (const QString &form : {plain, encoded}) {
        if (!form.isEmpty() && !s_secrets.contains(form))
            s_secrets.append(form);
    }
}

} // namespace

void SecretMask::addSecret(const QByteArray &secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&s_mutex);
    appendForms(secret);
}

QString SecretMask::mask(const QString &text)
{
    if (text.isEmpty())
        return text;

    QString out = text;
    {
        QMutexLocker lock(&s_mutex);
        // Longest first, so that a secret containing another is masked whole.
        QVector<QString> secrets = s_secrets;
        std::sort(secrets.begin(), secrets.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &secret : qAsConst(secrets))
            out.replace(secret, placeholder);
    }

    static const QRegularExpression queryItems(
        QStringLiteral("((?:AWSAccessKeyId|Signature|X-Amz-Signature|X-Amz-Credential|X-Amz-Security-Token)=)[^&\\s\"'<>]*"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(queryItems, QStringLiteral("\\1") + placeholder);

    // The user name of "user:password@" stays readable, which says whose
    // login a server refused; user info without a password may be a token
    // and goes whole.
    static const QRegularExpression userAndPassword(QStringLiteral("(://[^/\\s@:]*:)[^/\\s@]*@"));
    out.replace(userAndPassword, QStringLiteral("\\1") + placeholder + QLatin1Char('@'));
    static const QRegularExpression userInfo(QStringLiteral("(://)[^/\\s@:]+@"));
    out.replace(userInfo, QStringLiteral("\\1") + placeholder + QLatin1Char('@'));
    return out;
}
