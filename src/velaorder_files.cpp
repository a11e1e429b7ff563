#include "velaorder.h"

#include "atomicfile.h"
#include "clock.h"
#include "payments.h"
#include "qqmlobjectlistmodel.h"
#include "settings.h"
#include "utils.h"
#include "velaorderitem.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>

namespace {

// Reads a whole order file as one JSON object. Utils::dataToJsonObject takes
// any JSON value and gives an empty object for an array or a number; such a
// file is not an order and must not load as an empty one.
bool readOrderDocument(const QString &path, QJsonObject &doc)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qCritical() << "loadOrderFromFile: Couldn't read order." << path << f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    QJsonObject obj;
    bool isObject = Utils::dataToJsonObject(data, obj);
    if (isObject && obj.isEmpty()) {
        if (data.startsWith("qbjs")) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            isObject = QJsonDocument::fromBinaryData(data, QJsonDocument::Validate).isObject();
            QT_WARNING_POP
        } else {
            isObject = QJsonDocument::fromJson(data).isObject();
        }
    }
    if (!isObject) {
        qCritical() << "loadOrderFromFile: Couldn't read order." << path << "not an order document";
        return false;
    }
    doc = obj;
    return true;
}

} // namespace

bool VelaOrder::loadOrder(QString orderID, VelaOrder::OrderState ostate, bool moveToInProgress)
{
    if (ostate == Import) {
        // The import dialog names the file as "<ID>;<path>": a path may
        // itself hold a ";", the ID never does.
        const int semi = orderID.indexOf(QLatin1Char(';'));
        if (semi < 0) {
            set_changed(false);
            qCritical() << "Failed to find order" << orderID;
            return false;
        }
        return loadOrder(orderID.left(semi), orderID.mid(semi + 1));
    }

    set_changed(false);
    int state = ostate;
    QString id = orderID;
    QString path;
    // What a save cut short left behind is never an order to open.
    if (!Utils::isSaveLeftover(id)) {
        if (state == Unknown) {
            for (int s = Received; s <= ForTransfer && path.isEmpty(); ++s) {
                const QString candidate = Utils::orderFilePath(s, id);
                if (QFileInfo(candidate).isFile()) {
                    state = s;
                    path = candidate;
                }
            }
        } else {
            path = Utils::orderFilePath(state, id);
        }
    }
    if (path.isEmpty()) {
        qCritical() << "Failed to find order" << orderID;
        return false;
    }

    QString newID;
    if (moveToInProgress && state != InProgress) {
        // Nothing is moved or renamed for a file that is no order: the load
        // fails and the file stays where and as it was.
        QJsonObject probe;
        if (!readOrderDocument(path, probe)) {
            clear(true);
            return false;
        }
        if (isOldOrderID(id)) {
            newID = newOrderID();
            if (newID.isEmpty()) {
                clear(true);
                return false;
            }
        }
        const QString targetID = newID.isEmpty() ? id : newID;
        const QString target = Utils::orderFilePath(InProgress, targetID);
        bool moved = false;
        if (target != path && QFileInfo::exists(target)) {
            // Another working copy of this ID would be replaced: its content
            // is kept in the backup folder under its own name first (the
            // moved file's content lives on in the working copy).
            moved = Utils::backupFile(target) && Utils::moveFile(path, target, false);
        } else {
            moved = Utils::moveFile(path, target, true);
        }
        if (!moved) {
            qCritical() << "loadOrder: Failed to move order to InProgress" << id << Utils::lastError;
            qCritical() << "ostate,  moveToInProgress" << stateDisplayNames.value(state) << moveToInProgress;
            return false;
        }
        path = target;
        id = targetID;
        state = InProgress;
    }

    if (!loadFile(path, true, newID))
        return false; // cleared, without an ID: no save can write it over the file

    set_orderID(id);
    set_orderState(state);

    if (!newID.isEmpty()) {
        set_fittingCost(Settings::newOrderFittingCost());
        set_perItemPrice(Settings::perItemPrice());
        set_perItemDiscShow(m_perItemPrice);
        set_sendEmailToCustomer(true);
        QStringList types = Settings::appointmentTypes();
        // An order without a type adds no blank entry to the account's list.
        if (!m_apType.isEmpty() && !types.contains(m_apType)) {
            types.append(m_apType);
            Settings::set_appointmentTypes(types);
        }
    }
    return true;
}

bool VelaOrder::loadOrder(const QString &orderID, const QString &path)
{
    set_changed(false);
    if (!Utils::isSafePathElement(orderID)) {
        qCritical() << "Failed to find order" << orderID << path;
        return false;
    }
    // An order read from outside is not yet its own file in the orders
    // folder; the outside file itself is never written.
    if (!loadFile(path, false, QString()))
        return false; // cleared, without an ID: no save can write it over the file
    set_orderID(orderID);
    set_orderState(InProgress);
    set_changed(true);
    return true;
}

