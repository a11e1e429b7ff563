// Order import: any bytes as an order file that arrives from outside (a mail
// attachment, a drop, a second start), imported as the window does, and,
// when an order of that ID is already saved, replaced by it.
//
// Always: the outside file is never written and nothing appears beside it;
// nothing is written outside the data folder; an import that opens an order
// has saved it under a single-element ID in the orders folder, as an order
// document of that ID, and every figure the opened order shows is a finite
// number; a refused one leaves the saved orders as they were.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// An order already in the sent list; an import of the same ID clashes.
const QString kSavedId = QStringLiteral("SENT-1");
const QByteArray kSavedBytes = R"({"orderID":"SENT-1","custName":"Saved One","custAddr":"1 Old Road"})";

VelaOrder *s_order = nullptr;
QString s_outside;

struct Signals
{
    QStringList opened;
    QString clashId;
    QString clashPath;
    int clashState = -1;
    QString clashText;
    int closed = 0;
};
Signals s_seen;

void resetData()
{
    FuzzSupport::resetOrdersFolder();
    QFile saved(Utils::ordersFolder + QStringLiteral("posted/") + kSavedId);
    FUZZ_CHECK(saved.open(QIODevice::WriteOnly) && saved.write(kSavedBytes) == kSavedBytes.size(), saved.fileName());
    FuzzSupport::emptyFolder(Utils::dataFolder + QStringLiteral("/tmp"));
    FuzzSupport::emptyFolder(s_outside);
}

// An order ID names a file directly in the orders folder.
bool isOrderName(const QString &id)
{
    return Utils::isSafePathElement(id) && !id.contains(QLatin1Char('/'));
}

