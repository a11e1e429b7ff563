// The orders list: a few order files of any content and name in the state
// folders (orders of other users, imported files, tracking copies, files cut
// short by a full disk), listed, sorted, searched, filtered and described as
// the orders page does, then purged by age.
//
// Input: a first line of settings as "key=value" words (sort=asc|desc,
// search=<text>, filter=<0..2>, keep=<true|false>, keepdays=<n>, d2r=<n>),
// then files, each starting with a line "--- <folder> <name> <age in days>"
// (folder one of in . post posted xfer b) followed by the file's bytes.
// A file that is a JSON object gets a mark of markup characters in each text
// the information popup shows.
//
// Always: each listable file of a folder (not hidden, not a save leftover,
// an order document) is a row of exactly its folder's list, once, with its
// state; a proxy shows exactly the rows a plain literal search and the sent
// filter accept, in an order where the days follow the direction and the
// times of one day run upwards; the popup of every row says something and
// never holds the mark raw, and holds the address's mark escaped; reading,
// sorting and describing change no file; the purge removes exactly the
// files past their folder's keeping time and nothing else; deleting a row
// removes its file only, leaving its backup; nothing is written outside the
// orders folder.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "clock.h"
#include "savdordersortfilterproxymodel.h"
#include "saveditem.h"
#include "savedorders.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

// Markup characters of every kind the popup must show as text.
const QString kMark = QStringLiteral("<m&\"'>");
const QString kMarkEscaped = kMark.toHtmlEscaped();

SavedOrders *s_saved = nullptr;

struct Folder
{
    const char *code;
    const char *sub;
    int state;
};

const Folder kFolders[] = {
    {"in", "in/", VelaOrder::Received},   {".", "", VelaOrder::InProgress},   {"post", "post/", VelaOrder::ForPosting},
    {"posted", "posted/", VelaOrder::Posted}, {"xfer", "xfer/", VelaOrder::ForTransfer}, {"b", "b/", VelaOrder::Backup},
};

const Folder &folderOf(const QByteArray &code)
{
    for (const Folder &f : kFolders) {
        if (code == f.code)
            return f;
    }
    return kFolders[1];
}

struct Input
{
    bool ascending = true;
    QString search;
    int filter = 0;
    bool keep = false;
    int keepDays = 0;
    int d2r = 120;
    bool keepSet = false, keepDaysSet = false, d2rSet = false;
    // Relative path below the orders folder -> (bytes, age in days, state).
    struct File
    {
        QByteArray bytes;
        int age = 0;
        int state = 0;
    };
    QMap<QString, File> files;
};

Input parse(const QByteArray &data)
{
    Input in;
    const int headEnd = data.indexOf('\n');
    const QByteArray head = headEnd < 0 ? data : data.left(headEnd);
    for (const QByteArray &word : head.split(' ')) {
        const int eq = word.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = word.left(eq);
        const QByteArray value = word.mid(eq + 1);
        if (key == "sort")
            in.ascending = value != "desc";
        else if (key == "search")
            in.search = QString::fromUtf8(value);
        else if (key == "filter")
            in.filter = value.toInt();
        else if (key == "keep")
            in.keep = value == "true", in.keepSet = true;
        else if (key == "keepdays")
            in.keepDays = value.toInt(), in.keepDaysSet = true;
        else if (key == "d2r")
            in.d2r = value.toInt(), in.d2rSet = true;
    }
    if (headEnd < 0)
        return in;

    static const QByteArray sep("\n--- ");
    int at = data.indexOf(sep, headEnd);
    // A handful of files shows every interplay; more only slows the run.
    for (int n = 0; at >= 0 && n < 12; ++n) {
        const int lineStart = at + sep.size();
        const int lineEnd = data.indexOf('\n', lineStart);
        const int next = data.indexOf(sep, lineEnd < 0 ? lineStart : lineEnd);
        const QByteArray line = data.mid(lineStart, (lineEnd < 0 ? data.size() : lineEnd) - lineStart);
        QByteArray bytes;
        if (lineEnd >= 0)
            bytes = data.mid(lineEnd + 1, (next < 0 ? data.size() : next) - lineEnd - 1);
        at = next;

        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2)
            continue;
        const Folder &folder = folderOf(parts.at(0));
        QString name = QString::fromUtf8(parts.at(1));
        name.remove(QLatin1Char('/'));
        name.remove(QChar(0));
        // Within the 255 bytes a file name may have.
        name.truncate(60);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // A state folder's own name in the orders folder is a folder.
        if (folder.sub[0] == 0 && QFileInfo(Utils::ordersFolder + name).isDir())
            continue;
        Input::File file;
        file.bytes = bytes;
        file.age = parts.size() > 2 ? qBound(-4000, parts.at(2).toInt(), 40000) : 0;
        file.state = folder.state;
        in.files.insert(QLatin1String(folder.sub) + name, file);
    }
    return in;
}