bool VelaOrder::loadOrderFromFile(const QString &path)
{
    return loadFile(path, true, QString());
}

bool VelaOrder::loadFile(const QString &path, bool rewrite, const QString &renameTo)
{
    clear(true);

    QJsonObject doc;
    if (!readOrderDocument(path, doc))
        return false;
    update_json(doc);
    read(m_json);

    bool writeBack = false;
    if (!renameTo.isEmpty()) {
        // The renamed file gets its new identity and creation time in the
        // same write as any code repairs, never half of it.
        set_orderID(renameTo);
        Utils::setJsonDate(m_json, QStringLiteral("date_created"), Clock::now());
        writeBack = true;
    }
    if (Settings::boolValue(QStringLiteral("fixMissingCodes"), true)) {
        reloadItemSuppliers();
        writeBack = true;
    }
    // A rewrite that fails (a full disk) leaves the file as it was, whole;
    // the open order then differs from it, and its next save writes it.
    if (writeBack && rewrite && !saveJsonInFile(path, true))
        set_changed(true);

    Payments::initPayments(m_json);
    Q_EMIT jsonChanged(m_json);
    return true;
}

bool VelaOrder::saveJsonInFile(const QString &path, bool write)
{
    AtomicFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical() << "Couldn't open save file." << path << file.errorString();
        return false;
    }
    QByteArray bytes;
    if (write) {
        this->write(m_json);
        bytes = documentBytes(m_json);
        Q_EMIT jsonChanged(m_json);
    } else {
        bytes = QJsonDocument(m_json).toJson(QJsonDocument::Compact);
    }
    if (file.write(bytes) != bytes.size()) {
        qCritical() << "Couldn't write file." << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCritical() << "Couldn't commit file." << path << file.errorString();
        return false;
    }
    set_changed(false);
    return true;
}

bool VelaOrder::saveOrder(int completedState)
{
    if (m_orderID.isEmpty())
        return false;
    if (!m_changed && completedState == 0)
        return true;
    const QString post = Utils::orderFilePath(ForPosting, m_orderID);
    if (post.isEmpty()) {
        qCritical() << "saveOrder: invalid order ID" << m_orderID;
        return false;
    }

    QString target;
    QString movedFrom;
    const int stateBefore = m_orderState;
    if (completedState <= 0) {
        target = Utils::orderFilePath(InProgress, m_orderID);
        if (QFileInfo::exists(post)) {
            if (!Utils::moveFile(post, target, true))
                return false;
            movedFrom = post;
        }
    } else {
        target = post;
        if (!QFileInfo::exists(target)) {
            QString source;
            if (completedState == 1)
                source = Utils::orderFilePath(InProgress, m_orderID);
            else if (completedState == 2)
                source = Utils::orderFilePath(Posted, m_orderID);
            if (source.isEmpty() || !Utils::moveFile(source, target, true))
                return false;
            movedFrom = source;
        }
        set_orderState(ForPosting);
    }
    if (saveJsonInFile(target, true))
        return true;
    // The order could not be written (a full disk): its file goes back to
    // the list it came from, so that an order is never queued for sending,
    // or taken out of the queue, with the content it had before the save.
    // A rename needs no space.
    if (!movedFrom.isEmpty() && !Utils::moveFile(target, movedFrom, false))
        qCritical() << "saveOrder: Failed to move the order back" << m_orderID << Utils::lastError;
    else
        set_orderState(stateBefore);
    return false;
}

bool VelaOrder::saveJson(QString key, QVariant value, bool save_b, int state)
{
    if (value.isNull()) {
        m_json.remove(key);
    } else if (value.type() == QVariant::DateTime) {
        m_json.insert(key, value.toDateTime().toString(Qt::ISODateWithMs));
    } else {
        const QJsonValue v = QJsonValue::fromVariant(value);
        if (m_json.contains(key) && v.toVariant() == m_json.value(key).toVariant())
            return false;
        m_json.insert(key, v);
    }
    Q_EMIT jsonChanged(m_json);
    if (!save_b)
        return false;
    // A new value asked to be saved makes the order differ from its file;
    // without that a plain save would write nothing and still report success.
    set_changed(true);
    return saveOrder(state);
}

void VelaOrder::saveQuotable(bool visible, int checked)
{
    if (visible)
        m_json.insert(QStringLiteral("partnerQuoteRequested"), checked);
    else
        m_json.remove(QStringLiteral("partnerQuoteRequested"));
    Q_EMIT jsonChanged(m_json);
}

bool VelaOrder::moveOrder(const QString &orderID, VelaOrder::OrderState from, VelaOrder::OrderState to)
{
    const QString source = Utils::orderFilePath(from, orderID);
    if (source.isEmpty() || !QFileInfo::exists(source))
        return false;
    return Utils::moveFile(source, Utils::orderFilePath(to, orderID), true);
}