void checkOpened(const QString &id, const QString &how)
{
    FUZZ_CHECK(isOrderName(id), how + QStringLiteral(" opened as ") + id);
    FUZZ_CHECK(s_order->orderID() == id, how + QStringLiteral(" open order is ") + s_order->orderID());
    const QString file = Utils::ordersFolder + id;
    FUZZ_CHECK(QFileInfo(file).isFile(), how + QStringLiteral(": not saved as ") + file);
    const QJsonDocument doc = QJsonDocument::fromJson(TestSupport::readFile(file));
    FUZZ_CHECK(doc.isObject() && doc.object().value(QStringLiteral("orderID")).toString() == id,
               how + QStringLiteral(": saved file is not order ") + id);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initOrderRun(argc, argv);
    // Catalogue repairs of the loaded items are the order-file target's.
    Utils::settings->setValue(QStringLiteral("fixMissingCodes"), false);
    s_outside = FuzzSupport::scratchFolder() + QStringLiteral("/mail");
    QDir().mkpath(s_outside);

    s_order = FuzzSupport::makeOrder();
    QObject::connect(s_order, &VelaOrder::openOrder, [](const QString &id) { s_seen.opened.append(id); });
    QObject::connect(s_order, &VelaOrder::closeOrder, [] { ++s_seen.closed; });
    QObject::connect(s_order, &VelaOrder::openOrderExist,
                     [](const QString &id, const QString &path, int state, const QString &msg) {
                         s_seen.clashId = id;
                         s_seen.clashPath = path;
                         s_seen.clashState = state;
                         s_seen.clashText = msg;
                     });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    resetData();
    s_seen = Signals();
    s_order->clear(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s_order->set_orderID(QStringLiteral("OPEN"));

    const QString incoming = s_outside + QStringLiteral("/order 1.vela");
    {
        QFile f(incoming);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), incoming);
    }
    const QStringList outsideBefore = FuzzSupport::entriesBelow(FuzzSupport::scratchFolder());
    const QStringList ordersBefore = FuzzSupport::entriesBelow(Utils::ordersFolder);

    // A drop hands over a file address, a second start a plain path.
    FuzzSupport::resetMessages();
    const bool asUrl = size % 2 == 1;
    const QString how = asUrl ? QStringLiteral("url") : QStringLiteral("path");
    s_order->incomingOrderFile(asUrl ? QUrl::fromLocalFile(incoming).toString() : incoming);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    FUZZ_CHECK(TestSupport::readFile(incoming) == bytes, how + QStringLiteral(": the outside file was written"));
    FUZZ_CHECK(FuzzSupport::entriesBelow(FuzzSupport::scratchFolder()) == outsideBefore,
               how + QStringLiteral(": written outside the data folder"));
    FUZZ_CHECK(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/") + kSavedId) == kSavedBytes,
               how + QStringLiteral(": the saved order changed"));
    FUZZ_CHECK(s_seen.opened.size() <= 1, how);

    if (!s_seen.opened.isEmpty()) {
        checkOpened(s_seen.opened.first(), how);
        FUZZ_CHECK(s_seen.closed == 1, how);
        FuzzSupport::checkFiguresFinite(s_order, how);
        return 0;
    }

    if (!s_seen.clashId.isEmpty()) {
        // The clash names the saved order, and offers a private copy of
        // the incoming file inside the data folder to replace it with.
        FUZZ_CHECK(s_seen.clashId == kSavedId && s_seen.clashState == VelaOrder::Posted, s_seen.clashId);
        FUZZ_CHECK(!s_seen.clashText.isEmpty(), how);
        FUZZ_CHECK(QFileInfo(s_seen.clashPath).absoluteFilePath().startsWith(Utils::dataFolder + QLatin1Char('/')),
                   s_seen.clashPath);
        FUZZ_CHECK(FuzzSupport::entriesBelow(Utils::ordersFolder) == ordersBefore, how + QStringLiteral(": a clash moved files"));
        FUZZ_CHECK(s_order->orderID() == QLatin1String("OPEN"), how + QStringLiteral(": a clash changed the open order"));

        if (s_order->replaceWithImport(s_seen.clashId, s_seen.clashPath, s_seen.clashState)) {
            checkOpened(kSavedId, how + QStringLiteral(" replacing"));
            FUZZ_CHECK(!QFileInfo::exists(Utils::ordersFolder + QStringLiteral("posted/") + kSavedId), how);
            FUZZ_CHECK(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("b/") + kSavedId + QStringLiteral("-b")) == kSavedBytes,
                       how + QStringLiteral(": the replaced order has no backup"));
            FuzzSupport::checkFiguresFinite(s_order, how + QStringLiteral(" replacing"));
        } else {
            FUZZ_CHECK(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("posted/") + kSavedId) == kSavedBytes,
                       how + QStringLiteral(": a failed replace touched the saved order"));
            FUZZ_CHECK(s_order->orderID().isEmpty(), how + QStringLiteral(": a failed replace left ") + s_order->orderID());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FUZZ_CHECK(TestSupport::readFile(incoming) == bytes, how + QStringLiteral(": the outside file was written"));
        return 0;
    }

    // Refused, or copied without opening: no saved order was touched. A
    // refusal leaves the open order alone; once the window was told to
    // close it, nothing stays open under an ID a later save could use.
    const QStringList ordersAfter = FuzzSupport::entriesBelow(Utils::ordersFolder);
    for (const QString &entry : qAsConst(ordersBefore))
        FUZZ_CHECK(ordersAfter.contains(entry), how + QStringLiteral(": lost ") + entry);
    FUZZ_CHECK(!FuzzSupport::lastProblem().isEmpty(), how + QStringLiteral(": a refusal without a reason"));
    if (s_seen.closed == 0) {
        FUZZ_CHECK(s_order->orderID() == QLatin1String("OPEN"), how + QStringLiteral(": a refusal changed the open order"));
        FUZZ_CHECK(ordersAfter == ordersBefore, how + QStringLiteral(": a refusal wrote orders"));
    } else {
        FUZZ_CHECK(s_order->orderID().isEmpty(), how + QStringLiteral(": failed import left ") + s_order->orderID());
    }
    return 0;
}
