// The product database: the names a user adds by hand on the editor screen
// and on the capture screen, and the file another device of the user left
// in the account, which the sign-in downloads over ours.
//
// Input, one of two kinds:
//  - A file: input that starts with the SQLite header "SQLite format 3", or
//    with a line "file" followed by any bytes. Those bytes become the
//    database file, as a download puts it in place, and the editor lists
//    everything in it.
//  - A script: one call per line, "<call> <name>\t<name>...". Calls of the
//    editor's element: ap as ar ac (add product, supplier, range, colour),
//    up us ur uc (rename), rp rs rr rc (remove), clear; of the capture
//    screen's plain object: Ap As Ar Ac (adds that report their result), and
//    "ls <product>\t<name>..." (suppliers appended to a list that already
//    holds catalogue names); and "close" (the sync closes the connection),
//    "on" and "off" (the editor opened again with the feature switched on or
//    off). A name is its bytes as UTF-8 with the escapes \n \t \0 \\,
//    \xHH (a byte) and \uHHHH (a UTF-16 unit), or "$0".."$9" for a name of
//    a short pool that differ only in case, blanks or SQL wildcards.
//
// Always, for a script: after every call the table's rows, read through a
// connection of the target's own, are those of a plain model of the tree
// (a name without children held by its placeholder; a duplicate row or a
// blank name refused with nothing changed; a rename that would make two rows
// one refused whole; a removal taking exactly what lies below the name); the
// readers list exactly the model's names, each once in any case, none empty
// and none altered; an add reports whether it added; the upload flag is set
// by every change and by nothing that was refused. For a file: reading it
// ends, lists only what the file holds, and changes the file only where the
// table had to be made. For both: nothing beside the database file is left
// in the data folder.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "productdb.h"
#include "productdb_if.h"
#include "settings.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kCheck = QStringLiteral("fuzzcheck");
const QString kReference = QStringLiteral("fuzzreference");

// A branch of the tree: `held` is the placeholder row that keeps a name
// without children; a colour is always held.
struct Node
{
    bool held = false;
    QMap<QString, Node> kids;
};
using Model = QMap<QString, Node>;
using Row = QStringList;

void rowsBelow(const QMap<QString, Node> &kids, const Row &above, QList<Row> &out)
{
    for (auto it = kids.cbegin(); it != kids.cend(); ++it) {
        Row row = above;
        row << it.key();
        if (it->held) {
            Row held = row;
            while (held.size() < 4)
                held << QString();
            out << held;
        }
        rowsBelow(it->kids, row, out);
    }
}

