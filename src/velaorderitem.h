#pragma once

#include "mapjsonobject.h"
#include "optiongroup.h"
#include "qmlproperty.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QSortFilterProxyModel;
template <typename T>
class QQmlObjectListModel;

// One measured item of an order: one blind or other product line in one
// room, with its sizes in millimetres, its catalogue selection, its option
// groups, prices, warnings and notes. The property order is the role order of
// the item list models (QML delegates and the sort settings stored in order
// files name these roles) and must not change.
class VelaOrderItem : public QObject
{
    Q_OBJECT
    VELA_PROPERTY(QString, room)
    // Renumbered by the order whenever an item is processed, so rows showing
    // "2 of Kitchen" must hear about it.
    VELA_READONLY_PROPERTY(int, indexInRoom)
    VELA_PROPERTY(int, bl_width)
    VELA_PROPERTY(int, bl_drop)
    VELA_PROPERTY(int, bl_fixheight)
    VELA_PROPERTY(bool, bl_inches)
    VELA_PROPERTY(bool, bl_inchesJob)
    VELA_PROPERTY(QString, bl_controls)
    VELA_PROPERTY(QString, bl_fixType)
    VELA_PROPERTY(QString, bl_measureType)
    VELA_PROPERTY(QString, bl_notes)
    VELA_PROPERTY(bool, bl_notesInc)
    VELA_PROPERTY(QString, bl_notesCust)
    VELA_PROPERTY(int, bl_multiple)
    VELA_PROPERTY(QString, bl_catalogue)
    VELA_PROPERTY(QString, bl_product)
    VELA_PROPERTY(QString, bl_supplier)
    VELA_PROPERTY(QString, bl_range)
    VELA_PROPERTY(QString, bl_color)
    VELA_PROPERTY(QString, bl_bandOverride)
    VELA_PROPERTY(QString, bl_band)
    VELA_PROPERTY(QString, bl_poInfo)
    VELA_PROPERTY(bool, bl_exclude)
    // Written by the extras pricing only; the review rows show it.
    VELA_READONLY_PROPERTY(double, extras_price)
    VELA_PROPERTY(double, item_price)
    // Written by the range checks only; the capture rows show them.
    VELA_READONLY_PROPERTY(QStringList, m_warnings)
    VELA_PROPERTY(bool, manualPrice)
    VELA_PROPERTY(QVariantMap, calcMap)
    VELA_PROPERTY(QVariantMap, dataMap)
    VELA_PROPERTY(bool, copyTo)
    VELA_PROPERTY(QString, origwidth)
    VELA_PROPERTY(QString, origdrop)
    VELA_PROPERTY(QString, origfixheight)

public:
    // The parent is the order object.
    explicit VelaOrderItem(QObject *parent = nullptr);
    ~VelaOrderItem() override;

    // Starts this item from another one (a new item beside the current one,
    // copy to room, copy to all): takes the catalogue selection, band, inch
    // flags, data map and option groups, never the room, sizes, notes or
    // prices. Items are QObjects and cannot be assigned, hence a named copy.
    VelaOrderItem &copyFrom(const VelaOrderItem &source);

    // Empties the selection from `level` down (3 product, 2 supplier,
    // 1 range, 0 colour) and the band and prices that depend on it. Silent:
    // the caller sets the new choice and re-prices.
    void clearFrom(int level);

    // Customer discount of the item and of its options (per quantity).
    double totalCustDiscount() const;

    // The band the item is priced in: a band chosen by hand over the one
    // the range gives.
    QString priceBand() const { return m_bl_bandOverride.isEmpty() ? m_bl_band : m_bl_bandOverride; }

    // Orders written by older versions kept the options in four parallel
    // arrays ("extras", "extrasGps", "extrasPrices", "extrasPricesMan").
    void extrasToOptionGroups(const QJsonObject &document);

