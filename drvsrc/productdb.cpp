#include "productdb.h"

#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kConnection = QStringLiteral("prodata");
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS Products (prodID INTEGER PRIMARY KEY, product TEXT, supplier TEXT, range TEXT, "
    "colour TEXT, UNIQUE(product, supplier, range, colour))");

// Placeholder rows hold '' in their lower levels, never NULL: a NULL would
// escape both the uniqueness rule and the placeholder deletes.
// SQLite keeps the names as UTF-8 and hands them back as UTF-16, giving
// U+FFFE and U+FFFF back as U+FFFD and a lone surrogate half as another
// character: the editor could then neither rename nor remove the name it
// lists. Such characters go in as U+FFFD, so a name comes back as it went in.
QString boundText(const QString &s)
{
    if (s.isNull())
        return QStringLiteral("");
    QString text = s;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || c.unicode() >= 0xFFFE)
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

bool anyEmpty(const QStringList &names)
{
    for (const QString &n : names) {
        if (n.trimmed().isEmpty())
            return true;
    }
    return false;
}

void logFailure(const QSqlQuery &query, const QString &statement)
{
    qCritical().noquote() << query.lastError().text() + QStringLiteral("\r\n") + statement;
}

void bindAll(QSqlQuery &query, const QStringList &values)
{
    for (const QString &v : values)
        query.addBindValue(boundText(v));
}

} // namespace

ProductDb::ProductDb()
{
    createTables();
    enabled = Settings::productDbEnabled();
}

QString ProductDb::connectionName()
{
    return kConnection;
}

QString ProductDb::filePath()
{
    return Utils::dataFolder + QStringLiteral("/db/products.db3");
}

bool ProductDb::createTables()
{
    const QString path = filePath();
    QSqlDatabase db = QSqlDatabase::contains(kConnection) ? QSqlDatabase::database(kConnection, false)
                                                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    if (!db.isValid()) {
        qCritical().noquote() << QStringLiteral("Failed to open products db ") + db.lastError().text();
        return false;
    }
    if (db.isOpen() && db.databaseName() == path && QFileInfo::exists(path))
        return true;

    // Closed by the account sync before it replaced the file, removed by
    // "Clear all", or a data folder that moved: open the file that is there
    // now, and give a new one its table.
    db.close();
    QDir().mkpath(QFileInfo(path).path());
    db.setDatabaseName(path);
    if (!db.open()) {
        qCritical().noquote() << QStringLiteral("Failed to open products db ") + db.lastError().text();
        return false;
    }
    // A downloaded file may be damaged: with the check of each cell's place
    // in its page, a damaged page is always an error, never a read of
    // whatever lies beyond the page.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    // A downloaded file may hold anything, and ours only ever holds the one
    // table: a view named Products can list without end, and a trigger on it
    // can make an add take other names with it. Such a file is left unused
    // (and untouched) until "Clear all" or the next download replaces it.
    {
        QSqlQuery schema(db);
        if (schema.exec(QStringLiteral("SELECT type FROM sqlite_master WHERE tbl_name = 'Products' COLLATE NOCASE "
                                       "AND type IN ('view', 'trigger')"))
            && schema.next()) {
            qCritical().noquote() << QStringLiteral("Failed to open products db: Products is a view or has a trigger");
            schema.finish();
            db.close();
            return false;
        }
    }
    QSqlQuery query(db);
    if (!query.exec(kCreateTable)) {
        qCritical().noquote() << QStringLiteral("Failed to create table ") + query.lastError().text()
                                     + QStringLiteral("\r\n") + kCreateTable;
        return false;
    }
    return true;
}

void ProductDb::close()
{
    if (!QSqlDatabase::contains(kConnection))
        return;
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    if (db.isValid())
        db.close();
}

// Marked and written out before the change reaches the file: marked only
// after it, an end of the application between the two (or before the
// settings were next written) left an edit on this device that no upload
// ever sends, since only the mark asks for one.
bool ProductDb::markModified()
{
    if (Settings::productDbModified())
        return false;
    Settings::set_productDbModified(true);
    Settings::sync();
    return true;
}

