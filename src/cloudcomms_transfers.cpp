#include "cloudcomms.h"

#include "appsettings.h"
#include "atomicfile.h"
#include "clock.h"
#include "qamazonconnection.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

// Orders handed to somebody else during a posting run: transfers to another
// user of the account through the user's cloud transfer folder, and partner
// requests mailed to the partner supplier.

namespace {

const QString postcheckKey = QStringLiteral("postcheck");
// Fewer bytes than this cannot be an order document.
constexpr int minimumTransferSize = 50;

// The target user ID becomes a folder of the transfer key, so it must be
// one plain name, as the user list only offers: a "/", or a ".." that a
// store resolves in the key's path, would file the order in another
// folder, and a blank cannot be a user ID.
bool usableTarget(const QString &target)
{
    if (!Utils::isSafePathElement(target))
        return false;
    for (const QChar c : target) {
        if (c.isSpace())
            return false;
    }
    return true;
}

} // namespace

bool CloudComms::signInOncePerDay()
{
    const QDate today = Clock::now().date();
    if (Utils::settings && Utils::settings->value(postcheckKey).toDate() == today)
        return true;
    if (!registerUser()) {
        qDebug().noquote() << "registerUser" << m_lastMessage;
        return false;
    }
    Settings::setValue(postcheckKey, today);
    return true;
}

// Orders sent to this user by other users of the account: each lands in
// "in/" and its cloud copy is archived or deleted. Anything not stored here
// stays in the cloud and is received again by a later run.

void CloudComms::getTransfers()
{
    if (!Utils::settings)
        return;
    if (!ensureConnection()) {
        emit asyncResult(m_lastMessage);
        return;
    }
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();
    const QString account = m_account.toLower();
    const QString accountBucket = QString::fromUtf8(bucket(AccountBucket));

    const QStringList keys =
        m_connection->getCloudDirContents(accountBucket, transferPrefix(m_account, Settings::userId()));
    if (!m_connection->lastError.isEmpty())
        qInfo().noquote() << m_connection->lastError;

    if (!signInOncePerDay()) {
        emit asyncResult(m_lastMessage);
        return;
    }

    for (const QString &key : keys) {
        if (key.endsWith(QLatin1Char('/')))
            continue;
        qInfo().noquote() << "getTransfers" << key;
        // The sign-in's confirmation, or the failure of an earlier key, is
        // not this transfer's outcome.
        m_lastMessage.clear();
        const QString relative = key.mid(key.indexOf(QLatin1Char('/')) + 1);

        QString name = key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
        if (!Utils::isSafePathElement(name)) {
            qInfo().noquote() << "Not a usable transfer name" << key;
            continue;
        }

        // Fetched by the key the listing gave: an account typed with
        // capitals is still the lower-case folder the senders wrote to.
        const auto reply = m_connection->getReply(bucket(AccountBucket), key.toUtf8());
        if (!reply || !replyError(reply.data(), false)) {
            if (!reply)
                m_lastMessage = m_connection->lastError;
            qInfo().noquote() << "Failed to get" << relative << m_lastMessage;
            continue;
        }
        const QByteArray body = reply->readAll();

        // Another user's transfer may carry the name of an order being
        // worked on here; only the generated identifiers of the older
        // version cannot clash (the order object's one rule: an own number
        // of twelve digits looks like one and must not pass for it).
        if (!VelaOrder::isOldOrderID(name)
            && QFileInfo(Utils::orderFilePath(VelaOrder::InProgress, name)).isFile())
            name += QStringLiteral("-i");
        const QString target = Utils::orderFilePath(VelaOrder::Received, name);

        // A body this short is no order. It stays in the cloud, and it never
        // replaces an order already received under that name.
        if (body.size() < minimumTransferSize && QFileInfo::exists(target)) {
            qCritical().noquote() << "Failed to write received order" << target;
            continue;
        }
        AtomicFile file(target);
        if (!file.open(QIODevice::WriteOnly)) {
            qDebug().noquote() << "Failed to open received order file" << target;
            continue;
        }
        const qint64 written = file.write(body);
        if (written != body.size() || !file.commit()) {
            qCritical().noquote() << "Failed to write received order" << target << file.errorString();
            continue;
        }
        if (written < minimumTransferSize) {
            qCritical().noquote() << "Failed to write received order" << target;
            continue;
        }

        const QString source = account + QLatin1Char('/') + relative;
        if (Settings::boolValue(QStringLiteral("cld_b"), false)
            && !m_connection->copyObject(source, receivedTransferArchiveKey(m_account, name), accountBucket)) {
            qInfo().noquote() << "Failed to archive" << relative << m_connection->lastError;
            continue;
        }
        if (!m_connection->remove(source, accountBucket))
            qInfo().noquote() << "Failed to remove" << relative << m_connection->lastError;
        emit asyncResult(m_lastMessage);
    }
}

int CloudComms::transferOrder()
{
    const QStringList names = Utils::orderFileNames(Utils::stateFolder(VelaOrder::ForTransfer));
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

    if (!signInOncePerDay()) {
        m_lastMessage = QStringLiteral("Order %1 was not transferred: %2")
                            .arg(name, m_lastMessage.isEmpty() ? QStringLiteral("sign-in failed") : m_lastMessage);
        emit asyncResult(m_lastMessage);
        return -1;
    }
    // The sign-in leaves its confirmation here; only this transfer's
    // failure may stand in it now.
    m_lastMessage.clear();

    if (!Utils::dunderPartners(name, VelaOrder::ForTransfer)) {
        qCritical().noquote() << "failed to dunder " + name;
        m_lastMessage = QStringLiteral("Order %1 could not be prepared for the transfer (%2).").arg(name, Utils::lastError);
        emit asyncResult(m_lastMessage);
        return -1;
    }

    QFile file(Utils::orderFilePath(VelaOrder::ForTransfer, name));
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastMessage = QStringLiteral("Failed to open for reading order ") + name;
        emit asyncResult(m_lastMessage);
        return -1;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    // The copy that filing the order under posted makes, made before the
    // order leaves: a full disk stops the transfer here, and not after an
    // upload that could not be recorded, which the next run would upload
    // again for the receiver to get a second time.
    if (!Utils::backupFile(Utils::orderFilePath(VelaOrder::ForTransfer, name), QString())) {
        m_lastMessage = QStringLiteral("Order %1 was not transferred: %2").arg(name, Utils::lastError);
        emit asyncResult(m_lastMessage);
        return -1;
    }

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
    // Only 1 to 3 mean a request; a figure beyond an int must not wrap into one.
    const double asked = Utils::jsonDouble(doc.value(requestKey));
    const int requested = asked >= 0 && asked < 4 ? int(asked) : 0;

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
    const QStringList attachments{
        QStringLiteral("%1;%2-%3.vela").arg(Utils::orderFilePath(VelaOrder::ForPosting, orderID), requester, orderID)};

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
