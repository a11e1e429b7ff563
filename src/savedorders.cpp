/*
 * Fills five lists of saved orders from the state folders on disk and shows each through its own
 * sorting and filtering proxy. createModels has to run first, because the readers return at once
 * while their list is null. A reader empties its list, parses the files of its folders into
 * entries and sorts the proxy by the shared m_descending flag, which sortLists and search go by as
 * well. Deleting an order removes the file first and then reads the lists again, so the folders
 * decide what is shown. The popup text, the existence check and the purge by age work on the files
 * and leave the lists alone.
 */
#include "savedorders.h"

#include "clock.h"
#include "comboboxmodel.h"
#include "savdordersortfilterproxymodel.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

// The sender of the order-tracking service's cards; its orders carry no
// heading and no "From:" line.
const QString kTrackingUser = QStringLiteral("VelaTime");

// A value of the order file as it goes into the popup: shown as typed, never
// read as markup, its lines kept.
QString htmlText(const QString &value)
{
    // Escaping has to come first: done after the replacement, it would turn the inserted line
    // breaks into visible text.
    return value.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

} // namespace

SavedOrders::SavedOrders(QObject *parent)
    : QObject(parent)
    , m_users(new ComboBoxModel(this))
{
}

SavedOrders::~SavedOrders() = default;

// The lists start empty; a row appears only once one of the get functions has read its folder.
void SavedOrders::createModels(QQmlEngine *engine, QObject *parent)
{
    // srtOrder_b lists the oldest first.
    m_descending = !Settings::boolValue(QStringLiteral("srtOrder_b"), true);

    // Settled before the lambda below is made, since the lambda copies the pointer as it stands at
    // that moment.
    if (!parent)
        parent = this;
    // The proxy member is passed by reference, so one call sets both halves of a pair: the proxy
    // through the argument, the list through the return value.
    auto makeList = [this, parent](SavdOrderSortFilterProxyModel *&proxy) {
        auto *model = new QQmlObjectListModel<SavedItem>(parent, QByteArrayLiteral("sortDate"));
        proxy = new SavdOrderSortFilterProxyModel(this);
        proxy->setSourceModel(model);
        return model;
    };
    m_receivedModel = makeList(m_receivedProxy);
    m_inProgressModel = makeList(m_inProgressProxy);
    m_toPostModel = makeList(m_toPostProxy);
    m_postedModel = makeList(m_postedProxy);
    m_backupModel = makeList(m_backupProxy);

    // Received and in-progress orders are published through their proxies only; for the other
    // three the pages also get the bare list, which search and sorting do not touch.
    if (engine) {
        QQmlContext *ctx = engine->rootContext();
        ctx->setContextProperty(QStringLiteral("receivedOrdersProxyModel"), m_receivedProxy);
        ctx->setContextProperty(QStringLiteral("inProgressOrdersProxyModel"), m_inProgressProxy);
        ctx->setContextProperty(QStringLiteral("toPostOrdersModel"), m_toPostModel.data());
        ctx->setContextProperty(QStringLiteral("toPostOrdersProxyModel"), m_toPostProxy);
        ctx->setContextProperty(QStringLiteral("postedOrdersModel"), m_postedModel.data());
        ctx->setContextProperty(QStringLiteral("postedOrdersProxyModel"), m_postedProxy);
        ctx->setContextProperty(QStringLiteral("backupOrdersModel"), m_backupModel.data());
        ctx->setContextProperty(QStringLiteral("backupOrdersProxyModel"), m_backupProxy);
        ctx->setContextProperty(QStringLiteral("savedOrders"), this);
        ctx->setContextProperty(QStringLiteral("usersCBModel"), m_users);
    }

    // Set once is enough: the setFilterFixedString calls in search replace the pattern and keep
    // the case setting.
    for (SavdOrderSortFilterProxyModel *proxy : proxies())
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    setUserList();
}