QList<Row> modelRows(const Model &model)
{
    QList<Row> rows;
    rowsBelow(model, Row(), rows);
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool anyBlank(const QStringList &names)
{
    return std::any_of(names.cbegin(), names.cend(), [](const QString &n) { return n.trimmed().isEmpty(); });
}

// The file holds text as UTF-8: U+FFFE, U+FFFF and a surrogate half without
// its partner are stored as U+FFFD, every other character as it is.
QString stored(const QString &name)
{
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name.at(i + 1).unicode() >= 0xDC00
                          && name.at(i + 1).unicode() < 0xE000;
        if (pair) {
            out += name.mid(i, 2);
            ++i;
        } else {
            out += (c >= 0xD800 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF ? QChar(0xFFFD) : QChar(c);
        }
    }
    return out;
}

QStringList stored(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << stored(n);
    return out;
}

// The children of the name at `path` (the products for an empty path), or
// null when no such name is stored.
QMap<QString, Node> *kidsAt(Model &model, const QStringList &path)
{
    QMap<QString, Node> *kids = &model;
    for (const QString &name : path) {
        auto it = kids->find(name);
        if (it == kids->end())
            return nullptr;
        kids = &it->kids;
    }
    return kids;
}

// A name with neither a placeholder nor children has no row left.
void prune(Model &model, QStringList path)
{
    while (!path.isEmpty()) {
        const QString name = path.takeLast();
        QMap<QString, Node> *kids = kidsAt(model, path);
        if (!kids)
            continue;
        auto it = kids->find(name);
        if (it != kids->end() && !it->held && it->kids.isEmpty())
            kids->erase(it);
    }
}

bool modelAdd(Model &model, const QStringList &names)
{
    if (anyBlank(names))
        return false;
    QMap<QString, Node> *kids = &model;
    Node *parent = nullptr;
    for (int i = 0; i < names.size() - 1; ++i) {
        parent = &(*kids)[names.at(i)];
        kids = &parent->kids;
    }
    Node &leaf = (*kids)[names.last()];
    if (leaf.held)
        return false;
    leaf.held = true;
    if (parent)
        parent->held = false;
    return true;
}

// Merges `from` into `into`; false, with `into` as it was, when a row of
// one would equal a row of the other.
bool merge(Node &into, const Node &from)
{
    QList<Row> a, b;
    rowsBelow({{QString(), into}}, Row(), a);
    rowsBelow({{QString(), from}}, Row(), b);
    for (const Row &r : qAsConst(b)) {
        if (a.contains(r))
            return false;
    }
    std::function<void(Node &, const Node &)> join = [&join](Node &x, const Node &y) {
        x.held = x.held || y.held;
        for (auto it = y.kids.cbegin(); it != y.kids.cend(); ++it)
            join(x.kids[it.key()], it.value());
    };
    join(into, from);
    return true;
}

// 1: renamed, 0: nothing matched, -1: refused.
int modelRename(Model &model, const QStringList &parents, const QString &was, const QString &now)
{
    if (anyBlank(parents + QStringList{was, now}))
        return -1;
    QMap<QString, Node> *kids = kidsAt(model, parents);
    if (!kids || !kids->contains(was) || was == now)
        return 0;
    if (kids->contains(now)) {
        if (!merge((*kids)[now], kids->value(was)))
            return -1;
        kids->remove(was);
    } else {
        kids->insert(now, kids->take(was));
    }
    return 1;
}

// 1: removed, 0: nothing matched, -1: refused.
int modelRemove(Model &model, const QStringList &names)
{
    if (anyBlank(names))
        return -1;
    QStringList parents = names;
    const QString name = parents.takeLast();
    QMap<QString, Node> *kids = kidsAt(model, parents);
    if (!kids || !kids->remove(name))
        return 0;
    prune(model, parents);
    return 1;
}

QString show(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names) {
        QString e;
        for (const QChar ch : n)
            e += ch.unicode() < 0x20 || ch.unicode() == '|'
                     ? QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'))
                     : QString(ch);
        out << e;
    }
    return out.join(QLatin1Char('|'));
}

QString showRows(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << QLatin1Char('(') + show(r) + QLatin1Char(')');
    return out.join(QLatin1Char(' '));
}

// A connection of our own to the file, which it never writes.
QSqlDatabase readOnly(const QString &path, const QString &connection)
{
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    return db;
}

// The rows of the table, read through a connection of our own, so that
// what the database object reads is checked against what the file holds.
QList<Row> tableRows(const QString &path, const QString &connection)
{
    QList<Row> rows;
    {
        QSqlDatabase db = readOnly(path, connection);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT product, supplier, range, colour FROM Products"))) {
                while (query.next())
                    rows << Row{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                query.value(3).toString()};
            }
        }
        db.close();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

struct Run
{
    Model model;
    std::unique_ptr<ProductDb_if> editor;
    bool editorOn = true;
    // The capture screen's object, made at start-up with the feature on.
    std::unique_ptr<ProductDb> capture;
    QString call;
};

void checkLevel(const QStringList &listed, const QStringList &names, const QStringList &before, const QString &what)
{
    FUZZ_CHECK(listed.mid(0, before.size()) == before, what + QStringLiteral(": the list given was changed: ") + show(listed));
    const QStringList added = listed.mid(before.size());
    QStringList seen = before;
    for (const QString &n : added) {
        FUZZ_CHECK(!n.isEmpty(), what + QStringLiteral(": an empty name listed"));
        FUZZ_CHECK(names.contains(n), what + QStringLiteral(": listed ") + show({n}) + QStringLiteral(", stored ") + show(names));
        FUZZ_CHECK(!seen.contains(n, Qt::CaseInsensitive), what + QStringLiteral(": listed twice in some case: ") + show(listed));
        seen << n;
    }
    for (const QString &n : names)
        FUZZ_CHECK(listed.contains(n, Qt::CaseInsensitive),
                   what + QStringLiteral(": ") + show({n}) + QStringLiteral(" not listed in ") + show(listed));
}

