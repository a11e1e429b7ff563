#pragma once

#include <QString>
#include <QStringList>

class QSqlQuery;

// The manually added products of this device: product, supplier, range and
// colour names that no catalogue lists, kept in {data}/db/products.db3 (one
// table, Products) and offered at the bottom of the capture screen's lists.
//
// The names form a tree. A name without children yet is held by a
// placeholder row whose lower levels are '' (product, '', '', ''); adding a
// child replaces its parent's placeholder. Every change sets the setting
// dbmod, which the product-database upload watches.
//
// All objects share the one named connection "prodata". It is looked up on
// every operation and reopened when closed, so a file that the account sync
// replaced (after close()) is read at the next operation.
class ProductDb
{
public:
    // Opens (and when needed creates) the database; `enabled` is the
    // setting prodDB_b as it reads now, so a change takes effect on restart.
    ProductDb();

    bool enabled = false;

    // True when the connection is open and the table is present.
    bool createTables();

    // Readers; nothing while the feature is off. The placeholder value ''
    // is never listed, and a name already in `list` (in any case) is not
    // appended again.
    QStringList products();
    void suppliers(const QString &product, QStringList &list);
    void ranges(const QString &product, const QString &supplier, QStringList &list);
    void colours(const QString &product, const QString &supplier, const QString &range, QStringList &list);

    // Adds a name below its parents. False, with nothing changed, for an
    // empty name or a row that exists already.
    bool addProduct(const QString &product);
    bool addSupplier(const QString &product, const QString &supplier);
    bool addRange(const QString &product, const QString &supplier, const QString &range);
    bool addColour(const QString &product, const QString &supplier, const QString &range, const QString &colour);

    // Renames a name at its level; refused for empty names and when two
    // rows would become one.
    void updateProduct(const QString &was, const QString &now);
    void updateSupplier(const QString &product, const QString &was, const QString &now);
    void updateRange(const QString &product, const QString &supplier, const QString &was, const QString &now);
    void updateColour(const QString &product, const QString &supplier, const QString &range, const QString &was,
                      const QString &now);

    // Removes a name with everything below it.
    void removeProduct(const QString &product);
    void removeSupplier(const QString &product, const QString &supplier);
    void removeRange(const QString &product, const QString &supplier, const QString &range);
    void removeColour(const QString &product, const QString &supplier, const QString &range, const QString &colour);

    // Empties the database: a new file with the empty table, marked for
    // upload so that other devices of the user lose the names too.
    void clear();

    // Closes the shared connection (before the file is replaced).
    static void close();

    static QString connectionName();
    static QString filePath();

private:
    bool runChange(QSqlQuery &query, const QString &statement);
    void readList(const QString &statement, const QStringList &names, QStringList &list);
    bool insertBelow(const QString &insert, const QStringList &names, const QString &removePlaceholder,
                     const QStringList &parents);
    void change(const QString &statement, const QStringList &values);
    // Marks the file for upload ahead of a change; false when it already
    // was. `unmarkFailed` puts the mark back after a change that failed.
    static bool markModified();
    static void unmarkFailed(bool marked);
};