QList<SavdOrderSortFilterProxyModel *> SavedOrders::proxies() const
{
    QList<SavdOrderSortFilterProxyModel *> list;
    // Leaves out null members, so callers can loop without a check; before createModels the result
    // is simply empty.
    for (SavdOrderSortFilterProxyModel *p : {m_receivedProxy, m_inProgressProxy, m_toPostProxy, m_postedProxy, m_backupProxy}) {
        if (p)
            list << p;
    }
    return list;
}

void SavedOrders::sortProxy(SavdOrderSortFilterProxyModel *proxy)
{
    // sortLists hands over its members unchecked, and they are null until createModels has run.
    if (proxy)
        proxy->sort(0, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Each entry takes the state of the folder it was read from, so a list made of two folders, such
// as the queue, can still tell its rows apart by orderState.
void SavedOrders::readList(QQmlObjectListModel<SavedItem> *model, SavdOrderSortFilterProxyModel *proxy,
                           std::initializer_list<VelaOrder::OrderState> states)
{
    // The list is null before createModels and again once its owner has been destroyed, as the
    // QPointer then clears itself.
    if (!model)
        return;
    // Without this every further reading would add the same orders again. The old entries go here,
    // so no SavedItem pointer may be kept across a re-read.
    model->clear();
    for (VelaOrder::OrderState state : states)
        getSavedItems(Utils::stateFolder(state), model, state);
    // This is also where the backup list picks up a direction that sortLists changed in the
    // meantime.
    sortProxy(proxy);
}

void SavedOrders::getInProgress()
{
    readList(m_inProgressModel, m_inProgressProxy, {VelaOrder::InProgress});
}

void SavedOrders::getToPost()
{
    readList(m_toPostModel, m_toPostProxy, {VelaOrder::ForPosting, VelaOrder::ForTransfer});
}

void SavedOrders::getPosted()
{
    readList(m_postedModel, m_postedProxy, {VelaOrder::Posted});
}

void SavedOrders::getReceived()
{
    readList(m_receivedModel, m_receivedProxy, {VelaOrder::Received});
}

void SavedOrders::getBackup()
{
    readList(m_backupModel, m_backupProxy, {VelaOrder::Backup});
}

// Only appends, so emptying the list is up to the caller. A file that cannot be opened or parsed
// is logged and passed over, and the rest of the folder is still listed.
void SavedOrders::getSavedItems(QString folder, QQmlObjectListModel<SavedItem> *model, VelaOrder::OrderState state)
{
    // QDir takes an empty path for the working folder, whose files would then be read as orders.
    if (!model || folder.isEmpty())
        return;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::Reversed);
    QList<SavedItem *> items;
    items.reserve(files.size());
    for (const QFileInfo &fi : files) {
        if (Utils::isSaveLeftover(fi.fileName()))
            continue;
        QFile file(fi.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical() << "getSavedItems: Couldn't open order." << fi.filePath();
            continue;
        }
        QJsonObject doc;
        if (!Utils::dataToJsonObject(file.readAll(), doc)) {
            qDebug() << "!Invalid file" << fi.fileName();
            continue;
        }
        // No parent: the list adopts the entry and frees it when it is
        // emptied, so rebuilding a list does not pile up old entries.
        items << new SavedItem(doc, fi, state);
    }
    // One insertion for the whole folder: a list of thousands of orders
    // would otherwise re-sort its proxy once per file.
    model->append(items);
}

// Unknown and Import lead to the in-progress list and ToSupplier to the posted one; a state
// without a case here refreshes nothing.
void SavedOrders::refreshListOf(int state)
{
    switch (state) {
    case VelaOrder::Received:
        getReceived();
        break;
    case VelaOrder::Unknown:
    case VelaOrder::InProgress:
    case VelaOrder::Import:
        getInProgress();
        break;
    case VelaOrder::ForPosting:
    case VelaOrder::ForTransfer:
        getToPost();
        break;
    case VelaOrder::Posted:
    case VelaOrder::ToSupplier:
        getPosted();
        break;
    case VelaOrder::Backup:
        getBackup();
        break;
    default:
        break;
    }
}

bool SavedOrders::deleteOrder(QString orderID, int orderState)
{
    // The ID names a file of a state folder; anything that could reach
    // another folder is not an order of these lists.
    QList<int> states;
    // A state past the end of the folder list adds nothing, so the search below finds no file and
    // the call returns false.
    if (orderState >= 0 && orderState < Utils::stateFolders.size())
        states << orderState;
    else if (orderState < 0)
        states << VelaOrder::InProgress << VelaOrder::ForPosting << VelaOrder::Posted;

    QString path;
    int found = -1;
    // The first hit ends the search, so an ID present in two folders loses one file per call:
    // without a state, the in-progress one before the queued one.
    for (int state : qAsConst(states)) {
        const QString candidate = Utils::orderFilePath(state, orderID);
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) {
            path = candidate;
            found = state;
            break;
        }
    }
    if (found < 0) {
        qCritical() << "Failed to find order in any folder" << orderID;
        return false;
    }

    // On failure the lists stay as they were, since the file may still be there.
    if (!VelaOrder::deleteOrderFile(path))
        return false;

    // Runs after the deletion, as an earlier reading would list the order again. These three lists
    // do not cover received orders or backups, hence the extra refresh for the state the file was
    // found in.
    getInProgress();
    getToPost();
    getPosted();
    if (found != VelaOrder::InProgress && found != VelaOrder::ForPosting && found != VelaOrder::Posted)
        refreshListOf(found);
    return true;
}