// Puts the mark into each text of the document that the popup shows.
QByteArray marked(const QByteArray &bytes, bool *addressMarked)
{
    *addressMarked = false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject())
        return bytes;
    QJsonObject o = doc.object();
    for (const char *key : {"custAddr", "custPhone", "custEmail", "orderNotes", "apType"}) {
        const QString k = QLatin1String(key);
        if (o.value(k).isUndefined() || o.value(k).isString())
            o.insert(k, o.value(k).toString() + kMark);
    }
    *addressMarked = true;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool listable(const QString &name, const QByteArray &bytes)
{
    QJsonObject doc;
    return !name.startsWith(QLatin1Char('.')) && !Utils::isSaveLeftover(name) && Utils::dataToJsonObject(bytes, doc);
}

SavedItem *itemOf(const QAbstractItemModel *model, int row)
{
    return qobject_cast<SavedItem *>(model->index(row, 0).data(Qt::UserRole).value<QObject *>());
}

QString describe(const SavedItem *item)
{
    return QStringLiteral("%1 (state %2, %3)").arg(item->orderID()).arg(item->orderState()).arg(item->sortDate().toString(Qt::ISODateWithMs));
}

bool plainAccepts(const SavedItem *item, const QString &text, int filterType)
{
    bool kind = true;
    if (filterType == 1)
        kind = !item->supplierRcpt().isEmpty();
    else if (filterType == 2)
        kind = !item->xto().isEmpty();
    if (text.isEmpty())
        return kind;
    const QString t = text.toCaseFolded();
    const bool match = item->custAddr().toCaseFolded().contains(t) || item->orderID().toCaseFolded().contains(t)
                       || item->custEmail().toCaseFolded().contains(t) || item->custPhone().toCaseFolded().contains(t);
    return match && kind;
}

struct List
{
    const char *name;
    QQmlObjectListModel<SavedItem> *model;
    SavdOrderSortFilterProxyModel *proxy;
    QList<int> states;
};

QList<List> lists()
{
    return {
        {"received", s_saved->receivedOrdersModel(), s_saved->receivedOrdersProxyModel(), {VelaOrder::Received}},
        {"in progress", s_saved->inProgressOrdersModel(), s_saved->inProgressOrdersProxyModel(), {VelaOrder::InProgress}},
        {"to post", s_saved->toPostOrdersModel(), s_saved->toPostOrdersProxyModel(), {VelaOrder::ForPosting, VelaOrder::ForTransfer}},
        {"posted", s_saved->postedOrdersModel(), s_saved->postedOrdersProxyModel(), {VelaOrder::Posted}},
        {"backup", s_saved->backupOrdersModel(), s_saved->backupOrdersProxyModel(), {VelaOrder::Backup}},
    };
}

void readAll()
{
    s_saved->getReceived();
    s_saved->getInProgress();
    s_saved->getToPost();
    s_saved->getPosted();
    s_saved->getBackup();
}

