#include "cloudcomms.h"

#include "appsettings.h"
#include "clock.h"
#include "qamazonconnection.h"
#include "utils.h"
#include "velaorder.h"

#include <QDebug>
#include <QFile>

// Orders handed to somebody else during a posting run: transfers to another
// user of the account through the user's cloud transfer folder, and partner
// requests mailed to the partner supplier.

namespace {

const QString postcheckKey = QStringLiteral("postcheck");

// The target user ID becomes a folder of the transfer key, so it must be
// one plain name: a "/" would file the order in another user's folder and
// a blank cannot be a user ID.
bool usableTarget(const QString &target)
{
    if (target.isEmpty() || target.contains(QLatin1Char('/')))
        return false;
    for (const QChar c : target) {
        if (c.isSpace())
            return false;
    }
    return true;
}

QString xferFolder()
{
    return Utils::ordersFolder + Utils::stateFolders.value(VelaOrder::ForTransfer);
}

} // namespace

// Orders sent to this user by other users of the account. Until the
// receiving side is in place nothing is fetched.

void CloudComms::getTransfers()
{
    qInfo() << "getTransfers: receiving transfers is not available";
}

int CloudComms::transferOrder()
{
    const QStringList names = Utils::dirEntries(xferFolder(), QDir::Files);
    if (names.isEmpty())
        return 0;

    // Files without a usable target can never go; they wait in "xfer/"
    // without holding up the orders and transfers behind them.
    QString name;
    QString target;
    QStringList unusable;
    int waiting = 0;
    for (const QString &candidate : names) {
        const QString to = Utils::orderFileValue(candidate, VelaOrder::ForTransfer, QStringLiteral("xto")).toString();
        if (!usableTarget(to)) {
            unusable.append(candidate);
            continue;
        }
        if (name.isEmpty()) {
            name = candidate;
            target = to;
        }
        ++waiting;
    }
    if (name.isEmpty()) {
        qCritical().noquote() << "transferOrder xferTo is empty" << unusable.join(QStringLiteral(", "));
        emit asyncResult(QStringLiteral("Not transferred, no valid user to send to (left in the transfer folder): ")
                         + unusable.join(QStringLiteral(", ")));
        return 0;
    }

    if (!Utils::settings || Utils::settings->value(postcheckKey).toDate() != Clock::now().date()) {
        if (!registerUser()) {
            qDebug().noquote() << "registerUser" << m_lastMessage;
            m_lastMessage = QStringLiteral("Order %1 was not transferred: %2")
                                .arg(name, m_lastMessage.isEmpty() ? QStringLiteral("sign-in failed") : m_lastMessage);
            emit asyncResult(m_lastMessage);
            return -1;
        }
        if (Utils::settings)
            Utils::settings->setValue(postcheckKey, Clock::now().date());
    }
    // The sign-in leaves its confirmation here; only this transfer's
    // failure may stand in it now.
    m_lastMessage.clear();

    if (!Utils::dunderPartners(name, VelaOrder::ForTransfer)) {
        qCritical().noquote() << "failed to dunder " + name;
        m_lastMessage = QStringLiteral("Order %1 could not be prepared for the transfer.").arg(name);
        emit asyncResult(m_lastMessage);
        return -1;
    }

    QFile file(xferFolder() + name);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastMessage = QStringLiteral("Failed to open for reading order ") + name;
        emit asyncResult(m_lastMessage);
        return -1;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    if (!ensureConnection()) {
        m_lastMessage = QStringLiteral("Order %1 was not transferred: %2").arg(name, m_lastMessage);
        emit asyncResult(m_lastMessage);
        return -1;
    }
    const QString key = transferKey(m_account, target, name);
    const QString tagging = QStringLiteral("30day");
    const auto reply =
        m_connection->putDataToFile(key, QString::fromUtf8(bucket(AccountBucket)), bytes, false, &tagging);
    if (!reply || !replyError(reply.data(), false)) {
        const QString why = !reply ? m_connection->lastError : m_lastMessage;
        m_lastMessage = QStringLiteral("Order %1 was not transferred to %2: %3")
                            .arg(name, target, why.isEmpty() ? QStringLiteral("the upload failed") : why);
    } else if (!VelaOrder::moveOrder(name, VelaOrder::ForTransfer, VelaOrder::Posted)) {
        // Sent, but still waiting here: the next run sends it again, which
        // replaces the same object in the receiver's folder.
        m_lastMessage = QStringLiteral("Failed to move order to posted ") + name;
    }

    if (!m_lastMessage.isEmpty()) {
        emit asyncResult(m_lastMessage);
        return -1;
    }
    qInfo().noquote() << "xfer OK to " << key;
    return waiting;
}

QPair<bool, bool> CloudComms::sendPartnerQuote(const QString &orderID, const QString &requester, const QString *from)
{
    const QPair<bool, bool> notSent(false, false);
    if (!m_order)
        return notSent;
    const QJsonObject doc = m_order->json();
    const QString requestKey = QStringLiteral("partnerQuoteRequested");
    if (!doc.contains(requestKey))
        return notSent;
    const int requested = int(Utils::jsonDouble(doc.value(requestKey)));

    const QString to = Utils::partnerQuoteEmail();
    if (to.isEmpty() || !to.contains(QLatin1Char('@'))) {
        qInfo().noquote() << "no partner quote address for" << orderID;
        if (requested >= 1 && requested <= 3)
            emit asyncResult(
                QStringLiteral("The partner request of order %1 was not sent: no partner quote address.").arg(orderID));
        return notSent;
    }
    if (!Utils::isSafePathElement(orderID)) {
        emit asyncResult(QStringLiteral("The partner request of order %1 was not sent.").arg(orderID));
        return notSent;
    }

    const QString kind = requested == 1 ? QStringLiteral("Quote")
                                        : requested == 2 ? QStringLiteral("Order") : QStringLiteral("Nothing");
    // "$x$" marks where the partner's side takes the document from.
    const QString body = QStringLiteral("From: %1\nType Requested: %2\n$x$\n").arg(requester, kind) + m_quoteHtml;
    const QString subject = QStringLiteral("Partner Quote for %1").arg(requester);
    const QStringList attachments{QStringLiteral("%1%2%3;%4-%3.vela")
                                      .arg(Utils::ordersFolder, Utils::stateFolders.value(VelaOrder::ForPosting),
                                           orderID, requester)};

    const QString before = m_lastMessage;
    if (!sendMultiPart(to, nullptr, from ? from : &to, &subject, &body, &attachments)) {
        qInfo().noquote() << "failed to send quote email for:" << requester;
        const QString why = m_lastMessage;
        // The posting goes on without the partner marking; a text left here
        // would make the rest of it look failed.
        m_lastMessage = before;
        emit asyncResult(QStringLiteral("The partner request of order %1 was not sent: %2")
                             .arg(orderID, why.isEmpty() ? QStringLiteral("the mail failed") : why));
        return notSent;
    }
    return qMakePair(true, requested == 2);
}