void ProductDb::unmarkFailed(bool marked)
{
    if (!marked)
        return;
    Settings::set_productDbModified(false);
    Settings::sync();
}

QStringList ProductDb::products()
{
    QStringList list;
    if (!enabled || !createTables())
        return list;
    const QString statement = QStringLiteral("SELECT DISTINCT product from Products");
    QSqlQuery query(QSqlDatabase::database(kConnection));
    if (!query.exec(statement)) {
        logFailure(query, statement);
        return list;
    }
    while (query.next())
        list.append(query.value(0).toString());
    // A damaged file can fail part way through the rows: a part of the names
    // would pass for all of them.
    if (query.lastError().isValid()) {
        logFailure(query, statement);
        return QStringList();
    }
    return list;
}

void ProductDb::readList(const QString &statement, const QStringList &names, QStringList &list)
{
    if (!enabled || !createTables())
        return;
    QSqlQuery query(QSqlDatabase::database(kConnection));
    if (!query.prepare(statement)) {
        logFailure(query, statement);
        return;
    }
    bindAll(query, names);
    if (!query.exec()) {
        logFailure(query, statement);
        return;
    }
    const int given = list.size();
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!name.isEmpty() && !list.contains(name, Qt::CaseInsensitive))
            list.append(name);
    }
    if (query.lastError().isValid()) {
        logFailure(query, statement);
        list.erase(list.begin() + given, list.end());
    }
}

void ProductDb::suppliers(const QString &product, QStringList &list)
{
    readList(QStringLiteral("SELECT DISTINCT supplier from Products WHERE product=?"), {product}, list);
}

void ProductDb::ranges(const QString &product, const QString &supplier, QStringList &list)
{
    readList(QStringLiteral("SELECT DISTINCT range from Products WHERE product=? AND supplier=?"), {product, supplier},
             list);
}

void ProductDb::colours(const QString &product, const QString &supplier, const QString &range, QStringList &list)
{
    readList(QStringLiteral("SELECT DISTINCT colour from Products WHERE product=? AND supplier=? AND range=?"),
             {product, supplier, range}, list);
}

bool ProductDb::runChange(QSqlQuery &query, const QString &statement)
{
    if (query.exec())
        return true;
    logFailure(query, statement);
    return false;
}

bool ProductDb::insertBelow(const QString &insert, const QStringList &names, const QString &removePlaceholder,
                            const QStringList &parents)
{
    // An empty name would read as a placeholder: a supplier '' is the
    // product's own placeholder row, and its delete would take the row just
    // added with it.
    if (anyEmpty(names) || !createTables())
        return false;
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    const bool marked = markModified();
    const auto fail = [&db, marked]() {
        db.rollback();
        unmarkFailed(marked);
        return false;
    };
    // The new row and the removal of its parent's placeholder go together:
    // a failure leaves the tree as it was.
    db.transaction();
    QSqlQuery query(db);
    if (!query.prepare(insert)) {
        logFailure(query, insert);
        return fail();
    }
    bindAll(query, names);
    if (!runChange(query, insert))
        return fail();
    if (!removePlaceholder.isEmpty()) {
        QSqlQuery remove(db);
        if (!remove.prepare(removePlaceholder)) {
            logFailure(remove, removePlaceholder);
            return fail();
        }
        bindAll(remove, parents);
        if (!runChange(remove, removePlaceholder))
            return fail();
    }
    if (!db.commit()) {
        qCritical().noquote() << db.lastError().text() + QStringLiteral("\r\n") + insert;
        return fail();
    }
    return true;
}

bool ProductDb::addProduct(const QString &product)
{
    return insertBelow(QStringLiteral("INSERT into Products (product, supplier, range, colour) values(?, '','','')"),
                       {product}, QString(), {});
}

bool ProductDb::addSupplier(const QString &product, const QString &supplier)
{
    return insertBelow(
        QStringLiteral("INSERT into Products (product, supplier, range, colour) values(?, ?, '','')"), {product, supplier},
        QStringLiteral("DELETE FROM Products WHERE product=? AND supplier='' AND range='' AND colour=''"), {product});
}