// The rows of every list are the listable files of its folders.
void checkRows(const Input &in, const QMap<QString, QByteArray> &written)
{
    for (const List &list : lists()) {
        QStringList expected;
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            const int state = in.files.value(it.key()).state;
            const QString name = QFileInfo(it.key()).fileName();
            if (list.states.contains(state) && listable(name, it.value()))
                expected << QStringLiteral("%1 %2").arg(name.section(QLatin1Char('.'), 0, 0)).arg(state);
        }
        QStringList rows;
        for (int r = 0; r < list.model->count(); ++r) {
            const SavedItem *item = list.model->at(r);
            rows << QStringLiteral("%1 %2").arg(item->orderID()).arg(item->orderState());
            // Every row is grouped under a day, whatever its dates held.
            FUZZ_CHECK(item->sortDate().isValid() && !item->sortDate_s().isEmpty(), describe(item) + QStringLiteral(": no day"));
        }
        expected.sort();
        rows.sort();
        FUZZ_CHECK(rows == expected, QString::fromLatin1(list.name) + QStringLiteral(": rows ") + rows.join(QLatin1Char('|'))
                                         + QStringLiteral(" files ") + expected.join(QLatin1Char('|')));
    }
}

void checkProxy(const List &list, bool ascending, const QString &text, int filterType, const QString &how)
{
    const QString where = how + QLatin1Char(' ') + QLatin1String(list.name);
    int accepted = 0;
    for (int r = 0; r < list.model->count(); ++r)
        accepted += plainAccepts(list.model->at(r), text, filterType) ? 1 : 0;
    FUZZ_CHECK(list.proxy->rowCount() == accepted,
               where + QStringLiteral(": %1 rows shown, %2 match").arg(list.proxy->rowCount()).arg(accepted));
    for (int r = 0; r < list.proxy->rowCount(); ++r) {
        const SavedItem *item = itemOf(list.proxy, r);
        FUZZ_CHECK(item && plainAccepts(item, text, filterType), where + QStringLiteral(": row %1 does not match").arg(r));
        if (r == 0)
            continue;
        const SavedItem *above = itemOf(list.proxy, r - 1);
        const QDateTime a = above->sortDate();
        const QDateTime b = item->sortDate();
        bool inOrder;
        if (a.date() == b.date())
            inOrder = a.time() <= b.time();
        else
            inOrder = ascending ? a < b : b < a;
        FUZZ_CHECK(inOrder, where + (ascending ? QStringLiteral(" oldest first: ") : QStringLiteral(" newest first: ")) + describe(above)
                                + QStringLiteral(" above ") + describe(item));
    }
}

QString relativePath(const SavedItem *item)
{
    return Utils::stateFolder(item->orderState()).mid(Utils::ordersFolder.size()) + item->orderID();
}

// Whether the page can look a row up by its ID. A listed file named with a
// dot is listed under the text before it, which names no order file or
// another one; a name that could reach another folder (or a drive) is never
// looked up as an order.
bool lookedUp(const SavedItem *item, const QMap<QString, QByteArray> &written)
{
    const QString id = item->orderID();
    const QString relative = relativePath(item);
    return written.contains(relative) && listable(id, written.value(relative)) && !id.contains(QLatin1Char(':'))
           && !id.contains(QLatin1Char('\\')) && !id.contains(QLatin1String(".."));
}