bool VelaOrder::posted(const QString &orderID)
{
    const QString source = Utils::orderFilePath(ForPosting, orderID);
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        qCritical() << "posted: order not found" << orderID;
        return false;
    }
    if (!Utils::moveFile(source, Utils::orderFilePath(Posted, orderID), true)) {
        qCritical() << Utils::lastError;
        return false;
    }
    return true;
}

bool VelaOrder::deleteOrder(QString orderID, VelaOrder::OrderState ostate)
{
    const QString path = Utils::orderFilePath(ostate, orderID);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCritical() << "Failed to find order in any folder" << orderID;
        return false;
    }
    return deleteOrderFile(path);
}

bool VelaOrder::deleteOrderFile(const QString &path)
{
    // The backup copy is all that remains of a deleted order.
    if (!Utils::backupFile(path)) {
        qCritical() << "Failed to delete" << path << Utils::lastError;
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        qCritical() << "Failed to delete" << path << file.errorString();
        return false;
    }
    qDebug() << "Deleted " << path;
    return true;
}

void VelaOrder::copyOrder()
{
    const QString oldID = m_orderID;
    set_orderID(newOrderID());

    const QString banner = QStringLiteral("_____%1 %2_____\nCopy of %3\n\n")
                               .arg(Settings::userId(),
                                    QLocale::c().toString(Clock::now(), QStringLiteral("dd MMM yyyy hh:mm")), oldID);
    set_orderNotes(banner + m_orderNotes);

    set_orderState(InProgress);
    set_date(QDateTime());
    set_sentDate(QDateTime());
    set_signature(QString());
    set_agreeChk(false);
    set_confirmed(false);
    set_deposit(0.0);

    if (paidInFull()) {
        m_properties.remove(QStringLiteral("pif"));
        m_properties.remove(QStringLiteral("pif_pt"));
        m_confirmed = false;
        m_paytype.clear();
    }

    // The copy is a new order: what tied the original to its tracking card,
    // its supplier receipt, a transfer or a partner-quote request stays with
    // the original.
    m_kvid.clear();
    m_supplierRcpt.clear();
    m_xferTo.clear();
    m_xferFrom.clear();
    for (const char *key : {"date", "payments", "date_quote", "date_conf", "listID", "due", "partnerQuoteRequested",
                            "kvid", "supplierRcpt", "xto", "xfrom"})
        m_json.remove(QLatin1String(key));
    Utils::setJsonDate(m_json, QStringLiteral("date_created"), Clock::now());
    Q_EMIT jsonChanged(m_json);

    set_changed(true);
    saveOrder(0);
}

bool VelaOrder::xferOrderTo(const QString &user)
{
    const QString sender = Settings::userId();
    // Only a user of the account can be sent to: a name taken for an ID
    // would send the order to a folder nobody reads. A refused transfer
    // leaves the order as it was, with the target it had.
    const QString to = Utils::accountUserId(user);
    if (to.isEmpty()) {
        qInfo() << "m_xferTo empty, can't transfer";
        return false;
    }
    m_xferFrom = sender;
    m_xferTo = to;

    // The measures as sent, so the worksheet can show what the receiver changed.
    for (int i = 0; i < m_orderItemsModel->count(); ++i) {
        VelaOrderItem *item = m_orderItemsModel->at(i);
        if (item->origwidth().isEmpty() && item->bl_width() > 0)
            item->set_origwidth(QString::number(item->bl_width()));
        if (item->origdrop().isEmpty() && item->bl_drop() > 0)
            item->set_origdrop(QString::number(item->bl_drop()));
        if (item->origfixheight().isEmpty() && item->bl_fixheight() > 0)
            item->set_origfixheight(QString::number(item->bl_fixheight()));
    }

    m_changed = true;
    if (!saveOrder(0)) {
        qInfo() << "failed to save order for transfer:" << m_orderID;
        return false;
    }
    const QString source = Utils::orderFilePath(InProgress, m_orderID);
    const QString target = Utils::orderFilePath(m_xferTo == sender ? Received : ForTransfer, m_orderID);
    if (!QFileInfo::exists(source) || !Utils::moveFile(source, target, true)) {
        qInfo() << "failed to move order for transfer:" << m_orderID;
        return false;
    }
    Settings::setValue(QStringLiteral("xfer"), user);
    return true;
}

void VelaOrder::reloadItemSuppliers()
{
    // Rebuilding each item's supplier list (and with it its option groups)
    // fills the option codes that older files lack.
    for (int i = 0; m_orderItemsModel && i < m_orderItemsModel->count(); ++i) {
        _currentOrderItem = m_orderItemsModel->at(i);
        loadSuppliers(_currentOrderItem->bl_product());
    }
    _currentOrderItem = nullptr;
}

void VelaOrder::setXfer(const QString &to, const QString &from)
{
    m_xferTo = to;
    m_xferFrom = from;
}