void SavedOrders::setUserList()
{
    // The blank entry shifts the rows by one: with two stored names the combo has three rows, and
    // row 1 is stored name 0. Without users there is no blank row either.
    QStringList users = Settings::accountUserNames();
    // The blank entry lets the transfer dialog start with no user chosen.
    if (!users.isEmpty())
        users.prepend(QString());
    m_users->set_comboList(users);
}

// Reads the file afresh instead of using the list entry, so the popup shows what is on disk now.
// The parts follow in a fixed order: heading, appointment, recipient or sender, customer, notes.
QString SavedOrders::infoText(QString orderID, int orderState)
{
    // Refuses -1 too: unlike deleteOrder, this needs one definite folder.
    if (orderState < 0 || orderState >= Utils::stateFolders.size()) {
        qCritical() << "Invalid orderState. " << orderID;
        return QString();
    }
    const QString path = Utils::orderFilePath(orderState, orderID);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCritical() << "infoText: Couldn't open order." << (path.isEmpty() ? orderID : path);
        return QString();
    }
    QJsonObject doc;
    if (!Utils::dataToJsonObject(file.readAll(), doc)) {
        qDebug() << "!Invalid file" << path;
        return QString();
    }

    const bool confirmed = Utils::jsonBool(doc, QStringLiteral("confirm"), false);
    // An invalid date-time stays invalid through toLocalTime, so the isValid tests below still
    // catch a missing appointment.
    const QDateTime appointment =
        Utils::parseDateTime(doc.value(QStringLiteral("apmnt")).toString()).toLocalTime();
    const int minutes = appointment.isValid() ? Utils::jsonInt(doc.value(QStringLiteral("apmins")), 0) : 0;
    const QString apType = doc.value(QStringLiteral("apType")).toString();
    const QString address = doc.value(QStringLiteral("custAddr")).toString();
    const QString phone = doc.value(QStringLiteral("custPhone")).toString();
    const QString email = doc.value(QStringLiteral("custEmail")).toString();
    const QString xfrom = doc.value(QStringLiteral("xfrom")).toString();
    const QString xto = doc.value(QStringLiteral("xto")).toString();
    const QString fromUser = xfrom.isEmpty() ? QString() : Utils::uid2User(xfrom);
    const QString toUser = xto.isEmpty() ? QString() : Utils::uid2User(xto);
    const bool pif = Utils::jsonBool(doc.value(QStringLiteral("props")).toObject(), QStringLiteral("pif"), false);

    QString html;
    // Tracking cards and orders under an old 36-character identifier or the
    // placeholder number have no reference worth showing.
    const bool oldIdentifier = orderID.size() == 36 && orderID.count(QLatin1Char('-')) > 3;
    // An ID of 36 characters with four dashes counts as old; with three dashes it would still get
    // its heading.
    if (xfrom != kTrackingUser && !oldIdentifier && !orderID.endsWith(QLatin1String("-00000000"))) {
        // The confirm flag is tested before pif, so an unconfirmed order is headed as a quote even
        // when pif is set.
        const QString id = htmlText(orderID);
        if (!confirmed)
            html = QStringLiteral("<h6>%1 Quote</h6><font color=\"#404142\" size=\"3\">").arg(id);
        else if (pif)
            html = QStringLiteral("<h6>%1 <font color=\"green\" >Receipt</font></h6><font color=\"#404142\" size=\"3\">").arg(id);
        else
            html = QStringLiteral("<h6>%1 <font color=\"blue\" >Confirmed Order</font></h6><font color=\"#404142\" size=\"3\">").arg(id);
    }

    // An appointment without a length leaves its line open.
    bool lineOpen = false;
    if (appointment.isValid()) {
        // Both values go into one arg call, which fills the places in a single pass; a "%2" typed
        // in the appointment type is therefore left as text.
        html += QStringLiteral("<h5><u>%1 Appointment</u></h5>%2")
                    .arg(htmlText(apType), QLocale::c().toString(appointment, QStringLiteral("ddd d MMM hh:mm")));
        // A length of 90 adds "[1.5 hrs]" and ends the line; zero or less leaves it to the sender
        // branch to break the line.
        if (minutes > 0)
            html += QStringLiteral(" [%1]<br>").arg(durationText(minutes));
        else
            lineOpen = true;
    }

    // Depends on the numeric order of OrderState: above InProgress the recipient is named, from
    // InProgress down the sender. Reordering the enum would change which line appears.
    if (orderState > VelaOrder::InProgress) {
        if (!xto.isEmpty())
            html += QStringLiteral("<br>To: %1").arg(htmlText(toUser));
    } else if (!xfrom.isEmpty() && xfrom != kTrackingUser) {
        // The sender has a line of its own, not the end of the appointment's.
        if (lineOpen)
            html += QStringLiteral("<br>");
        html += QStringLiteral("From: %1").arg(htmlText(fromUser));
    }

    // The customer heading is written even when the address is empty, whereas phone and e-mail
    // appear only when filled.
    html += QStringLiteral("<h5><u>Customer</u></h5>%1").arg(htmlText(address));
    if (!phone.isEmpty())
        html += QStringLiteral("<br>%1").arg(htmlText(phone));
    if (!email.isEmpty())
        html += QStringLiteral("<br>%1").arg(htmlText(email));

    const QString notes = htmlText(doc.value(QStringLiteral("orderNotes")).toString());
    if (!notes.isEmpty())
        html += QStringLiteral("<h5><u>Notes</u></h5>") + notes;

    html += QStringLiteral("</font>");
    return html;
}

