#include "velaorder.h"

#include "appglobals.h"
#include "cloudcomms.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QWindow>

namespace {

// An order ID from outside becomes a file name in the orders folder.
bool acceptableOutsideId(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(id).hasMatch() && !id.startsWith(QLatin1Char('-'));
}

QString importStateName(int state)
{
    static const QStringList names{QString(), QStringLiteral("Received"), QStringLiteral("In Progress"),
                                   QStringLiteral("Queued for sending"), QStringLiteral("Sent"),
                                   QStringLiteral("Queued for sending")};
    return names.value(state);
}

} // namespace

QString VelaOrder::importLocalPath(const QString &pathOrUrl)
{
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(pathOrUrl);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return pathOrUrl;
}

void VelaOrder::incomingOrderFile(QString path)
{
    qDebug() << "VelaOrder::incomingOrderFile" << path;
    path = importLocalPath(path);
    // A posting works through its orders in this object, in nested event
    // loops in which a second start can hand a file over: opening it now
    // would put it in place of the order being sent. It waits in "imp",
    // which the window opens once the posting has finished.
    if (AppGlobals::cloudComms && AppGlobals::cloudComms->isPosting()) {
        qInfo() << "Order file held until the posting has finished:" << path;
        Settings::set_importPath(path);
        showWindow();
        return;
    }
    Settings::remove(Settings::importPathKey());

    const QFileInfo fi(path);
    if (!fi.exists()) {
        qCritical() << path << "does not exist";
        return;
    }
    if (fi.size() < 10) {
        qCritical() << "Invalid import order file, too small" << path;
        return;
    }
    // The file must be an order document before anything is copied.
    QFile in(path);
    if (!fi.isFile() || fi.size() > Utils::maxOrderFileBytes || !in.open(QIODevice::ReadOnly)) {
        qCritical() << "Invalid import order file" << path;
        return;
    }
    const QByteArray bytes = in.readAll();
    in.close();
    QJsonObject doc;
    const bool isObject = bytes.startsWith("qbjs") ? Utils::dataToJsonObject(bytes, doc) && !doc.isEmpty()
                                                   : QJsonDocument::fromJson(bytes).isObject() && Utils::dataToJsonObject(bytes, doc);
    if (!isObject) {
        qCritical() << "Invalid import order file, not an order" << path;
        return;
    }

    QString id = doc.value(QStringLiteral("orderID")).toString().trimmed();
    if (id.isEmpty()) {
        qCritical() << "Failed to read orderID from" << path << ", adding new one";
        id = newOrderID();
    } else if (!acceptableOutsideId(id)) {
        qCritical() << "Refused the orderID of" << path << ", adding new one";
        id = newOrderID();
    }
    if (id.isEmpty())
        return;

    // Everything after this reads a private copy: the outside file is never
    // written, not even by the missing-code repair that rewrites what it reads.
    const QString staged = Utils::dataFolder + QStringLiteral("/tmp/import-") + id;
    QString err;
    if (!Utils::copyFileAtomic(path, staged, &err)) {
        qCritical() << "Failed to import order " << path << err;
        return;
    }

    const QString customer = doc.value(QStringLiteral("custAddr")).toString().section(QLatin1Char('\n'), 0, 0);
    for (int state = Received; state <= ForTransfer; ++state) {
        if (QFileInfo::exists(Utils::orderFilePath(state, id))) {
            const QString msg = QStringLiteral("This order for customer: <b>%1</b><br> already exists in your <b>%2</b> list")
                                    .arg(customer.toHtmlEscaped(), importStateName(state));
            emit openOrderExist(id, staged, state, msg);
            return;
        }
    }

    emit closeOrder();
    const QString target = Utils::orderFilePath(InProgress, id);
    if (!Utils::copyFileAtomic(staged, target, &err)) {
        qCritical() << "Failed to import order " << path << err;
    } else if (!QFile::setPermissions(target, QFileDevice::Permissions(0x6644))) {
        qCritical() << "Failed to set permissions";
    } else if (loadOrder(id, target)) {
        // Saved at once, so the file carries the ID it is filed under.
        set_changed(true);
        saveOrder();
        emit openOrder(id);
    }
    showWindow();
}

bool VelaOrder::replaceWithImport(const QString &orderID, const QString &path, int ostate)
{
    // The saved order goes only once the incoming one has loaded.
    if (!loadOrder(orderID, path))
        return false;
    if (!deleteOrder(orderID, OrderState(ostate))) {
        // The saved order is still there, maybe without a backup: the import
        // must not stay open under its ID, or the next save would write it
        // over that file.
        clear(true);
        return false;
    }
    set_changed(true);
    return saveOrder();
}

void VelaOrder::receivedMessage(int instanceId, const QByteArray &message)
{
    qDebug() << "Msg from instance: " << instanceId << message;
    showWindow();
    if (message.size() > 1)
        incomingOrderFile(QString::fromUtf8(message));
}

void VelaOrder::showWindow()
{
    const QWindowList windows = QGuiApplication::allWindows();
    if (windows.isEmpty())
        return;
    QWindow *w = windows.first();
    w->show();
    w->raise();
    w->requestActivate();
}
