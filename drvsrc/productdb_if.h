#pragma once

#include "productdb.h"
#include "qmlproperty.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The product database for the editor screen (QML element ProductDb): one
// ProductDb of its own over the shared connection. The readers and the adds
// follow the feature switch as it was when the element was made; renames,
// removes and "Clear all" always act, so names stored while the feature was
// on can still be tidied away.
class ProductDb_if : public QObject
{
    Q_OBJECT
    // Only a property for the screen to bind; it gates nothing.
    VELA_PROPERTY(bool, enabled)
public:
    explicit ProductDb_if(QObject *parent = nullptr);
    ~ProductDb_if() override;

    Q_INVOKABLE QStringList products();
    Q_INVOKABLE QStringList suppliers(const QString &product);
    Q_INVOKABLE QStringList ranges(const QString &product, const QString &supplier);
    Q_INVOKABLE QStringList colours(const QString &product, const QString &supplier, const QString &range);

    // The new name is trimmed; typed names often end in a blank.
    Q_INVOKABLE void addProduct(const QString &product);
    Q_INVOKABLE void addSupplier(const QString &product, const QString &supplier);
    Q_INVOKABLE void addRange(const QString &product, const QString &supplier, const QString &range);
    Q_INVOKABLE void addColour(const QString &product, const QString &supplier, const QString &range,
                               const QString &colour);

    Q_INVOKABLE void updateProduct(const QString &was, const QString &now);
    Q_INVOKABLE void updateSupplier(const QString &product, const QString &was, const QString &now);
    Q_INVOKABLE void updateRange(const QString &product, const QString &supplier, const QString &was,
                                 const QString &now);
    Q_INVOKABLE void updateColour(const QString &product, const QString &supplier, const QString &range,
                                  const QString &was, const QString &now);

    Q_INVOKABLE void removeProduct(const QString &product);
    Q_INVOKABLE void removeSupplier(const QString &product, const QString &supplier);
    Q_INVOKABLE void removeRange(const QString &product, const QString &supplier, const QString &range);
    Q_INVOKABLE void removeColour(const QString &product, const QString &supplier, const QString &range,
                                  const QString &colour);

    Q_INVOKABLE void clear();

private:
    ProductDb m_db;
    const bool m_dbEnabled;
};