bool ProductDb::addRange(const QString &product, const QString &supplier, const QString &range)
{
    return insertBelow(
        QStringLiteral("INSERT into Products (product, supplier, range, colour) values(?, ?, ?, '')"),
        {product, supplier, range},
        QStringLiteral("DELETE FROM Products WHERE product=? AND supplier=? AND range='' AND colour=''"),
        {product, supplier});
}

bool ProductDb::addColour(const QString &product, const QString &supplier, const QString &range, const QString &colour)
{
    return insertBelow(QStringLiteral("INSERT into Products (product, supplier, range, colour) values(?, ?, ?, ?)"),
                       {product, supplier, range, colour},
                       QStringLiteral("DELETE FROM Products WHERE product=? AND supplier=? AND range=? AND colour=''"),
                       {product, supplier, range});
}

void ProductDb::change(const QString &statement, const QStringList &values)
{
    if (!createTables())
        return;
    QSqlQuery query(QSqlDatabase::database(kConnection));
    if (!query.prepare(statement)) {
        logFailure(query, statement);
        return;
    }
    bindAll(query, values);
    const bool marked = markModified();
    if (!runChange(query, statement))
        unmarkFailed(marked);
}

void ProductDb::updateProduct(const QString &was, const QString &now)
{
    if (anyEmpty({was, now}))
        return;
    change(QStringLiteral("UPDATE Products SET product=? WHERE product=?"), {now, was});
}

void ProductDb::updateSupplier(const QString &product, const QString &was, const QString &now)
{
    if (anyEmpty({product, was, now}))
        return;
    change(QStringLiteral("UPDATE Products SET supplier=? WHERE product=? AND supplier=?"), {now, product, was});
}

void ProductDb::updateRange(const QString &product, const QString &supplier, const QString &was, const QString &now)
{
    if (anyEmpty({product, supplier, was, now}))
        return;
    change(QStringLiteral("UPDATE Products SET range=? WHERE product=? AND supplier=? AND range=?"),
           {now, product, supplier, was});
}

void ProductDb::updateColour(const QString &product, const QString &supplier, const QString &range, const QString &was,
                             const QString &now)
{
    if (anyEmpty({product, supplier, range, was, now}))
        return;
    change(QStringLiteral("UPDATE Products SET colour=? WHERE product=? AND supplier=? AND range=? AND colour=?"),
           {now, product, supplier, range, was});
}

// An empty name on a remove would match the placeholders of the level above.
void ProductDb::removeProduct(const QString &product)
{
    if (anyEmpty({product}))
        return;
    change(QStringLiteral("DELETE FROM Products WHERE product=?"), {product});
}

void ProductDb::removeSupplier(const QString &product, const QString &supplier)
{
    if (anyEmpty({product, supplier}))
        return;
    change(QStringLiteral("DELETE FROM Products WHERE product=? AND supplier=?"), {product, supplier});
}

void ProductDb::removeRange(const QString &product, const QString &supplier, const QString &range)
{
    if (anyEmpty({product, supplier, range}))
        return;
    change(QStringLiteral("DELETE FROM Products WHERE product=? AND supplier=? AND range=?"), {product, supplier, range});
}

void ProductDb::removeColour(const QString &product, const QString &supplier, const QString &range, const QString &colour)
{
    if (anyEmpty({product, supplier, range, colour}))
        return;
    change(QStringLiteral("DELETE FROM Products WHERE product=? AND supplier=? AND range=? AND colour=?"),
           {product, supplier, range, colour});
}

void ProductDb::clear()
{
    // Other devices of the user take the upload, so an emptied database must
    // be sent too.
    const bool marked = markModified();
    close();
    QFile file(filePath());
    const bool removed = !file.exists() || file.remove();
    if (!removed)
        qCritical().noquote() << QStringLiteral("Failed to remove products.db3 ") + file.errorString();
    // The editor stays open and goes on working, so the empty table is made
    // at once; a file that could not be removed is emptied instead.
    if (createTables() && !removed) {
        const QString statement = QStringLiteral("DELETE FROM Products");
        QSqlQuery query(QSqlDatabase::database(kConnection));
        if (!query.exec(statement)) {
            logFailure(query, statement);
            unmarkFailed(marked);
            return;
        }
    }
}
