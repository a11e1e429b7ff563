#include "cloudcomms.h"

#include "appsettings.h"
#include "clock.h"
#include "inifile.h"
#include "qamazonconnection.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

// Cloud copies for the order-tracking service (Vela Track). The service
// either collects order files from its intake folder or works from cards
// that this application writes into its card store; after each copy an
// empty marker object tells it that something changed.

namespace {

const QString ordSaveTag = QStringLiteral("ordsave");

// A reply this short is no card: the service leaves such stubs behind
// when it clears a card.
constexpr int shortestCard = 20;

QString trackingFailure(const QString &orderID, const QString &why)
{
    return QStringLiteral("Order tracking copy of order %1 failed: %2").arg(orderID, why);
}

// The first element of a due-days value ("14" or "14, note") as days.
int daysOf(const IniFile &ini, const QString &key)
{
    return ini.list(key).value(0).trimmed().toInt();
}

} // namespace

bool CloudComms::saveOrderInS3(const QString &orderID, const QString &file, const QString &type)
{
    if (Settings::boolValue(QStringLiteral("userxd_b"), true))
        return uploadOrderToRxdin(m_order ? m_order->orderID() : orderID, file);

    if (!m_order) {
        m_lastMessage = trackingFailure(orderID, QStringLiteral("no order is loaded"));
        return false;
    }
    if (!Utils::isSafePathElement(orderID)) {
        m_lastMessage = trackingFailure(orderID, QStringLiteral("the order ID is not a valid file name"));
        return false;
    }
    if (!ensureConnection()) {
        m_lastMessage = trackingFailure(orderID, m_lastMessage);
        return false;
    }

    QJsonObject order = m_order->json();
    order.insert(QStringLiteral("listID"), type);
    const bool confirmed = m_order->confirmed();

    const QString trackingAcct = trackingAccount(m_account);
    const QString key = trackingCardKey(trackingAcct, orderID);
    const QByteArray cardBucket = bucket(TrackingBucket);

    QJsonObject card;
    {
        const auto reply = m_connection->getReply(cardBucket, key.toUtf8());
        if (!reply) {
            m_lastMessage = trackingFailure(orderID, m_connection->lastError.isEmpty()
                                                         ? QStringLiteral("the card store could not be asked")
                                                         : m_connection->lastError);
            return false;
        }
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        if (reply->error() != QNetworkReply::NoError && reply->error() != QNetworkReply::ContentNotFoundError) {
            replyError(reply.data(), false);
            m_lastMessage = trackingFailure(orderID, m_lastMessage);
            return false;
        }
        bool needsDueDate = true;
        if (mergeTrackingCard(body, order, card, needsDueDate) == CardMerge::Invalid) {
            m_lastMessage = QStringLiteral("The order tracking card of order %1 is not valid JSON; "
                                           "the order was not sent.")
                                .arg(orderID);
            return false;
        }
        if (confirmed && needsDueDate)
            dueDateByProduct(card);
    }

    const QString tagging = ordSaveTag;
    const auto put = m_connection->putDataToFile(key, QString::fromUtf8(cardBucket),
                                                 QJsonDocument(card).toJson(QJsonDocument::Compact), false, &tagging);
    if (!put || !replyError(put.data(), false)) {
        if (!put)
            m_lastMessage = m_connection->lastError;
        m_lastMessage = trackingFailure(orderID, m_lastMessage.isEmpty() ? QStringLiteral("the card was not stored")
                                                                          : m_lastMessage);
        return false;
    }

    // The marker only prompts the service; a lost marker is made good by
    // the next one, so its result is not waited on beyond the request.
    m_connection->putDataToFile(trackingCardMarkerKey(trackingAcct), QString::fromUtf8(cardBucket), QByteArray(),
                                false);

    // The order keeps what the service had added to its card.
    m_order->update_json(card);
    if (!m_order->saveJsonInFile(Utils::orderFilePath(VelaOrder::ForPosting, orderID), false)) {
        m_lastMessage = QStringLiteral("The order tracking card of order %1 was stored but could not be written "
                                       "into the order's file; the order was not sent.")
                            .arg(orderID);
        return false;
    }
    qInfo().noquote() << "Uploaded to Vela Track " << orderID << trackingAcct;
    return true;
}

bool CloudComms::uploadOrderToRxdin(const QString &orderID, const QString &file)
{
    const QString key = intakeKey(trackingAccount(m_account), orderID);
    QString tagging = ordSaveTag;
    const QString before = m_lastMessage;
    m_lastMessage.clear();
    if (copyLocalToCloud(nullptr, file, key, &tagging, nullptr)) {
        m_lastMessage = before;
        setModMarker(QStringLiteral("rxd"));
        qInfo().noquote() << "Uploaded to S3 rxd" << orderID;
        return true;
    }
    // A file that cannot be read leaves no text of its own.
    m_lastMessage = trackingFailure(orderID, m_lastMessage.isEmpty()
                                                 ? QStringLiteral("the order file could not be read")
                                                 : m_lastMessage);
    qDebug().noquote() << "Failed to save order in cloud." << m_lastMessage;
    return false;
}

void CloudComms::setModMarker(QString name)
{
    if (!ensureConnection())
        return;
    name.remove(QLatin1Char('/'));
    m_connection->putDataToFile(changeMarkerKey(m_account, name), QString::fromUtf8(bucket(AccountBucket)),
                                QByteArray(), false);
}

