#include "cloudcomms.h"

#include "appsettings.h"
#include "clock.h"
#include "documents.h"
#include "qamazonconnection.h"
#include "qqmlobjectlistmodel.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalBlocker>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Order posting: every completed order waiting in "post/" becomes the
// business mail (worksheet and attachments), the customer mail (the customer
// document), the board copies and the cloud copies, and its file moves to
// "posted/". An order moves only once its mails went out, so a failure
// leaves it in "post/" for the next run and never loses it.

namespace {

QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString postingFilePath(const QString &name)
{
    return Utils::catalogueFolder + QLatin1Char('/') + name;
}

// Every failure the page sees says which order it is about.
QString forOrder(const QString &text, const QString &orderID)
{
    if (orderID.isEmpty() || text.contains(orderID))
        return text;
    return QStringLiteral("%1 (order %2)").arg(text, orderID);
}

// The posting files are shared by every posting; a new one must be written
// whole, so a failed write can never send the previous order's document.
// They are only read by the mail that follows and made again by the next
// posting, so nothing is lost with them in a crash: they are written without
// the sync an order file's save waits for.
bool replacePostingFile(const QString &path, const QByteArray &bytes, QString &error)
{
    QFile old(path);
    if ((old.exists() || QFileInfo(path).isSymLink()) && !old.remove()) {
        error = QStringLiteral("Failed to remove the old posting file ") + QFileInfo(path).fileName() + QStringLiteral(": ")
            + old.errorString();
        return false;
    }
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size()
                         && file.flush();
    if (written) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    error = QStringLiteral("Failed to write the posting file ") + QFileInfo(path).fileName() + QStringLiteral(": ")
        + file.errorString();
    file.close();
    // What came of it is no document to send.
    QFile::remove(path);
    return false;
}

#ifdef Q_OS_UNIX
enum class InPlace { Written, Failed, NotOurs };

// Rewrites the posting file where it stands, so that a posting does not
// cost the file system a new file each time. Only a plain file of our own
// that nothing else links to is written: a symbolic link or a hard link
// could lead the document into a file outside the data folder.
InPlace rewritePostingFile(const QString &path, const QByteArray &bytes, QString &error)
{
    const QByteArray native = QFile::encodeName(path);
    // Without O_NONBLOCK a FIFO put in the file's place would hold the
    // posting until something reads it.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return InPlace::NotOurs;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return InPlace::NotOurs;
    }
    // The new document is written over the old one and the file then cut
    // to its length. Emptying the file first would make the file system
    // write it out at once on close, the guard it keeps for programs that
    // replace a file's contents that way.
    int failure = 0;
    for (qint64 done = 0; failure == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            failure = EIO;
        else if (errno != EINTR)
            failure = errno;
    }
    if (failure == 0 && ::ftruncate(fd, bytes.size()) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0)
        return InPlace::Written;
    // What came of it is no document to send. The name goes only while it
    // still is the file that was written.
    struct stat now;
    if (::lstat(native.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlink(native.constData());
    error = QStringLiteral("Failed to write the posting file ") + QFileInfo(path).fileName() + QStringLiteral(": ")
        + qt_error_string(failure);
    return InPlace::Failed;
}
#endif

bool writePostingFile(const QString &path, const QByteArray &bytes, QString &error)
{
#ifdef Q_OS_UNIX
    switch (rewritePostingFile(path, bytes, error)) {
    case InPlace::Written:
        return true;
    case InPlace::Failed:
        return false;
    case InPlace::NotOurs:
        break;
    }
#endif
    return replacePostingFile(path, bytes, error);
}

// A worksheet type names a file of the catalogue folder; it comes from the
// account's configuration and must stay one name inside that folder.
QString worksheetFileName(const QString &type)
{
    QString name;
    for (const QChar c : type)
        name.append(c.isLetterOrNumber() || QStringLiteral(" -_+&()").contains(c) ? c : QLatin1Char('_'));
    name = name.trimmed();
    if (!Utils::isSafePathElement(name) || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("worksheet-type");
    return name;
}

// Clears a busy flag however the run ends.
class BusyFlag
{
public:
    explicit BusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }

private:
    bool &m_flag;
};

// The plain-text conversions of an order's documents end with its posting,
// whichever way it ends.
class MailTextsOfOrder
{
public:
    explicit MailTextsOfOrder(MailTextJobs &jobs) : m_jobs(jobs) { m_jobs.clear(); }
    ~MailTextsOfOrder() { m_jobs.clear(); }
    MailTextsOfOrder(const MailTextsOfOrder &) = delete;
    MailTextsOfOrder &operator=(const MailTextsOfOrder &) = delete;

private:
    MailTextJobs &m_jobs;
};

} // namespace

bool CloudComms::sendOrders()
{
    // The mails wait in nested event loops, in which the page could ask
    // again: a second run would post the order in hand a second time.
    if (m_posting) {
        emit asyncResult(QStringLiteral("Orders are already being sent."));
        return false;
    }
    BusyFlag busy(m_posting);
    // One listing of "post/" serves the run; the orders are taken from it
    // in name order instead of listing the whole queue again for each one.
    const BusyFlag listed(m_postRun);
    m_postNames.clear();
    m_stopPosting = false;
    m_lastMessage.clear();
    m_postSkipped.clear();
    m_postSkipReasons.clear();
    m_worksheetBucket.clear();

    if (!registerUser()) {
        qDebug().noquote() << "registerUser" << m_lastMessage;
        if (m_lastMessage.isEmpty())
            m_lastMessage = QStringLiteral("Sign-in to your Vela account failed; no orders were sent.");
        emit asyncResult(m_lastMessage);
        return false;
    }
    m_lastMessage.clear();
    if (m_stopPosting)
        return false;

    int transfers = 0;
    do {
        transfers = transferOrder();
    } while (transfers > 0 && !m_stopPosting);
    if (transfers < 0)
        return false;

    // At least one order goes, also when a stop came during the transfers.
    int result = 0;
    do {
        result = mgPost();
    } while (result == 1 && !m_stopPosting);
    if (result < 0)
        return false;

    if (!m_postSkipped.isEmpty()) {
        m_lastMessage = postSkippedSummary();
        emit asyncResult(m_lastMessage);
        return false;
    }
    emit asyncResult(QString());
    return true;
}

void CloudComms::_postNextOrder()
{
    if (m_stopPosting || m_posting)
        return;
    BusyFlag busy(m_posting);
    if (Settings::boolValue(QStringLiteral("saveins3_b"), false)) {
        const int transfers = transferOrder();
        if (transfers < 0)
            return;
        if (transfers > 0) {
            emit orderPosted();
            return;
        }
    }
    const int result = mgPost();
    if (result < 0) {
        if (m_order)
            m_order->clear(true);
    } else if (result > 0) {
        emit orderPosted();
    } else if (!m_postSkipped.isEmpty()) {
        m_lastMessage = postSkippedSummary();
        m_postSkipped.clear();
        m_postSkipReasons.clear();
        emit asyncResult(m_lastMessage);
    } else {
        emit asyncResult(QString());
    }
}

int CloudComms::mgPost()
{
    if (!m_order) {
        m_lastMessage = QStringLiteral("There is no order to post into.");
        emit asyncResult(m_lastMessage);
        return -1;
    }
    const QString folder = Utils::stateFolder(VelaOrder::ForPosting);
    const QString name = nextPostName(folder);
    if (name.isEmpty())
        return 0;

    // An export left behind by an older version; the supplier export keeps
    // its files elsewhere.
    if (name.endsWith(QLatin1String(".xml"))) {
        QFile stray(folder + name);
        if (!stray.remove()) {
            qInfo().noquote() << "mgPost: cannot remove" << name << stray.errorString();
            m_postSkipped.append(name);
            m_postSkipReasons.append(QStringLiteral("%1 could not be removed: %2").arg(name, stray.errorString()));
        }
        return 1;
    }

    auto skip = [this, &name](const QString &why) {
        m_postSkipped.append(name);
        m_postSkipReasons.append(QStringLiteral("%1 %2").arg(name, why));
        emit asyncResult(QStringLiteral("Order %1 %2 and stays in the send folder.").arg(name, why));
        return 1;
    };
    if (!Utils::dunderPartners(name, VelaOrder::ForPosting)) {
        qCritical() << "failed to dunder mgPost" << name;
        // A full disk fails here as well as a damaged file: the user is
        // told which it was.
        return skip(QStringLiteral("could not be prepared for sending (%1)").arg(Utils::lastError));
    }
    qInfo().noquote() << "mgPost " + name;
    if (!m_order->loadOrder(name, VelaOrder::ForPosting, false))
        return skip(QStringLiteral("could not be loaded"));

    const QDateTime previousDate = m_order->date();
    QJsonObject doc = m_order->json();
    const QString dateKey = Utils::jsonBool(doc, QStringLiteral("confirm"), false) ? QStringLiteral("date_conf")
                                                                                    : QStringLiteral("date_quote");
    const bool hadDateKey = doc.contains(dateKey);
    const QDateTime now = Clock::now();
    Utils::setJsonDate(doc, QStringLiteral("date"), now);
    if (!hadDateKey)
        Utils::setJsonDate(doc, dateKey, now);
    m_order->update_json(doc);

    const int result = mgPost2();
    if (result < 0) {
        {
            const QSignalBlocker quiet(m_order);
            m_order->set_date(previousDate);
        }
        if (!hadDateKey) {
            QJsonObject after = m_order->json();
            after.remove(dateKey);
            m_order->update_json(after);
        }
    }
    return result;
}

QString CloudComms::postSkippedSummary() const
{
    return QStringLiteral("Not sent (left in the send folder): ") + m_postSkipReasons.join(QStringLiteral("; "));
}

QString CloudComms::nextPostName(const QString &folder)
{
    // What a save cut short left beside an order is no order and must not
    // go out as one (start-up removes it).
    auto listing = [this, &folder] {
        QStringList names = Utils::orderFileNames(folder);
        for (const QString &skipped : qAsConst(m_postSkipped))
            names.removeAll(skipped);
        return names;
    };
    if (!m_postRun) {
        const QStringList names = listing();
        return names.isEmpty() ? QString() : names.first();
    }
    // A listed order can leave "post/" while the mails of the ones before
    // it wait (reopened or removed on the orders page). An order queued
    // meanwhile is in the next listing, made once these names are used up,
    // so it still goes in this run.
    for (bool relisted = false;; relisted = true) {
        while (!m_postNames.isEmpty()) {
            const QString name = m_postNames.takeFirst();
            if (!m_postSkipped.contains(name) && QFileInfo::exists(folder + name))
                return name;
        }
        if (relisted)
            return QString();
        m_postNames = listing();
    }
}

int CloudComms::mgPost2()
{
    VelaOrder *order = m_order;
    if (!order) {
        m_lastMessage = QStringLiteral("There is no order to post.");
        emit asyncResult(m_lastMessage);
        return -1;
    }
    const QString id = order->orderID();
    // The documents of the order in hand only: a failure must not leave the
    // previous order's documents to a later partner request.
    m_quoteHtml.clear();
    m_worksheetHtml.clear();
    m_lastMessage.clear();
    const MailTextsOfOrder mailTexts(m_mailTexts);

    auto fail = [this, &id](const QString &text) {
        emit asyncResult(forOrder(text, id));
        return -1;
    };
    auto failStored = [this, &id](const QString &text, const QString &fallback) {
        m_lastMessage = forOrder(text.isEmpty() ? fallback : text, id);
        emit asyncResult(m_lastMessage);
        return -1;
    };

    // 1. The business must be able to receive its orders.
    const QString busem = Settings::businessEmail();
    if (busem.isEmpty())
        return fail(QStringLiteral("There is no business email configured in your settings data."));
    if (!busem.contains(QLatin1Char('@')))
        return fail(QStringLiteral("Invalid business email: ") + busem
                    + QStringLiteral(" Please check your Vela Setup email for receiving orders"));

    // 2. Documents.
    Documents documents(order);
    m_quoteHtml = documents.customerQuote();
    if (m_quoteHtml.isEmpty())
        return fail(QStringLiteral("No Quote created. Use Vela Setup to edit and upload your quote template."));
    m_worksheetHtml = documents.workSheet();
    if (m_worksheetHtml.isEmpty())
        return fail(QStringLiteral("Error creating the Worksheet. Check your Worksheet template in Vela Setup."));
    // The business mail carries the worksheet, the customer mail the
    // customer document: their plain texts are made from here on, beside
    // the backup's sync and the round trips before those mails.
    m_mailTexts.prepare(m_worksheetHtml);
    m_mailTexts.prepare(m_quoteHtml);

    // 3. A copy of the order as queued, before the order file changes and
    // before anything leaves.
    const QString orderFile = Utils::orderFilePath(VelaOrder::ForPosting, id);
    if (!Utils::backupFile(orderFile, QString()))
        return fail(Utils::lastError);

    // 4. The customer's address as the mail service expects it.
    const QString custEmail = order->custEmail();
    if (!custEmail.isEmpty() && order->sendEmailToCustomer() && !custEmail.contains(QLatin1Char(','))) {
        const QString normalised = custEmail.trimmed().toLower();
        if (normalised != custEmail) {
            order->set_custEmail(normalised);
            order->set_changed(true);
            if (!order->saveOrder(1))
                return fail(QStringLiteral("Failed to save the order with its customer email."));
        }
    }

    // 5. Type of the posting.
    const Documents::Kind kind = Documents::kindOf(*order);
    const QString label = Documents::title(kind);
    const QString type = kind == Documents::Receipt ? QStringLiteral("rcpt")
                         : kind == Documents::Order ? QStringLiteral("conf")
                                                    : QStringLiteral("quot");

    // 6. Cloud copies; no mail goes when one of them fails.
    if (Settings::boolValue(QStringLiteral("saveins3_b"), false) && !saveOrderInS3(id, orderFile, type))
        return failStored(m_lastMessage, QStringLiteral("Failed to copy the order to Vela Track."));
    const QDateTime sentBefore = order->sentDate();
    const QString receiptBefore = order->supplierRcpt();
    if (!uploadTo3rdParty(orderFile, type))
        return failStored(m_lastMessage, QStringLiteral("Failed to send the order to the supplier."));
    // The export is recorded at once: a later mail failure and a new
    // attempt must not send the order to the supplier a second time.
    if (order->sentDate() != sentBefore || order->supplierRcpt() != receiptBefore) {
        order->set_changed(true);
        if (!order->saveOrder(1))
            return failStored(QString(), QStringLiteral("The order was sent to the supplier but could not be saved."));
    }

    // 7. Addresses.
    const QString busName = Settings::businessName();
    const QString busRecipient =
        (Settings::contains(QStringLiteral("ordersem_s")) ? Settings::stringValue(QStringLiteral("ordersem_s")) : busem)
            .trimmed();
    QString busSender = Settings::stringValue(QStringLiteral("ordersfrom_s"));
    if (busSender.isEmpty())
        busSender =
            QStringLiteral("%1 <%2@%3>").arg(emailLocalPart(Settings::userName()), Settings::userId(), mailDomain());
    QString custFromAddress = Settings::stringValue(QStringLiteral("busfrom_s"));
    if (custFromAddress.isEmpty())
        custFromAddress = emailLocalPart(busName) + QLatin1Char('@') + mailDomain();
    const QString custSender = QStringLiteral("%1 <%2>").arg(busName, custFromAddress);
    QString replyTo = Settings::replyTo();
    if (replyTo.isEmpty())
        replyTo = busem;

    // 8. Partner request: items ordered through a partner are marked so.
    const QPair<bool, bool> partner = sendPartnerQuote(id, busem, &busSender);
    if (partner.first && partner.second) {
        const QString info = QStringLiteral("%1,N/A,Vela Mobile Partner Order")
                                 .arg(QLocale::c().toString(Clock::now(), QStringLiteral("dd MMM yyyy hh:mma")));
        for (VelaOrderItem *item : order->partnerQuotables())
            item->set_bl_poInfo(info);
        order->set_changed(true);
        if (!order->saveOrder(3))
            return fail(QStringLiteral("Failed to save the order after its partner order was sent."));
        m_quoteHtml = documents.customerQuote();
        m_worksheetHtml = documents.workSheet();
    }

    // 9. The customer document as a file to attach.
    QString error;
    const QString quotePath = postingFilePath(QStringLiteral("order.html"));
    if (!writePostingFile(quotePath, m_quoteHtml.toUtf8(), error))
        return fail(error);
    QString suffix;
    if (Settings::boolValue(QStringLiteral("inccust_b"), false))
        suffix = QLatin1Char('-') + (order->custName().isEmpty() ? firstLine(order->custAddress()) : order->custName());
    // The attachment text ends its shown name at a ";": a customer called
    // "Smith; Jones" would cut the name there and lose its ".html".
    suffix.replace(QLatin1Char(';'), QLatin1Char(','));
    {
        const QSignalBlocker quiet(order);
        order->set_sendEmailToBusiness(true);
    }

    // 10. Attachments.
    QStringList attachments{QStringLiteral("%1;%2-%3%4.html").arg(quotePath, label, id, suffix)};
    if (Settings::boolValue(QStringLiteral("jhtml_b"), true)) {
        if (order->confirmed() && Settings::boolValue(QStringLiteral("wsbyprod_b"), false) && order->orderItemsModel()) {
            QStringList types;
            for (int i = 0; i < order->orderItemsModel()->count(); ++i) {
                VelaOrderItem *item = order->orderItemsModel()->at(i);
                item->wsType = Utils::worksheetTypeIn(item->bl_product());
                if (!types.contains(item->wsType))
                    types.append(item->wsType);
            }
            QStringList fileNames;
            for (const QString &t : qAsConst(types)) {
                Documents typeDocuments(order);
                const QString sheet = typeDocuments.workSheet(&t);
                // Two types that differ only in characters a file name cannot
                // hold still get files of their own.
                QString fileName = worksheetFileName(t);
                while (fileNames.contains(fileName, Qt::CaseInsensitive))
                    fileName += QLatin1Char('_');
                fileNames.append(fileName);
                const QString path = postingFilePath(fileName + QStringLiteral(".html"));
                if (!writePostingFile(path, sheet.toUtf8(), error))
                    return fail(error);
                attachments.append(QStringLiteral("%1;Worksheet-%2-%3%4.html").arg(path, t, id, suffix));
            }
        } else {
            const QString path = postingFilePath(QStringLiteral("worksheet.html"));
            if (!writePostingFile(path, m_worksheetHtml.toUtf8(), error))
                return fail(error);
            attachments.append(QStringLiteral("%1;Worksheet-%2-%3%4.html").arg(path, label, id, suffix));
        }
    }
    if (!order->kvid().isEmpty() && Settings::boolValue(QStringLiteral("ws2s3_b"), false))
        uploadWorksheetCopy(id, order->kvid(), type);
    if (Settings::boolValue(QStringLiteral("jcsv_b"), false)) {
        const QString path = postingFilePath(QStringLiteral("worksheet.csv"));
        const QByteArray csv = documents.csvExport();
        if (csv.isEmpty())
            return fail(QStringLiteral("Error creating the Worksheet CSV: an item's quantity is more than a file can list."));
        if (!writePostingFile(path, csv, error))
            return fail(error);
        attachments.append(QStringLiteral("%1;Worksheet-%2-%3%4.csv").arg(path, label, id, suffix));
    }
    if (Settings::boolValue(QStringLiteral("json_b"), true))
        attachments.append(QStringLiteral("%1;%2-%3.vela").arg(orderFile, label, id));

    // 11. Subject of the business mail.
    const QString subject =
        QStringLiteral("%1 %2 %3 %4")
            .arg(Settings::stringValue(QStringLiteral("subj_s"), QStringLiteral("Vela worksheet for")), label, id,
                 firstLine(order->custAddress()))
            .simplified();

    // 12. Mails; 13. the order is posted once they went out.
    QString saveProblem;
    if (!busRecipient.isEmpty()) {
        if (sendMultiPart(busRecipient, &replyTo, &busSender, &subject, &m_worksheetHtml, &attachments)) {
            bool customerSent = true;
            if (order->sendEmailToCustomer()) {
                QString custSubject = QStringLiteral("Your %1 from %2").arg(label, busName);
                const QString to = order->custEmail();
                if (!to.isEmpty()) {
                    customerSent = sendMultiPart(to, &replyTo, &custSender, &custSubject, &m_quoteHtml, nullptr);
                } else {
                    custSubject += QStringLiteral(" No customer email");
                    customerSent = sendMultiPart(busem, nullptr, &busSender, &custSubject, &m_quoteHtml, nullptr);
                }
            }
            if (!customerSent)
                return failStored(m_lastMessage, QStringLiteral("Failed to send to recipient (no error details)"));

            qInfo().noquote() << "Posted" << id;
            order->set_date(Clock::now());
            if (Settings::boolValue(QStringLiteral("fixonpost_b"), true))
                order->fixPrices();
            order->setXfer(QString(), Settings::userId());
            order->set_changed(true);
            // The mails are gone: the order is filed under posted even when
            // this save fails, so that it is never mailed a second time.
            if (!order->saveOrder(3))
                saveProblem = QStringLiteral("Order %1 was sent but could not be saved as posted.").arg(id);
        } else if (m_lastMessage.isEmpty()) {
            return failStored(QString(), QStringLiteral("Failed to send to email serivce."));
        }
    }

    // 14. Board copies; their result does not hold up the posting.
    if (m_lastMessage.isEmpty() && Utils::settings
        && Utils::settings->childGroups().contains(QStringLiteral("trello"))) {
        const QString board = Settings::stringValue(type == QLatin1String("rcpt")   ? QStringLiteral("trello/receipts")
                                                    : type == QLatin1String("conf") ? QStringLiteral("trello/orders")
                                                                                    : QStringLiteral("trello/quotes"));
        if (!board.isEmpty()) {
            const QString boardSubject = QStringLiteral("%1 %2").arg(id, firstLine(order->custAddress()));
            const QString summary = documents.orderSummary();
            if (!sendMultiPart(board, nullptr, &busSender, &boardSubject, &summary, &attachments))
                qInfo().noquote() << "board copy not sent" << id << m_lastMessage;
            m_lastMessage.clear();
        }
    }

    // 15. Filed as posted.
    if (m_lastMessage.isEmpty() && !order->posted(id))
        m_lastMessage = QStringLiteral("Failed to move order to posted:") + id;
    if (m_lastMessage.isEmpty() && !saveProblem.isEmpty())
        m_lastMessage = saveProblem;

    // 16.
    if (!m_lastMessage.isEmpty()) {
        m_lastMessage = forOrder(m_lastMessage, id);
        emit asyncResult(m_lastMessage);
        m_jobQueue.clear();
        return -1;
    }
    emit asyncResult(m_lastMessage);
    return 1;
}

// The worksheet copy for the tracking service. It carries the customer's
// name and address, so it is private unless the account asks otherwise
// (setting wsPublic_b). A failed copy is logged and does not stop the
// posting.
void CloudComms::uploadWorksheetCopy(const QString &orderID, const QString &trackingId, const QString &type)
{
    if (!Utils::isSafePathElement(trackingId)) {
        qDebug().noquote() << "worksheet to S3 failed: tracking ID is not a single name" << orderID;
        return;
    }
    const QString keep = m_lastMessage;
    if (!ensureConnection()) {
        qDebug().noquote() << "worksheet to S3 failed" << m_lastMessage;
        m_lastMessage = keep;
        return;
    }
    if (m_worksheetBucket.isEmpty())
        m_worksheetBucket = bucket(WorksheetBucket);
    QList<QPair<QString, QString>> headers{{QStringLiteral("Content-Type"), QStringLiteral("text/html")},
                                           {QStringLiteral("x-amz-tagging"), QStringLiteral("kvws")}};
    if (Settings::boolValue(QStringLiteral("wsPublic_b"), false))
        headers.append({QStringLiteral("x-amz-acl"), QStringLiteral("public-read")});
    headers.append({QStringLiteral("x-amz-meta-velaid"), orderID});
    headers.append({QStringLiteral("x-amz-meta-ordtype"), type});
    const auto reply = m_connection->putDataToFile(worksheetCopyKey(m_account, trackingId, orderID),
                                                   QString::fromUtf8(m_worksheetBucket), m_worksheetHtml.toUtf8(), false,
                                                   nullptr, &headers);
    if (reply && reply->error() == QNetworkReply::NoError)
        return;
    const QByteArray body = reply && reply->isOpen() ? reply->readAll() : QByteArray();
    if (body.size() < 5) {
        qDebug().noquote() << "worksheet to S3 failed"
                           << QAmazonConnection::stripUrlFromError(reply ? reply->errorString() : m_connection->lastError);
        return;
    }
    qDebug().noquote() << body;
    const int start = body.indexOf("<Message>");
    if (start >= 0) {
        const int from = start + 9;
        const int end = body.indexOf("</", from);
        qDebug().noquote() << "worksheet to S3 failed" << QString::fromUtf8(body.mid(from, end < 0 ? -1 : end - from));
    }
}