QStringList reader(Run &run, bool viaEditor, int level, const QStringList &path)
{
    if (viaEditor) {
        switch (level) {
        case 0: return run.editor->products();
        case 1: return run.editor->suppliers(path.value(0));
        case 2: return run.editor->ranges(path.value(0), path.value(1));
        default: return run.editor->colours(path.value(0), path.value(1), path.value(2));
        }
    }
    QStringList list;
    switch (level) {
    case 0: return run.capture->products();
    case 1: run.capture->suppliers(path.value(0), list); break;
    case 2: run.capture->ranges(path.value(0), path.value(1), list); break;
    default: run.capture->colours(path.value(0), path.value(1), path.value(2), list); break;
    }
    return list;
}

// Every list the screens can ask for, and those of the names of the call.
void checkLists(Run &run, const QStringList &args)
{
    const QList<Row> expected = modelRows(run.model);
    const QList<Row> rows = tableRows(ProductDb::filePath(), kCheck);
    FUZZ_CHECK(rows == expected,
               run.call + QStringLiteral(": rows ") + showRows(rows) + QStringLiteral(" model ") + showRows(expected));

    QList<QStringList> paths{{}};
    std::function<void(const QMap<QString, Node> &, const QStringList &)> walk = [&](const QMap<QString, Node> &kids,
                                                                                   const QStringList &path) {
        for (auto it = kids.cbegin(); it != kids.cend(); ++it) {
            const QStringList below = path + QStringList{it.key()};
            if (below.size() < 4) {
                paths << below;
                walk(it->kids, below);
            }
        }
    };
    walk(run.model, {});
    for (int n = 1; n <= qMin(3, args.size()); ++n)
        paths << stored(args.mid(0, n));

    for (const QStringList &path : qAsConst(paths)) {
        Model &m = run.model;
        const QMap<QString, Node> *kids = kidsAt(m, path);
        const QStringList names = kids ? kids->keys() : QStringList();
        const QString what = run.call + QStringLiteral(" listing below ") + show(path);
        for (bool viaEditor : {true, false}) {
            const QStringList listed = reader(run, viaEditor, path.size(), path);
            if (viaEditor && !run.editorOn) {
                FUZZ_CHECK(listed.isEmpty(), what + QStringLiteral(": listed while the feature is off"));
                continue;
            }
            if (path.isEmpty()) {
                // Products come back as stored, also those differing only in case.
                QStringList sorted = listed;
                sorted.sort();
                FUZZ_CHECK(sorted == names,
                           what + QStringLiteral(": products ") + show(sorted) + QStringLiteral(" stored ") + show(names));
            } else {
                checkLevel(listed, names, {}, what);
            }
        }
    }
}

QByteArray unescape(const QByteArray &in)
{
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '\\' || i + 1 >= in.size()) {
            out += c;
            continue;
        }
        const char e = in.at(++i);
        if (e == 'n')
            out += '\n';
        else if (e == 't')
            out += '\t';
        else if (e == '0')
            out += '\0';
        else if (e == 'u')
            out += "\\u";
        else if (e == 'x' && i + 2 < in.size()) {
            bool ok = false;
            const int v = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(v);
                i += 2;
            } else {
                out += e;
            }
        } else {
            out += e;
        }
    }
    return out;
}

// The escape \uHHHH, which unescape leaves in the text, is one UTF-16 unit:
// also a surrogate half, which no UTF-8 text can carry.
QString unescapeUnits(const QString &in)
{
    QString out;
    for (int i = 0; i < in.size(); ++i) {
        bool ok = false;
        const ushort unit = in.midRef(i + 2, 4).toUShort(&ok, 16);
        if (in.at(i) == QLatin1Char('\\') && in.midRef(i + 1, 1) == QLatin1String("u") && in.size() >= i + 6 && ok) {
            out += QChar(unit);
            i += 5;
        } else {
            out += in.at(i);
        }
    }
    return out;
}