    // Appends a group to the options model; the item becomes its parent.
    void appendOptionGroup(OptionGroup *group);
    // Removes every option group and frees it.
    void clearOptionGroups();
    // The option groups in model order.
    QList<OptionGroup *> optionGroups() const;

    // order document: the item writes into its own object so keys it does
    // not model survive; read is called on a new item.
    void write(QJsonObject &itemDocument);
    void read(const QJsonObject &itemDocument);

    // The item's object of the order document and its serialised form are
    // kept from one save to the next, so that a save rebuilds only the items
    // that changed: refreshSavedForm writes `json` (with "partnerOrder") and
    // serialises it again when the item, one of its option groups or what
    // the catalogue says of its product changed since the last time, and
    // savedForm() is the compact JSON text of `json` as the order file holds
    // it inside its "items" array.
    void refreshSavedForm(bool partnerOrder);
    const QByteArray &savedForm() const { return m_savedForm; }
    // Something the saved form or the unit figures are made from changed.
    // The property setters call it (through velaPropertyChanged), and so do
    // the item's own list of option groups and the groups' setters.
    void markChanged()
    {
        m_changedSinceSaved = true;
        m_figuresStale = true;
    }
    // Whether m_itemMargin and the other unit figures below are older than
    // the item's prices; the order's totals refresh only such items.
    bool figuresStale() const { return m_figuresStale; }
    void setFiguresCurrent() { m_figuresStale = false; }

    Q_INVOKABLE QString itemInfo(int optionIndex) const;
    Q_INVOKABLE bool isVelaProduct() const;
    Q_INVOKABLE OptionGroup *getOptionGroup(const QString &groupName) const;
    Q_INVOKABLE QStringList getDescList(const QString &optionGroup) const;

    QString btypeCode;
    QString fabricCode;
    double m_itemMargin = 0.0;
    double m_optsMargin = 0.0;
    double m_itemTradeCost = 0.0;
    double m_optsTradeCost = 0.0;
    // Milliseconds since the epoch at creation; 0 until first written.
    qint64 itemID = 0;
    // The item's own document, so keys this version does not model survive a
    // read and write.
    QJsonObject json;
    bool turn = false;
    // Worksheet type during one posting; never stored in the order file.
    QString wsType;

    // Option groups in insertion order.
    QQmlObjectListModel<OptionGroup> *m_optionsModel = nullptr;
    // The view of the option groups the screens use, sorted by "seq". Made on
    // first use: a loaded order builds hundreds of items that no screen shows,
    // and hooking a proxy to its model costs more than the rest of the item.
    QSortFilterProxyModel *optionsProxy();

private:
    QSortFilterProxyModel *m_optionsProxy = nullptr;
    QString sizeText(int mm) const;
    void velaPropertyChanged() { markChanged(); }

    // What the saved form was made from that changes without a setter: the
    // plain fields above, the object itself and the option codes, compared
    // at the next save; and whether the product was a partner product.
    struct SavedFrom
    {
        QString btypeCode;
        QString fabricCode;
        qint64 itemID = 0;
        bool turn = false;
        bool partnerOrder = false;
        bool partnerProduct = false;
        QJsonObject json;
        QStringList optionCodes;
        // The properties of the item and its groups (see keepInputs).
        QVariantList inputs;
        QVector<QHash<QString, QString>> codeTables;
        QVector<quint64> groupChanges;
    };
    // `marked`: whether the item may have been marked changed since.
    bool savedFormIsCurrent(bool partnerOrder, bool partnerProduct, bool marked) const;
    QStringList optionCodes() const;
    bool sameOptionCodes(const QStringList &codes) const;
    void keepInputs();
    bool sameInputs() const;

    MapJsonObject m_calcObject;
    MapJsonObject m_dataObject;

    QByteArray m_savedForm;
    SavedFrom m_savedFrom;
    bool m_changedSinceSaved = true;
    bool m_figuresStale = true;
};