void checkInfo(const QMap<QString, QByteArray> &written, const QSet<QString> &addressMarked)
{
    for (const List &list : lists()) {
        for (int r = 0; r < list.model->count(); ++r) {
            const SavedItem *item = list.model->at(r);
            const QString relative = relativePath(item);
            if (!lookedUp(item, written))
                continue;
            FUZZ_CHECK(s_saved->hasOrder(item->orderID(), item->orderState()), describe(item) + QStringLiteral(" not there"));
            const QString html = s_saved->infoText(item->orderID(), item->orderState());
            FUZZ_CHECK(!html.isEmpty(), describe(item) + QStringLiteral(": no information"));
            FUZZ_CHECK(!html.contains(kMark), describe(item) + QStringLiteral(": markup shown raw: ") + html);
            if (addressMarked.contains(relative))
                FUZZ_CHECK(html.contains(kMarkEscaped), describe(item) + QStringLiteral(": address missing: ") + html);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initOrderRun(argc, argv);
    // User names are the account's own texts and go into the popup too.
    Utils::settings->setValue(QStringLiteral("userName_s"), QStringLiteral("Me") + kMark);
    Utils::settings->setValue(QStringLiteral("users"), QStringList{QStringLiteral("One") + kMark, QStringLiteral("Two")});
    Utils::settings->setValue(QStringLiteral("uidList"), QStringList{QStringLiteral("one"), QStringLiteral("two")});
    static QObject modelsParent;
    s_saved = new SavedOrders();
    s_saved->createModels(nullptr, &modelsParent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::resetOrdersFolder();
    const Input in = parse(FuzzSupport::bytes(data, size));
    const QDateTime now = Clock::now();

    QMap<QString, QByteArray> written;
    QSet<QString> addressMarked;
    for (auto it = in.files.cbegin(); it != in.files.cend(); ++it) {
        bool mark = false;
        const QByteArray bytes = marked(it.value().bytes, &mark);
        const QString path = Utils::ordersFolder + it.key();
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), path);
        f.close();
        FUZZ_CHECK(Utils::setModified(path, now.addDays(-it.value().age)), path);
        written.insert(it.key(), bytes);
        if (mark)
            addressMarked.insert(it.key());
    }
    const QByteArray ordersBefore = FuzzSupport::treeContent(Utils::ordersFolder);
    const QStringList entriesBefore = FuzzSupport::entriesBelow(Utils::ordersFolder);
    const QStringList othersBefore = FuzzSupport::outsideOrders();

    // As the page opens: the lists read in the direction chosen, all of them
    // shown whole.
    s_saved->search(QString());
    s_saved->postedFilter(0);
    s_saved->sortLists(in.ascending);
    readAll();
    checkRows(in, written);
    for (const List &list : lists())
        checkProxy(list, in.ascending, QString(), 0, QStringLiteral("read"));
    checkInfo(written, addressMarked);

    // Searching, the sent filter, and the other direction (the backup list
    // keeps the order it was read in).
    s_saved->search(in.search);
    s_saved->postedFilter(in.filter);
    for (const List &list : lists())
        checkProxy(list, in.ascending, in.search, list.states.contains(VelaOrder::Posted) ? in.filter : 0,
                   QStringLiteral("search"));
    s_saved->sortLists(!in.ascending);
    for (const List &list : lists()) {
        const bool ascending = list.states.contains(VelaOrder::Backup) ? in.ascending : !in.ascending;
        checkProxy(list, ascending, in.search, list.states.contains(VelaOrder::Posted) ? in.filter : 0,
                   QStringLiteral("flipped"));
    }

    // The heading drawn in the today colour is the clock's day.
    FUZZ_CHECK(s_saved->todayHeading() == QLatin1String("Tue 14 May 2024"), s_saved->todayHeading());

    // A state no folder has is refused.
    for (int state : {-1, int(Utils::stateFolders.size())})
        FUZZ_CHECK(s_saved->infoText(QStringLiteral("x"), state).isEmpty(), QStringLiteral("state %1").arg(state));

    FUZZ_CHECK(FuzzSupport::treeContent(Utils::ordersFolder) == ordersBefore, QStringLiteral("reading changed a file"));
    FUZZ_CHECK(FuzzSupport::entriesBelow(Utils::ordersFolder) == entriesBefore, QStringLiteral("reading made or removed a file"));

    // The purge, by the keeping times of the settings.
    for (const char *key : {"keepdys_b", "keepdys_i", "d2r_i"})
        Utils::settings->remove(QLatin1String(key));
    if (in.keepSet)
        Utils::settings->setValue(QStringLiteral("keepdys_b"), in.keep);
    if (in.keepDaysSet)
        Utils::settings->setValue(QStringLiteral("keepdys_i"), in.keepDays);
    if (in.d2rSet)
        Utils::settings->setValue(QStringLiteral("d2r_i"), in.d2r);
    const int workDays = in.keep && in.keepDaysSet && in.keepDays > 10 ? in.keepDays : -1;
    const int sentDays = qMax(30, in.d2rSet ? in.d2r : 120);
    QStringList expected;
    for (const QString &entry : entriesBefore) {
        const auto file = in.files.constFind(entry);
        if (file != in.files.cend()) {
            const QString name = QFileInfo(entry).fileName();
            int days = -1;
            if (file->state == VelaOrder::InProgress || file->state == VelaOrder::Received)
                days = workDays;
            else if (file->state == VelaOrder::Posted || file->state == VelaOrder::Backup)
                days = sentDays;
            const bool old = days >= 0 && file->age > days;
            if (old && !name.startsWith(QLatin1Char('.')) && !Utils::isSaveLeftover(name))
                continue;
        }
        expected << entry;
    }
    SavedOrders::purgeOldOrders();
    const QStringList after = FuzzSupport::entriesBelow(Utils::ordersFolder);
    FUZZ_CHECK(after == expected, QStringLiteral("purge left ") + after.join(QLatin1Char('|')) + QStringLiteral(" instead of ")
                                      + expected.join(QLatin1Char('|')));
    for (const QString &entry : after) {
        if (written.contains(entry))
            FUZZ_CHECK(TestSupport::readFile(Utils::ordersFolder + entry) == written.value(entry), entry + QStringLiteral(" changed"));
    }

    // Deleting the top row of each list but the backups: that file goes,
    // its backup holds it, and no other file changes.
    for (auto it = written.begin(); it != written.end();) {
        if (!after.contains(it.key()))
            it = written.erase(it);
        else
            ++it;
    }
    readAll();
    for (const List &list : lists()) {
        if (list.states.contains(VelaOrder::Backup) || list.proxy->rowCount() == 0)
            continue;
        const SavedItem *item = itemOf(list.proxy, 0);
        if (!lookedUp(item, written))
            continue;
        const QString id = item->orderID();
        const int state = item->orderState();
        const QString relative = relativePath(item);
        const QString backup = QStringLiteral("b/") + id + QStringLiteral("-b");
        const QByteArray bytes = written.value(relative);
        QStringList expectedEntries = FuzzSupport::entriesBelow(Utils::ordersFolder);
        expectedEntries.removeOne(relative);
        if (!expectedEntries.contains(backup))
            expectedEntries << backup;
        expectedEntries.sort();
        const int rows = list.model->count();

        FUZZ_CHECK(s_saved->deleteOrder(id, state), relative + QStringLiteral(" not deleted: ") + FuzzSupport::lastProblem());
        FUZZ_CHECK(FuzzSupport::entriesBelow(Utils::ordersFolder) == expectedEntries,
                   relative + QStringLiteral(" deleted, left ") + FuzzSupport::entriesBelow(Utils::ordersFolder).join(QLatin1Char('|')));
        FUZZ_CHECK(TestSupport::readFile(Utils::ordersFolder + backup) == bytes, relative + QStringLiteral(": backup is not the order"));
        written.remove(relative);
        written.insert(backup, bytes);
        for (auto w = written.cbegin(); w != written.cend(); ++w)
            FUZZ_CHECK(TestSupport::readFile(Utils::ordersFolder + w.key()) == w.value(), w.key() + QStringLiteral(" changed by a delete"));
        FUZZ_CHECK(list.model->count() == rows - 1, relative + QStringLiteral(": still listed"));
    }

    FUZZ_CHECK(FuzzSupport::outsideOrders() == othersBefore, QStringLiteral("written outside the orders folder"));
    return 0;
}