// Names that differ only in case or blanks, SQL wildcards and quotes, and a
// placeholder-like blank.
const QStringList &pool()
{
    static const QStringList names{QStringLiteral("Roller"), QStringLiteral("roller"), QStringLiteral("Roller "),
                                   QStringLiteral("Rol%"),   QStringLiteral("Rol_er"), QStringLiteral("O'Brien"),
                                   QStringLiteral(" "),      QStringLiteral("range"),  QStringLiteral("ROLLER"),
                                   QString::fromUtf8("Ro\0ller", 7)};
    return names;
}

QStringList parseArgs(const QByteArray &rest)
{
    QStringList args;
    for (const QByteArray &a : rest.split('\t')) {
        if (a.size() == 2 && a.at(0) == '$' && a.at(1) >= '0' && a.at(1) <= '9')
            args << pool().at(a.at(1) - '0');
        else
            args << unescapeUnits(QString::fromUtf8(unescape(a)));
    }
    return args;
}

void newEditor(Run &run, bool on)
{
    run.editor.reset();
    Settings::set_productDbEnabled(on);
    run.editor.reset(new ProductDb_if);
    run.editorOn = on;
}

void resetDatabase()
{
    ProductDb::close();
    const QString folder = QFileInfo(ProductDb::filePath()).path();
    FuzzSupport::emptyFolder(folder);
    QDir().mkpath(folder);
}

void checkDbFolderAlone(const QString &how)
{
    const QStringList entries = FuzzSupport::entriesBelow(QFileInfo(ProductDb::filePath()).path());
    FUZZ_CHECK(entries.isEmpty() || entries == QStringList{QStringLiteral("products.db3")},
               how + QStringLiteral(": left beside the database: ") + entries.join(QLatin1Char('|')));
}

// Everything in the data folder but the database's own folder.
QByteArray othersInData()
{
    QByteArray out;
    for (const QString &e : FuzzSupport::entriesBelow(Utils::dataFolder)) {
        if (e == QLatin1String("db") || e.startsWith(QLatin1String("db/")))
            continue;
        out += e.toUtf8() + '\n';
        QFile f(Utils::dataFolder + QLatin1Char('/') + e);
        if (QFileInfo(f).isFile() && f.open(QIODevice::ReadOnly))
            out += f.readAll() + '\n';
    }
    return out;
}

