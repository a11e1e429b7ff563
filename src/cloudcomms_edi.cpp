#include "cloudcomms.h"

#include "clock.h"
#include "ediconfig.h"
#include "settings.h"
#include "supplieritem.h"
#include "uploadtobdata.h"
#include "utils.h"
#include "velaorder.h"

#include <QDebug>
#include <QFileInfo>

// Gate of the supplier order export. An account whose edi.cfg switches the
// export on sends its posted orders of the chosen types to the supplier's
// order system before any mail goes; a failed export stops the posting of
// that order, so it is never mailed as ordered without reaching the
// supplier.

namespace {

const QString quoteType = QStringLiteral("quot");
const QString receiptType = QStringLiteral("rcpt");

bool hasExporter(const QString &remote)
{
    return remote.startsWith(QLatin1String("Blindata"), Qt::CaseInsensitive);
}

} // namespace

bool CloudComms::uploadTo3rdParty(const QString &file, const QString &type)
{
    const EdiConfig edi;
    if (!edi.exists())
        return true;
    if (!edi.enabled()) {
        Settings::remove(Settings::ediEnabledKey());
        return true;
    }
    Settings::set_ediEnabled(true);

    if (type == quoteType && !edi.sendQuote())
        return true;
    // A receipt goes once: an order already sent needs no receipt export.
    if (type == receiptType && (!edi.sendReceipt() || (m_order && m_order->sentDate().isValid())))
        return true;

    SupplierItem account;
    account.update_name(edi.remote());
    account.update_ediUrl(edi.address());
    account.update_ediScheme(edi.scheme());
    account.update_ediUser(edi.userName());
    const QString cipher = edi.userPassCipher();
    if (!cipher.isEmpty()) {
        QByteArray in = QByteArray::fromBase64(cipher.trimmed().toLatin1());
        QByteArray out;
        if (readEncData(in, out))
            account.update_ediPass(QString::fromUtf8(out));
    }
    account.update_accntCode(edi.accountCode());
    account.update_accntName(edi.accountName());
    if (account.ediUrl().isEmpty())
        return true;

    if (account.ediUser().isEmpty() || account.ediPass().isEmpty() || account.accntCode().isEmpty()) {
        m_lastMessage = QStringLiteral("missing EDI values: ");
        if (account.ediUser().isEmpty())
            m_lastMessage += QStringLiteral(" Username ");
        if (account.ediPass().isEmpty())
            m_lastMessage += QStringLiteral(" Password ");
        if (account.accntCode().isEmpty())
            m_lastMessage += QStringLiteral(" Account ");
        qInfo().noquote() << m_lastMessage;
        emit asyncResult(m_lastMessage);
        return false;
    }

    // Without an exporter for the named system nothing is sent, so nothing
    // may be recorded as sent: a receipt would never be exported later.
    if (!hasExporter(account.name())) {
        qInfo().noquote() << "uploadTo3rdParty: no exporter for" << account.name() << "- not exported"
                          << QFileInfo(file).fileName();
        return true;
    }

    if (m_order)
        m_order->setSupplierRcpt(QString());
    const QString error = UploadToBdata(this).uploadOrder(file, &account);
    if (!error.isEmpty()) {
        m_lastMessage = error;
        emit asyncResult(m_lastMessage);
        return false;
    }
    if (m_order) {
        m_order->setSupplierRcpt(account.name());
        m_order->set_sentDate(Clock::now());
    }
    return true;
}

QString CloudComms::canSendToEDI(QString ordType)
{
    const EdiConfig edi;
    if (!edi.exists())
        return QStringLiteral("No EDI configured");
    if (edi.enabled()) {
        if (ordType == quoteType && !edi.sendQuote())
            return QStringLiteral("Not sending quotes to EDI");
        if (ordType == receiptType && !edi.sendReceipt())
            return QStringLiteral("Not sending receipts to EDI");
        if (ordType == receiptType && m_order && m_order->sentDate().isValid())
            return QStringLiteral("Receipt already sent to EDI");
    }
    return QString();
}