bool CloudComms::dueDateByProduct(QJsonObject &card)
{
    const QString folder = Utils::dataFolder + QStringLiteral("/st");
    const QString localPath = folder + QStringLiteral("/settings.ini");
    const QString key = trackingSettingsKey(trackingAccount(m_account));
    QDir().mkpath(folder);

    // The condition only holds while the copy it stands for is there: a
    // "not modified" answer without a local file would leave no due days.
    QVariant lastModified;
    if (QFileInfo::exists(localPath) && Utils::settings) {
        const QDateTime stored = Utils::settings->value(QStringLiteral("kvsettingmod")).toDateTime();
        if (stored.isValid())
            lastModified = stored;
    }
    QByteArray trackingBucket = bucket(TrackingBucket);
    // Without the service's settings the card only goes without a due date:
    // the download's failure text must not outlive it, or the posting that
    // has already mailed the order would read it as its own failure, leave
    // the order queued and mail it again on the next run.
    const QString before = m_lastMessage;
    const int result = copyFileFromCloud(localPath, key, &lastModified, &trackingBucket);
    if (result != 0 && result != 304) {
        qCritical().noquote() << "Failed to download the Vela Track settings file" << m_lastMessage;
        m_lastMessage = before;
        return false;
    }
    if (result == 0 && Utils::settings) {
        const QDateTime modified = lastModified.toDateTime();
        if (modified.isValid())
            Utils::settings->setValue(QStringLiteral("kvsettingmod"), modified);
        else
            Utils::settings->remove(QStringLiteral("kvsettingmod"));
    }

    dueDateFromSettings(localPath, card);
    return true;
}

CloudComms::CardMerge CloudComms::mergeTrackingCard(const QByteArray &body, const QJsonObject &order,
                                                    QJsonObject &card, bool &needsDueDate)
{
    if (body.size() <= shortestCard) {
        // No card yet: the order document is the first one.
        card = order;
        needsDueDate = true;
        return CardMerge::FirstCard;
    }
    QJsonObject existing;
    if (!Utils::dataToJsonObject(body, existing))
        return CardMerge::Invalid;
    // Whether the service has confirmed the card and dated it is its own
    // record, read before the order's values go over it.
    needsDueDate =
        !existing.contains(QStringLiteral("due")) || !Utils::jsonBool(existing, QStringLiteral("confirm"), false);
    card = existing;
    // The card always takes the type of this posting (the order's "listID"
    // is copied over it), so the service files it in the list of the new
    // type whatever alwaysMoveList_b says.
    for (auto it = order.constBegin(); it != order.constEnd(); ++it)
        card.insert(it.key(), it.value());
    return CardMerge::Merged;
}

void CloudComms::dueDateFromSettings(const QString &path, QJsonObject &card)
{
    const IniFile ini(path);
    const QString group = QStringLiteral("duedays/");
    QStringList keys;
    QString defaultKey;
    for (const QString &k : ini.keys()) {
        if (!k.startsWith(group, Qt::CaseInsensitive))
            continue;
        if (k.mid(group.size()).compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
            defaultKey = k;
        else
            keys.append(k);
    }

    int days = 0;
    const QJsonArray items = card.value(QStringLiteral("items")).toArray();
    for (const QJsonValue &v : items) {
        const QJsonObject item = v.toObject();
        const QString product = Utils::jsonString(item.value(QStringLiteral("product")));
        const QString supplier = Utils::jsonString(item.value(QStringLiteral("supplier")));
        for (const QString &k : qAsConst(keys)) {
            const QString name = k.mid(group.size());
            const int bar = name.indexOf(QLatin1Char('|'));
            const QString productPart = bar < 0 ? name : name.left(bar);
            const QString supplierPart = bar < 0 ? QString() : name.mid(bar + 1);
            if (!product.contains(productPart, Qt::CaseInsensitive))
                continue;
            if (!supplierPart.isEmpty() && !supplier.contains(supplierPart, Qt::CaseInsensitive))
                continue;
            days = qMax(days, daysOf(ini, k));
        }
    }
    if (days == 0 && !defaultKey.isEmpty())
        days = daysOf(ini, defaultKey);

    if (days > 0) {
        QDate base = Utils::parseDateTime(Utils::jsonString(card.value(QStringLiteral("date")))).date();
        if (!base.isValid())
            base = Clock::now().date();
        // A day past year 9999 has no ISO text; an empty "due" would read
        // as no date to the service and to the order.
        const QString due = base.addDays(days).toString(Qt::ISODate);
        if (!due.isEmpty())
            card.insert(QStringLiteral("due"), due);
    }
}

QJsonObject CloudComms::getEventInfo(int staffID, const QString &kvid)
{
    // The tracking ID comes from the order file; only a plain ID may name
    // a record, so no file can point the look-up at another one.
    if (!Utils::isSafePathElement(kvid))
        return QJsonObject();
    if (!ensureConnection())
        return QJsonObject();
    const QString before = m_lastMessage;
    const QString key = trackingEventKey(m_account, staffID, kvid);
    const auto reply = m_connection->getReplyIfModified(bucket(TrackingBucket), key.toUtf8(), QByteArray());
    QByteArray body;
    if (replyError(reply.data(), true))
        body = reply->readAll();
    m_lastMessage = before;
    return eventRecordFrom(body);
}

QJsonObject CloudComms::eventRecordFrom(const QByteArray &body)
{
    QJsonObject record;
    if (!body.isEmpty() && !Utils::dataToJsonObject(body, record))
        record = QJsonObject();
    return record;
}