void runCall(Run &run, const QByteArray &op, const QStringList &a)
{
    const auto arg = [&a](int i) { return a.value(i); };
    Settings::set_productDbModified(false);
    // What the model says the call does: 1 changed, 0 matched nothing, -1 refused.
    int outcome = 0;
    bool checkResult = false, result = false;
    bool acts = true;
    if (op == "ap" || op == "as" || op == "ar" || op == "ac") {
        QStringList names = a.mid(0, op == "ap" ? 1 : op == "as" ? 2 : op == "ar" ? 3 : 4);
        while (names.size() < (op == "ap" ? 1 : op == "as" ? 2 : op == "ar" ? 3 : 4))
            names << QString();
        // Typed names often end in a blank: the new name is trimmed, and
        // the product of a colour too.
        names.last() = names.last().trimmed();
        if (op == "ac")
            names.first() = names.first().trimmed();
        acts = run.editorOn;
        if (op == "ap")
            run.editor->addProduct(arg(0));
        else if (op == "as")
            run.editor->addSupplier(arg(0), arg(1));
        else if (op == "ar")
            run.editor->addRange(arg(0), arg(1), arg(2));
        else
            run.editor->addColour(arg(0), arg(1), arg(2), arg(3));
        if (acts)
            outcome = modelAdd(run.model, stored(names)) ? 1 : -1;
    } else if (op == "Ap" || op == "As" || op == "Ar" || op == "Ac") {
        const int n = op == "Ap" ? 1 : op == "As" ? 2 : op == "Ar" ? 3 : 4;
        QStringList names = a.mid(0, n);
        while (names.size() < n)
            names << QString();
        if (n == 1)
            result = run.capture->addProduct(names.at(0));
        else if (n == 2)
            result = run.capture->addSupplier(names.at(0), names.at(1));
        else if (n == 3)
            result = run.capture->addRange(names.at(0), names.at(1), names.at(2));
        else
            result = run.capture->addColour(names.at(0), names.at(1), names.at(2), names.at(3));
        checkResult = true;
        outcome = modelAdd(run.model, stored(names)) ? 1 : -1;
    } else if (op == "up" || op == "us" || op == "ur" || op == "uc") {
        const int n = op == "up" ? 1 : op == "us" ? 2 : op == "ur" ? 3 : 4;
        QStringList names = a.mid(0, n + 1);
        while (names.size() < n + 1)
            names << QString();
        const QString now = names.takeLast();
        const QString was = names.takeLast();
        if (n == 1)
            run.editor->updateProduct(was, now);
        else if (n == 2)
            run.editor->updateSupplier(names.at(0), was, now);
        else if (n == 3)
            run.editor->updateRange(names.at(0), names.at(1), was, now);
        else
            run.editor->updateColour(names.at(0), names.at(1), names.at(2), was, now);
        outcome = modelRename(run.model, stored(names), stored(was), stored(now.trimmed()));
    } else if (op == "rp" || op == "rs" || op == "rr" || op == "rc") {
        const int n = op == "rp" ? 1 : op == "rs" ? 2 : op == "rr" ? 3 : 4;
        QStringList names = a.mid(0, n);
        while (names.size() < n)
            names << QString();
        if (n == 1)
            run.editor->removeProduct(names.at(0));
        else if (n == 2)
            run.editor->removeSupplier(names.at(0), names.at(1));
        else if (n == 3)
            run.editor->removeRange(names.at(0), names.at(1), names.at(2));
        else
            run.editor->removeColour(names.at(0), names.at(1), names.at(2), names.at(3));
        outcome = modelRemove(run.model, stored(names));
    } else if (op == "clear") {
        run.editor->clear();
        run.model.clear();
        FUZZ_CHECK(QFileInfo::exists(ProductDb::filePath()), QStringLiteral("no database after Clear all"));
    } else if (op == "ls") {
        // The capture screen's list already holds the catalogue's names.
        const QStringList before = a.mid(1);
        QStringList list = before;
        run.capture->suppliers(arg(0), list);
        Model &m = run.model;
        const QMap<QString, Node> *kids = kidsAt(m, {stored(arg(0))});
        checkLevel(list, kids ? kids->keys() : QStringList(), before, run.call);
    } else if (op == "close") {
        ProductDb::close();
    } else if (op == "on" || op == "off") {
        newEditor(run, op == "on");
    } else {
        return;
    }

    if (checkResult)
        FUZZ_CHECK(result == (outcome == 1), run.call + (result ? QStringLiteral(": added") : QStringLiteral(": not added")));
    const bool modified = Settings::productDbModified();
    if (outcome == 1)
        FUZZ_CHECK(modified, run.call + QStringLiteral(": a change not marked for upload"));
    else if (outcome == -1 || !acts)
        FUZZ_CHECK(!modified, run.call + QStringLiteral(": marked for upload with nothing changed"));
    checkLists(run, a);
}

void runScript(const QByteArray &data)
{
    resetDatabase();
    Run run;
    newEditor(run, true);
    run.capture.reset(new ProductDb);
    run.capture->enabled = true;
    const QByteArray othersBefore = othersInData();

    int calls = 0;
    for (const QByteArray &line : data.split('\n')) {
        // Enough calls for every interplay of a few names; more only slows the run.
        if (++calls > 48)
            break;
        const int space = line.indexOf(' ');
        const QByteArray op = space < 0 ? line : line.left(space);
        const QStringList args = space < 0 ? QStringList() : parseArgs(line.mid(space + 1));
        run.call = QString::fromUtf8(op) + QLatin1Char(' ') + show(args);
        runCall(run, op, args);
    }
    run.editor.reset();
    ProductDb::close();
    checkDbFolderAlone(QStringLiteral("script"));
    FUZZ_CHECK(othersInData() == othersBefore, QStringLiteral("written in the data folder"));
}

