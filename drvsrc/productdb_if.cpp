/*
 * Hands the editor's calls to its ProductDb, putting the feature switch in front of reads and adds
 * and trimming newly typed names on the way. No call reports a refused or failed change, so a
 * caller learns the outcome only by reading the lists again.
 */
#include "productdb_if.h"

// The switch is copied from m_db, which works only because m_db is declared, and so constructed,
// first.
ProductDb_if::ProductDb_if(QObject *parent)
    : QObject(parent)
    , m_dbEnabled(m_db.enabled)
{
}

ProductDb_if::~ProductDb_if() = default;

QStringList ProductDb_if::products()
{
    return m_dbEnabled ? m_db.products() : QStringList();
}

QStringList ProductDb_if::suppliers(const QString &product)
{
    // Starting empty, the list is merged only with itself: of "Acme" and "ACME" in the table, the
    // first one read is returned.
    QStringList list;
    if (m_dbEnabled)
        m_db.suppliers(product, list);
    return list;
}

QStringList ProductDb_if::ranges(const QString &product, const QString &supplier)
{
    QStringList list;
    if (m_dbEnabled)
        m_db.ranges(product, supplier, list);
    return list;
}

QStringList ProductDb_if::colours(const QString &product, const QString &supplier, const QString &range)
{
    QStringList list;
    if (m_dbEnabled)
        m_db.colours(product, supplier, range, list);
    return list;
}

void ProductDb_if::addProduct(const QString &product)
{
    // A name of blanks only is trimmed to '', which insertBelow refuses before anything is marked
    // or written.
    if (m_dbEnabled)
        m_db.addProduct(product.trimmed());
}

void ProductDb_if::addSupplier(const QString &product, const QString &supplier)
{
    // The product is passed as listed, since the placeholder delete compares it exactly.
    if (m_dbEnabled)
        m_db.addSupplier(product, supplier.trimmed());
}

void ProductDb_if::addRange(const QString &product, const QString &supplier, const QString &range)
{
    if (m_dbEnabled)
        m_db.addRange(product, supplier, range.trimmed());
}

void ProductDb_if::addColour(const QString &product, const QString &supplier, const QString &range,
                             const QString &colour)
{
    if (m_dbEnabled)
        m_db.addColour(product.trimmed(), supplier, range, colour.trimmed());
}

void ProductDb_if::updateProduct(const QString &was, const QString &now)
{
    // The old name stays untrimmed because it must equal the stored text: " Blind" renamed to
    // "Blind " matches the row " Blind" and stores "Blind".
    m_db.updateProduct(was, now.trimmed());
}

void ProductDb_if::updateSupplier(const QString &product, const QString &was, const QString &now)
{
    m_db.updateSupplier(product, was, now.trimmed());
}

void ProductDb_if::updateRange(const QString &product, const QString &supplier, const QString &was, const QString &now)
{
    m_db.updateRange(product, supplier, was, now.trimmed());
}

void ProductDb_if::updateColour(const QString &product, const QString &supplier, const QString &range,
                                const QString &was, const QString &now)
{
    m_db.updateColour(product, supplier, range, was, now.trimmed());
}

void ProductDb_if::removeProduct(const QString &product)
{
    m_db.removeProduct(product);
}

void ProductDb_if::removeSupplier(const QString &product, const QString &supplier)
{
    m_db.removeSupplier(product, supplier);
}

void ProductDb_if::removeRange(const QString &product, const QString &supplier, const QString &range)
{
    m_db.removeRange(product, supplier, range);
}

void ProductDb_if::removeColour(const QString &product, const QString &supplier, const QString &range,
                                const QString &colour)
{
    m_db.removeColour(product, supplier, range, colour);
}

void ProductDb_if::clear()
{
    // Acts with the switch off too, since createTables() does not look at it.
    m_db.clear();
}