void SavedOrders::sortLists(bool ascending)
{
    // Remembered for later readings, as readList sorts by it. The stored srtOrder_b is not changed
    // here, so createModels would start from the setting again.
    m_descending = !ascending;
    // The backup list keeps the order it was read in until it is read again.
    sortProxy(m_receivedProxy);
    sortProxy(m_inProgressProxy);
    sortProxy(m_toPostProxy);
    sortProxy(m_postedProxy);
}

void SavedOrders::search(QString filter)
{
    for (SavdOrderSortFilterProxyModel *proxy : proxies())
        proxy->setFilterFixedString(filter);
    // Sorts again in the same direction. sortLists expects "ascending", hence the negation: with
    // m_descending true it gets false and stores true again.
    sortLists(!m_descending);
}

void SavedOrders::postedFilter(int filterType)
{
    if (!m_postedProxy)
        return;
    m_postedProxy->filterType = filterType;
    // filterType is a plain member whose change the proxy cannot notice; without this call the old
    // rows would stay.
    m_postedProxy->invalidate();
}

QString SavedOrders::todayHeading() const
{
    // Made by the same function as each entry's sortDate_s, so the two texts are equal for the
    // same day and can be compared directly.
    return SavedItem::dayHeading(Clock::now());
}

// Asks the disk, not the lists, so the answer holds even when a list is out of date. A negative
// state gives false.
bool SavedOrders::hasOrder(QString orderID, int orderState) const
{
    if (orderState < 0 || orderState >= Utils::stateFolders.size())
        return false;
    const QString path = Utils::orderFilePath(orderState, orderID);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void SavedOrders::purgeOldOrders()
{
    if (Utils::ordersFolder.isEmpty())
        return;
    if (Settings::boolValue(QStringLiteral("keepdys_b"), false)) {
        // With the setting absent the time is 0, and these two folders are left alone; 10 does
        // nothing either, 11 is the first value that purges.
        const int days = Settings::intValue(QStringLiteral("keepdys_i"), 0);
        // Ten days or less would take orders still being worked on.
        if (days > 10) {
            deleteOldFiles(Utils::stateFolder(VelaOrder::InProgress), days);
            deleteOldFiles(Utils::stateFolder(VelaOrder::Received), days);
        }
    }
    // A setting of 7 is raised to 30, and a missing one gives 120. The ForPosting and ForTransfer
    // folders are not purged here, whatever the age of their orders.
    const int daysToRetain = qMax(30, Settings::intValue(QStringLiteral("d2r_i"), 120));
    deleteOldFiles(Utils::stateFolder(VelaOrder::Backup), daysToRetain);
    deleteOldFiles(Utils::stateFolder(VelaOrder::Posted), daysToRetain);
}

void SavedOrders::deleteOldFiles(const QString &folder, int days)
{
    // An empty path would mean the working folder.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QDate today = Clock::now().date();
    // Lists the folder's own files without descending, which matters for the orders folder:
    // "post/" and "posted/" lie inside it and must not be purged along with it.
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    for (const QFileInfo &fi : files) {
        // Leftovers of a save cut short are removed at start-up instead.
        if (Utils::isSaveLeftover(fi.fileName()))
            continue;
        // Age counts from the last change of the file, so saving an order again restarts its time.
        const QDate modified = fi.lastModified().date();
        // The last day still counts as kept: with 30 days, a file changed on 1 May is kept through
        // 31 May and removed from 1 June on.
        if (modified.addDays(days) < today) {
            if (QFile::remove(fi.filePath()))
                qInfo() << "delete old" << dir.dirName() << fi.completeBaseName() << "age=" << modified.daysTo(today);
        }
    }
}

QString SavedOrders::durationText(int minutes)
{
    if (minutes <= 0)
        return QString();
    if (minutes < 60)
        return QStringLiteral("%1 mins").arg(minutes);
    const int h = minutes / 60;
    // Half hours are handled before the unit is chosen, so 90 gives "1.5 hrs" and 150 gives "2.5
    // hrs". Otherwise 60 gives "1 hour" and 125 gives "2 hrs 5 mins".
    const int m = minutes % 60;
    if (m == 30)
        return QStringLiteral("%1.5 hrs").arg(h);
    const QString unit = h == 1 ? QStringLiteral(" hour") : QStringLiteral(" hrs");
    if (m == 0)
        return QStringLiteral("%1%2").arg(h).arg(unit);
    return QStringLiteral("%1%2 %3 mins").arg(h).arg(unit).arg(m);
}
