/*
 * Decrypts a byte array with a key read from the settings, held there as hexadecimal text with or
 * without a leading 0x, and reports a failure through the return value, the debug log and an
 * optional text.
 */
#include "utils.h"

#include "settings.h"
#include "simplecrypt.h"

#include <QDebug>

// The scrambler key is configuration, never part of the program.
quint64 Utils::scramblerKey()
{
    QString text = Settings::stringValue(QStringLiteral("scramblerKey_s")).trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const quint64 key = text.toULongLong(&ok, 16);
    return ok ? key : 0;
}

bool Utils::readEncData(const QByteArray &in, QByteArray &out, QString *failure)
{
    SimpleCrypt crypt(scramblerKey());
    crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
    out = crypt.decryptToByteArray(in);
    // Empty output is the failure test, so data that decrypts to nothing also returns false.
    if (out.isEmpty()) {
        const QString text = QStringLiteral("Security file decrypt failure: ") + QString::number(int(crypt.lastErrorCode()));
        qDebug().noquote() << text;
        if (failure)
            *failure = text;
        return false;
    }
    return true;
}