void runFile(const QByteArray &bytes)
{
    resetDatabase();
    const QString path = ProductDb::filePath();
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), path);
    }
    const QByteArray othersBefore = othersInData();

    // What the file holds, read from a copy of it.
    const QString copy = FuzzSupport::scratchFolder() + QStringLiteral("/reference.db3");
    QFile::remove(copy);
    {
        QFile f(copy);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), copy);
    }
    // Whether the schema reads, whether something named Products is there
    // (then the table is not made), whether that is no plain table (a view or
    // a table with a trigger, which is not used), and whether the file is
    // intact, its index agreeing with its rows; only then are its rows read,
    // and they are what is listed.
    bool schemaRead = false, hasTable = false, notPlain = false, intact = false, readable = false;
    QList<Row> rows;
    {
        QSqlDatabase db = readOnly(copy, kReference);
        if (db.open()) {
            QSqlQuery query(db);
            schemaRead = query.exec(QStringLiteral("SELECT type FROM sqlite_master WHERE tbl_name = 'Products' COLLATE NOCASE"));
            while (schemaRead && query.next()) {
                const QString type = query.value(0).toString();
                hasTable = hasTable || type == QLatin1String("table") || type == QLatin1String("view");
                notPlain = notPlain || type == QLatin1String("view") || type == QLatin1String("trigger");
            }
            schemaRead = schemaRead && !query.lastError().isValid();
            intact = schemaRead && query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()
                     && query.value(0).toString() == QLatin1String("ok") && !query.next();
            if (intact && hasTable && !notPlain
                && query.exec(QStringLiteral("SELECT product, supplier, range, colour FROM Products"))) {
                while (query.next())
                    rows << Row{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                query.value(3).toString()};
                readable = !query.lastError().isValid();
            }
        }
        db.close();
    }

    Settings::set_productDbEnabled(true);
    {
        ProductDb_if editor;
        FuzzSupport::resetMessages();
        const QStringList products = editor.products();
        // A read that fails lists nothing rather than a part of the names.
        FUZZ_CHECK(FuzzSupport::lastProblem().isEmpty() || products.isEmpty(),
                   QStringLiteral("a failed read listed ") + show(products));
        if (schemaRead && notPlain)
            FUZZ_CHECK(products.isEmpty(), QStringLiteral("a file whose Products is no plain table was used"));
        if (readable && FuzzSupport::lastProblem().isEmpty()) {
            QStringList stored;
            for (const Row &r : rows) {
                if (!stored.contains(r.at(0)))
                    stored << r.at(0);
            }
            stored.sort();
            // A NULL and an empty text are two values that both read as "".
            QStringList sorted = products;
            sorted.removeDuplicates();
            sorted.sort();
            FUZZ_CHECK(sorted == stored, QStringLiteral("products ") + show(sorted) + QStringLiteral(" stored ") + show(stored));
        }
        // A screen asks for the lists of what it shows, a few dozen at most.
        int asked = 0;
        for (const QString &p : products.mid(0, 8)) {
            const QStringList suppliers = editor.suppliers(p);
            for (const QString &s : suppliers.mid(0, 8)) {
                const QStringList ranges = editor.ranges(p, s);
                for (const QString &r : ranges.mid(0, 8)) {
                    if (++asked > 40)
                        break;
                    FuzzSupport::resetMessages();
                    const QStringList colours = editor.colours(p, s, r);
                    FUZZ_CHECK(FuzzSupport::lastProblem().isEmpty() || colours.isEmpty(),
                               QStringLiteral("a failed read listed ") + show(colours));
                    for (const QStringList &list : {suppliers, ranges, colours}) {
                        for (int i = 0; i < list.size(); ++i) {
                            FUZZ_CHECK(!list.at(i).isEmpty(), QStringLiteral("an empty name listed"));
                            FUZZ_CHECK(!QStringList(list.mid(0, i)).contains(list.at(i), Qt::CaseInsensitive),
                                       QStringLiteral("listed twice: ") + show(list));
                        }
                    }
                }
            }
        }
    }
    ProductDb::close();

    // Only a file without the table gets it made.
    if (!bytes.isEmpty() && (!schemaRead || hasTable))
        FUZZ_CHECK(TestSupport::readFile(path) == bytes, QStringLiteral("the downloaded file was changed by reading it"));
    checkDbFolderAlone(QStringLiteral("file"));
    FUZZ_CHECK(othersInData() == othersBefore, QStringLiteral("written in the data folder"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = FuzzSupport::bytes(data, size);
    static const QByteArray magic("SQLite format 3");
    if (in.startsWith(magic))
        runFile(in);
    else if (in.startsWith("file\n"))
        runFile(in.mid(5));
    else
        runScript(in);
    return 0;
}
