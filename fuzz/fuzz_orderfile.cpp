// Order loading: any bytes as an order file in one of the state folders,
// opened as the saved-order lists open it (moved into progress or viewed
// where it lies), saved, opened again and saved again.
//
// Always: a file that does not load leaves the order without an ID, stays
// where it was with its bytes, and no save can write over it. A file that
// loads saves as an order document under its ID; opening and saving that
// again writes the very same bytes; keys the order does not own survive,
// in the order and in each item; nothing is written outside the orders
// folder; every figure the order then shows (money fields, payments, item
// prices, review rows, totals and margins) is a finite number.

#include "fuzzsupport.h"

#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

const QString kId = QStringLiteral("F1");

VelaOrder *s_order = nullptr;

// Keys the order and its payments write or remove; every other key is
// someone else's and comes back as it was.
const QSet<QString> &orderKeys()
{
    static const QSet<QString> keys{
        "v", "orderID", "manOrderID", "sentDate", "custAddr", "custName", "custAdd", "custPcode", "custPhone",
        "custEmail", "jobNotes", "orderNotes", "quoteNotes", "fitting", "partsPrice", "discount", "deposit", "paytype",
        "finalPrice", "sig", "confirm", "date", "apmnt", "apmins", "apType", "toCust", "itmPrc", "itmDsc",
        "hideDiscount", "hideExtra", "exVat", "zeroVat", "vatRate", "agreeChk", "xto", "xfrom", "kvid", "staffID",
        "bdaccCode", "supplierRcpt", "props", "items", "payments", "date_created", "date_quote", "date_conf"};
    return keys;
}

const QSet<QString> &itemKeys()
{
    static const QSet<QString> keys{
        "partnerOrder", "room", "width", "drop", "fixheight", "inches", "inchesJ", "controls", "fixType",
        "measureType", "turn", "notes", "notesInc", "notesCust", "mult", "catalogue", "product", "supplier", "range",
        "color", "extras_price", "item_price", "man_price", "excl", "bandOverride", "band", "poInfo", "itemID",
        "warnings", "btypeCode", "fabricCode", "calc", "data", "options", "origwidth", "origdrop", "origfixheight"};
    return keys;
}

void checkForeignKeysKept(const QJsonObject &before, const QJsonObject &after, const QSet<QString> &owned,
                          const QString &where)
{
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (owned.contains(it.key()))
            continue;
        FUZZ_CHECK(after.value(it.key()) == it.value(), where + QLatin1Char(' ') + it.key());
    }
}

bool saveAndRead(QByteArray *bytes)
{
    s_order->set_changed(true);
    const bool saved = s_order->saveOrder();
    *bytes = TestSupport::readFile(Utils::ordersFolder + kId);
    return saved;
}

void settle()
{
    // Items of a cleared order go with the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initOrderRun(argc, argv);
    TestSupport::installCatalogueFixture();
    // As start-up sets them from the partner supplier file.
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    s_order = FuzzSupport::makeOrder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const auto state = VelaOrder::OrderState(VelaOrder::Received + int(size % 5)); // Received to ForTransfer
    const bool move = (size / 5) % 2 == 0;

    FuzzSupport::resetOrdersFolder();
    const QString path = Utils::ordersFolder + Utils::stateFolders.value(state) + kId;
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), path);
    }
    const QStringList filesBefore = FuzzSupport::entriesBelow(Utils::ordersFolder);
    const QStringList othersBefore = FuzzSupport::outsideOrders();

    FuzzSupport::resetMessages();
    s_order->set_orderID(QStringLiteral("OPEN"));
    const bool loaded = s_order->loadOrder(kId, state, move);
    settle();
    const QString how = QStringLiteral("state %1, move %2").arg(int(state)).arg(move);

    if (!loaded) {
        FUZZ_CHECK(s_order->orderID().isEmpty(), how + QStringLiteral(" kept ID ") + s_order->orderID());
        FUZZ_CHECK(!FuzzSupport::lastProblem().isEmpty(), how + QStringLiteral(": a failed load says why"));
        FUZZ_CHECK(FuzzSupport::entriesBelow(Utils::ordersFolder) == filesBefore, how);
        FUZZ_CHECK(TestSupport::readFile(path) == bytes, how + QStringLiteral(": the file changed"));
        s_order->set_changed(true);
        FUZZ_CHECK(!s_order->saveOrder(), how + QStringLiteral(": an order without ID saved"));
        FUZZ_CHECK(FuzzSupport::entriesBelow(Utils::ordersFolder) == filesBefore, how);
        FUZZ_CHECK(TestSupport::readFile(path) == bytes, how + QStringLiteral(": the file changed"));
        return 0;
    }

    FUZZ_CHECK(s_order->orderID() == kId, how + QStringLiteral(" loaded as ") + s_order->orderID());
    if (move && state != VelaOrder::InProgress) {
        FUZZ_CHECK(!QFileInfo::exists(path), how + QStringLiteral(": not moved"));
        FUZZ_CHECK(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("b/") + kId + QStringLiteral("-b")) == bytes,
                   how + QStringLiteral(": the backup is not the file as it came"));
    }

    QByteArray first;
    FUZZ_CHECK(saveAndRead(&first), how + QStringLiteral(": first save failed"));
    QJsonParseError error;
    const QJsonDocument written = QJsonDocument::fromJson(first, &error);
    FUZZ_CHECK(written.isObject(), how + QStringLiteral(": saved file is no order: ") + error.errorString());
    FUZZ_CHECK(written.object().value(QStringLiteral("orderID")) == kId, QString::fromUtf8(first.left(200)));

    // A text document (binary ones carry nothing of their own to compare).
    const QJsonDocument original = QJsonDocument::fromJson(bytes);
    if (original.isObject()) {
        const QJsonObject before = original.object();
        const QJsonObject after = written.object();
        checkForeignKeysKept(before, after, orderKeys(), how);
        const QJsonArray itemsBefore = before.value(QStringLiteral("items")).toArray();
        const QJsonArray itemsAfter = after.value(QStringLiteral("items")).toArray();
        FUZZ_CHECK(itemsAfter.size() == itemsBefore.size(), how + QStringLiteral(": items lost or made"));
        for (int i = 0; i < itemsBefore.size(); ++i)
            checkForeignKeysKept(itemsBefore.at(i).toObject(), itemsAfter.at(i).toObject(), itemKeys(),
                                 how + QStringLiteral(" item %1").arg(i));
    }

    FUZZ_CHECK(s_order->loadOrder(kId, VelaOrder::InProgress, false), how + QStringLiteral(": saved order does not load"));
    settle();
    QByteArray second;
    FUZZ_CHECK(saveAndRead(&second), how + QStringLiteral(": second save failed"));
    FUZZ_CHECK(second == first, how + QStringLiteral(":\n") + QString::fromUtf8(first) + QStringLiteral("\n") + QString::fromUtf8(second));

    FUZZ_CHECK(FuzzSupport::outsideOrders() == othersBefore, how + QStringLiteral(": written outside the orders folder"));

    // Whatever the file held, what the order shows of it is a number.
    FuzzSupport::checkFiguresFinite(s_order, how);
    return 0;
}
