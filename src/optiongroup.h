#pragma once

#include "mapjsonobject.h"
#include "qmlproperty.h"

#include <QHash>
#include <QJsonObject> // order document
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One group of extras of an order item (a control side, a bracket type, a
// motor ...): the descriptions it offers, the one chosen, its supplier code,
// its price text and quantity. The property order is the role order of the
// item's option list model and must not change.
class OptionGroup : public QObject
{
    Q_OBJECT
    VELA_READONLY_PROPERTY(QString, optionGroup)
    VELA_PROPERTY(QString, description)
    VELA_PROPERTY(QString, price)
    VELA_PROPERTY(bool, manualPrice)
    VELA_PROPERTY(int, multiple)
    VELA_READONLY_PROPERTY(QStringList, descList)
    VELA_READONLY_PROPERTY(bool, isReqd)
    VELA_READONLY_PROPERTY(bool, isMulti)
    VELA_READONLY_PROPERTY(QString, defaultItem)
    // Changes when the catalogue reorders the groups; the item's option view
    // sorts on it, so it notifies although QML never writes it.
    VELA_READONLY_PROPERTY(int, seq)
    VELA_READONLY_PROPERTY(bool, isAdded)
    VELA_READONLY_PROPERTY(QString, notes)
    VELA_PROPERTY(QVariantMap, optsCalcMap)
    VELA_READONLY_PROPERTY(QString, catalogue)

public:
    explicit OptionGroup(QObject *parent = nullptr);
    ~OptionGroup() override;

    // The group name is read-only for QML; the catalogue loader renames.
    bool set_optionGroup(const QString &value) { return update_optionGroup(value); }

    // Supplier code of each description, keyed by code.
    QHash<QString, QString> m_codeToDescription;
    // The codes in the order the catalogue lists them: the hash keeps none,
    // and lists rebuilt from the codes should read as the catalogue does.
    QStringList m_codeOrder;
    // Records a code and its description in catalogue order.
    void addCode(const QString &code, const QString &description);
    // The descriptions of the code table in catalogue order; codes put in
    // the table without an order follow, sorted by code.
    QStringList codeDescriptions() const;
    // Supplier code of the chosen description.
    QString m_optionCode;
    // Margin of one unit of the chosen option (review rows).
    double m_unitMargin = 0.0;

    // order document: false when the group is not stored (no choice, or a
    // group the catalogue marks with a trailing "-").
    bool write(QJsonObject &optionDocument);
    void read(const QJsonObject &optionDocument);

    // The group's object of the order document as write() makes it, kept
    // until the group changes; null for a group that is not stored.
    const QJsonObject *savedObject();
    // Counts the group's changes through its setters, so that its item can
    // tell whether the group changed since it was last saved.
    quint64 changeCount() const { return m_changeCount; }

private:
    // A change of the group is a change of the item it belongs to (its
    // parent), which keeps its saved form and its totals.
    void velaPropertyChanged();

    quint64 m_changeCount = 0;
    QJsonObject m_savedObject;
    bool m_savedObjectStored = false;
    bool m_savedObjectCurrent = false;
    QString m_savedObjectCode; // set without a setter, so compared
    MapJsonObject m_calcObject;
};
