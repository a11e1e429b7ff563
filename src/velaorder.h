#pragma once

#include "comboboxmodel.h"
#include "qmlproperty.h"
#include "qqmlobjectlistmodel.h"
#include "qqmlvariantlistmodel.h"
#include "optiongroup.h"
#include "velaorderitem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariantMap>

class OrderSortFilterProxyModel;
class QQmlEngine;
class csvParser;
class LinkOptions;
class PriceLookup;

// The controller of the one order open in the application: its customer and
// header fields, money fields, dates and flags, the raw order document, its
// items grouped into rooms, and every list and combo model the capture
// screens bind to. One instance lives for the whole run (published to QML as
// `_myOrder`). The class is large, so its code is split by concern over
// velaorder*.cpp files.
class VelaOrder : public QObject
{
    Q_OBJECT

    VELA_PROPERTY(QString, custAddress)
    VELA_PROPERTY(QString, custName)
    VELA_PROPERTY(QString, busName)
    VELA_PROPERTY(QString, custAdd)
    VELA_PROPERTY(QString, custPcode)
    VELA_PROPERTY(QString, custPhone)
    VELA_PROPERTY(QString, custEmail)
    VELA_PROPERTY(QString, jobNotes)
    VELA_PROPERTY(QString, orderNotes)
    VELA_PROPERTY(QString, quoteNotes)

    // Read-only for QML; the order's own code changes it through set_orderID.
    Q_PROPERTY(QString orderID READ orderID NOTIFY orderIDChanged)
public:
    QString orderID() const { return m_orderID; }
    bool set_orderID(const QString &value);
Q_SIGNALS:
    void orderIDChanged(const QString &orderID);

private:
    QString m_orderID;

    VELA_PROPERTY(QString, manOrderID)
    VELA_PROPERTY(QString, currentRoom)
    VELA_READONLY_PROPERTY(QString, warning)
    VELA_READONLY_PROPERTY(bool, warningfail)
    VELA_READONLY_PROPERTY(int, numWarns)
    VELA_READONLY_PROPERTY(QString, blindprice)
    VELA_READONLY_PROPERTY(QString, blindpriceex)
    VELA_READONLY_PROPERTY(double, itemsTradeCosts)
    VELA_READONLY_PROPERTY(double, optsTradeCosts)
    VELA_READONLY_PROPERTY(double, optsMargin)
    VELA_READONLY_PROPERTY(double, itemsMargin)
    VELA_READONLY_PROPERTY(double, partsPrice)
    VELA_PROPERTY(double, fittingCost)
    VELA_PROPERTY(double, deposit)
    VELA_PROPERTY(QString, paytype)
    VELA_PROPERTY(double, discount)
    VELA_PROPERTY(double, balance)
    VELA_PROPERTY(QString, signature)
    VELA_PROPERTY(QDateTime, date)
    VELA_PROPERTY(QDateTime, sentDate)
    VELA_PROPERTY(QDateTime, appointment)
    VELA_PROPERTY(int, apmins)
    VELA_PROPERTY(QString, apType)
    VELA_PROPERTY(bool, confirmed)
    VELA_PROPERTY(int, orderState)
    VELA_PROPERTY(bool, changed)
    VELA_PROPERTY(bool, perItemPrice)
    VELA_PROPERTY(bool, perItemDiscShow)
    VELA_PROPERTY(bool, hideDiscount)
    VELA_PROPERTY(int, hideExtra)
    VELA_PROPERTY(bool, exVat)
    VELA_PROPERTY(bool, zeroVat)
    VELA_PROPERTY(bool, sendEmailToCustomer)
    VELA_PROPERTY(bool, sendEmailToBusiness)
    VELA_PROPERTY(bool, agreeChk)
    VELA_PROPERTY(QVariantMap, properties)
    // The raw order document changes with every load and save, so QML
    // bindings on it get a change signal (update_json).
    VELA_READONLY_PROPERTY(QJsonObject, json)
    // Written by the customer page when an account is chosen.
    VELA_PROPERTY(QString, bdaccnt)

    // The item being edited; set through set_currentItem by the order's code.
    Q_PROPERTY(VelaOrderItem *currentItem READ currentItem NOTIFY currentItemChanged)
public:
    VelaOrderItem *currentItem() const { return m_currentItem; }
    bool set_currentItem(VelaOrderItem *item);
Q_SIGNALS:
    void currentItemChanged(VelaOrderItem *currentItem);

private:
    QPointer<VelaOrderItem> m_currentItem;

public:
    enum OrderState {
        Unknown = 0,
        Received = 1,
        InProgress = 2,
        ForPosting = 3,
        Posted = 4,
        ForTransfer = 5,
        Import = 6,
        Backup = 7,
        ToSupplier = 8
    };
    Q_ENUM(OrderState)

    explicit VelaOrder(QObject *parent = nullptr);
    ~VelaOrder() override;

    // Display names of the states 0 to 5, filled by the first constructor.
    static QStringList stateDisplayNames;

    // Makes the item list models and publishes them with the nine combo
    // models on the engine's root context (engine may be null in tests).
    // Called once at start-up, after the engine exists.
    void createModels(QQmlEngine *engine, QObject *parent);

    // A warning that begins with "fail" (any case) is a fail warning; none
    // counts while the setting ignoreFailWarnings is true.
    static bool anyFailWarnings(const QStringList &warnings);

    // pricing (velaorder_pricing.cpp, velaorder_extras.cpp, velaorder_warnings.cpp, velaorder_totals.cpp)
    double roundPrice(double value, QVariantMap *calc);
    Q_INVOKABLE QString slatsOnlyText();
    void calcOptionsTotal();
    Q_INVOKABLE bool anyFailWarnings();
    Q_INVOKABLE bool hasWarnings();
    Q_INVOKABLE void recalcPrices();
    Q_INVOKABLE void optionPriceEdited();
    Q_INVOKABLE QStringList reviewData(int index);
    Q_INVOKABLE double sumPartsPrice();
    Q_INVOKABLE double calcBalance();
    void setCalcDiscount(QVariantMap *calc, double charged);
    Q_INVOKABLE void manualBlindPrice(QString manPrice, bool fromCalc = false);
    Q_INVOKABLE void fixPrices();
    // Appends a warning to the current item.
    void addItemWarning(const QString &text);
    // end pricing

    // Renumbers indexInRoom of every item: 1-based per room, in item order.
    void setItemRoomIndexes();

    // Combo models of the capture screens, in their published order.
    ComboBoxModel *roomNamesCBModel() { return &m_roomNamesCBModel; }
    ComboBoxModel *controlsCBModel() { return &m_controlsCBModel; }
    ComboBoxModel *fixtypeCBModel() { return &m_fixtypeCBModel; }
    ComboBoxModel *measureTypeCBModel() { return &m_measureTypeCBModel; }
    ComboBoxModel *productCBModel() { return &m_productCBModel; }
    ComboBoxModel *supplierCBModel() { return &m_supplierCBModel; }
    ComboBoxModel *rangeCBModel() { return &m_rangeCBModel; }
    ComboBoxModel *colourCBModel() { return &m_colourCBModel; }
    ComboBoxModel *bandCBModel() { return &m_bandCBModel; }

    // ---- invokables -----------------------------------------------------
    Q_INVOKABLE void populateModels();
    Q_INVOKABLE void getEventInfo();

    Q_INVOKABLE int addBlind(const QString &room);
    Q_INVOKABLE void setRoomItemsModel(const QString &room);
    Q_INVOKABLE void changeRoomName(const QString &origName, const QString &newName);
    Q_INVOKABLE void removeBlind(const QString &room, int blindIndex);
    Q_INVOKABLE void copyToRoom(const QString &room, int blindIndex);
    Q_INVOKABLE void copyToAll(const QString &room, int roomIndex);

    Q_INVOKABLE void productSelected(int index);
    // catalogue and selection chain
    Q_INVOKABLE bool setCatalogue(const QString &catalogue);
    Q_INVOKABLE void setBlind(const QString &room, int blindIndex);
    Q_INVOKABLE void supplierSelected(int index);
    Q_INVOKABLE void rangeSelected(int index);
    Q_INVOKABLE void colourSelected(int index);
    Q_INVOKABLE void optionSelected(const QString &optionGroup, const QString &optionName, int optIndex);
    Q_INVOKABLE void addOption(const QString &optionGroup, const QString &optionDesc, bool isMulti);
    // Applies the linked-option rules of the current item's catalogue when
    // it carries a rule file (the options page, after its list changed).
    Q_INVOKABLE void checkLinkOptions();
    Q_INVOKABLE QString getOptionsDesc(int index);
    Q_INVOKABLE QString supplierNotes();
    Q_INVOKABLE QString evalStr(const QString &expr);
    Q_INVOKABLE void addProductDbItem(const QString &itemName, const QString &itemType);
    // The list of "rooms", "controls", "fixtype", "measuretype" or "product".
    QStringList populateCBModel(const QString &name);
    // Adds "" and, by mode (0 never, 1 always, else as the settings allow),
    // "add..." to a combo list.
    void initComboList(QStringList &list, int mode);
    void loadSuppliers(const QString &product);
    void loadRanges(const QString &supplier);
    void loadColours(const QString &range);
    void loadPriceBands(const QString &product);
    void loadOptions();
    static void sortOptionGroups(QList<OptionGroup *> &list);
    // end of catalogue and selection chain
    Q_INVOKABLE void processOrderItem(bool force = false);
    Q_INVOKABLE bool saveOrder(int completedState = 0);

    Q_INVOKABLE void clear(bool clearjson = false);

    Q_INVOKABLE QString inches2mm(const QString &inches);
    Q_INVOKABLE QString mm2Inches(int mm);
    Q_INVOKABLE void perItemPrices(bool b);
    Q_INVOKABLE VelaOrderItem *getVelaOrderItem_const() const;
    Q_INVOKABLE VelaOrderItem *getVelaOrderItem();
    Q_INVOKABLE QSortFilterProxyModel *getOptionsProxyModel();
    const QSortFilterProxyModel *getOptionsProxyModel() const;
    Q_INVOKABLE OptionGroup *getOption(int index);
    Q_INVOKABLE int indexInRoom();
    Q_INVOKABLE void clearAppointment();

    Q_INVOKABLE void sortOrdersBy(const QByteArray &roleName);
    Q_INVOKABLE void filterOrdersBy(const QByteArray &roleName, const QString &filter);

    // ---- print files and order views (velaorder_documents.cpp, velaorder_views.cpp)
    // 0 the customer document, any other value the worksheet of all items.
    Q_INVOKABLE QString documentHTML(int docType);
    // Writes html as the one print file of the print folder, named for the
    // order and the type (0 "Order", else "Worksheet"); its file URL, or ""
    // when it could not be written.
    Q_INVOKABLE QString printHtml(const QString &orderID, int type, const QString &html);
    // Saves the open order, loads a saved one, writes its document (0 the
    // customer document as "Quote" or "Order", else "Worksheet") as the
    // print file, opens that with the desktop's handler and closes the order.
    Q_INVOKABLE void printOrder(const QString &orderID, VelaOrder::OrderState ostate, int type);
    // Where the signature page leaves the image it grabbed: the scratch
    // folder, never the account's configuration.
    Q_INVOKABLE QString signatureImageFile() const;
    // The signature from an image file, as a PNG data URL.
    Q_INVOKABLE void imageToSignature(const QString &imagePath);
    // The newest diagnostic log: its path, or with content its text as HTML.
    Q_INVOKABLE QString recentLogFile(bool content = false);
    // The file URL of the newest diagnostic log; "" when there is none.
    Q_INVOKABLE QString recentLogFileUrl();
    // Fills the customer fields from a pasted contact block.
    Q_INVOKABLE void processAddress(const QString &text);
    // The supplier-system account names, where the supplier export is set up.
    Q_INVOKABLE QStringList bdAccounts();
    static QString bdAccountCode(const QString &name);
    static QString bdAccountName(const QString &code);
    // The pairs (match text, display name) of the partner suppliers' list.
    static QList<QPair<QString, QString>> quotablePartners();
    // The items of the open order that partner suppliers quote for.
    Q_INVOKABLE QList<VelaOrderItem *> partnerQuotables();
    // Their partners' names for the complete page, as "A, B and C".
    Q_INVOKABLE QString partnerQuotablesPretty();

    // ---- order files and IDs (velaorder_files.cpp, velaorder_ids.cpp) ---
    Q_INVOKABLE void copyOrder();
    Q_INVOKABLE bool xferOrderTo(const QString &user);
    Q_INVOKABLE void newOrder();
    // Loads a saved order; for Import, orderID is "<ID>;<path>" of a file
    // from outside (the import dialog's form).
    Q_INVOKABLE bool loadOrder(QString orderID, VelaOrder::OrderState ostate, bool moveToInProgress);
    // Loads the file at `path` from outside the orders folder as order
    // orderID in progress, changed and not yet saved; the file itself is
    // never written.
    bool loadOrder(const QString &orderID, const QString &path);
    Q_INVOKABLE bool deleteOrder(QString orderID, VelaOrder::OrderState ostate);
    Q_INVOKABLE void saveQuotable(bool visible, int checked);
    Q_INVOKABLE bool saveJson(QString key, QVariant value, bool save_b = false, int state = 0);
    bool loadOrderFromFile(const QString &path);
    bool saveJsonInFile(const QString &path, bool write);
    static bool moveOrder(const QString &orderID, VelaOrder::OrderState from, VelaOrder::OrderState to);
    // Removes an order file after making its backup copy b/<ID>-b; without
    // the backup the file stays.
    static bool deleteOrderFile(const QString &path);
    bool posted(const QString &orderID);
    QString newOrderID();
    QString nextOrderNum();
    // A name the own numbering can make with the current prefix and suffix:
    // the prefix, decimal digits only, then the suffix.
    static bool isOwnNumber(const QString &id);
    // An order ID of an older version, which gets a new ID when the order
    // is opened.
    static bool isOldOrderID(const QString &id);

    // ---- order document (velaorder_json.cpp) ----------------------------
    void read(const QJsonObject &document);
    void write(QJsonObject &document);
    // The compact text of a document just written by write(), made from the
    // items' kept forms instead of serialising every item again.
    QByteArray documentBytes(const QJsonObject &document) const;

    // ---- order import and payments (velaorder_import.cpp, velaorder_payments.cpp)
    Q_INVOKABLE void incomingOrderFile(QString path);
    // "Replace the existing order": the saved order goes only after the
    // incoming one has loaded, and the import is saved at once.
    Q_INVOKABLE bool replaceWithImport(const QString &orderID, const QString &path, int ostate);
    static QString importLocalPath(const QString &pathOrUrl);
    Q_INVOKABLE void updatePayment(int index, QVariantMap value = QVariantMap());
    Q_INVOKABLE double totalPayments();
    Q_INVOKABLE QStringList paymentTypes();

public Q_SLOTS:
    void receivedMessage(int instanceId, const QByteArray &message);
    void showWindow();

Q_SIGNALS:
    void closeOrder();
    void openOrder(const QString &orderID);
    void openOrderExist(const QString &orderID, const QString &path, int ostate, const QString &msg);
    void changedOptions(const QString &text);

public:
    // The four item models; null until createModels. The item lists belong
    // to the parent given to createModels and may outlive the order or die
    // before it, hence the guards.
    QQmlObjectListModel<VelaOrderItem> *orderItemsModel() const { return m_orderItemsModel; }
    QQmlObjectListModel<VelaOrderItem> *roomItemsModel() const { return m_roomItemsModel; }
    QQmlVariantListModel *roomsModel() const { return m_roomsModel; }
    OrderSortFilterProxyModel *orderItemsProxyModel() const { return m_orderItemsProxyModel; }

    // The item that editing and pricing work on; the copy and recalculation
    // operations move it over other items and set it back silently, so it
    // is not always currentItem. Guarded: an item deleted elsewhere reads null.
    VelaOrderItem *currentOrderItem() const { return _currentOrderItem; }
    // Makes an item the one that editing and pricing work on, silently.
    void setCurrentOrderItem(VelaOrderItem *item) { _currentOrderItem = item; }

    // Order fields that no screen shows, as the document holds them: the
    // tracking card's ID and staff number, the transfer's target and sender
    // user IDs, and the supplier system that received the order.
    QString kvid() const { return m_kvid; }
    int staffID() const { return m_staffID; }
    QString xferTo() const { return m_xferTo; }
    QString xferFrom() const { return m_xferFrom; }
    // Sets both transfer users at once (a posting that went out has no
    // target left and names its sender).
    void setXfer(const QString &to, const QString &from);
    QString supplierRcpt() const { return m_supplierRcpt; }
    void setSupplierRcpt(const QString &supplier) { m_supplierRcpt = supplier; }
    // The tracking service's event record of the order, once getEventInfo
    // fetched it; empty before.
    QJsonObject eventInfo() const { return m_eventInfo; }
    // Paid in full (its properties' "pif"): a confirmed order's documents
    // are then a receipt.
    bool paidInFull() const;

private:
    // ---- pricing (velaorder_pricing.cpp, velaorder_extras.cpp, velaorder_warnings.cpp)
    // The price look-up for the current item of this order: its band, the
    // order's VAT and the width label of the warnings.
    PriceLookup priceLookup();
    // Grid price of a size through the settings beside the grid; 0 (with a
    // warning on the current item beyond the grid) when there is none.
    double _priceFromCsv(const QString &file, int width, int drop, QVariantMap &calc, bool useMinimum,
                         const QString *group);
    // An empty file recomputes from the settings already in calc.
    double _applyPriceSettings(double tradePrice, const QString &file, QVariantMap *calc, const QString *group);
    double _calcExtras(QString group, QString description);
    double _calcExtrasPair(QString pricing, const QString &cost, const QString *group);
    void _processRangeProperties();
    void _calcBlindPrice(QString savedBand);
    // The price of one option from its extras row, both pairs; g (may be
    // null) is the current item's group of that name.
    double _extrasPrice(const QString &group, const QString &description, OptionGroup *g);
    // Tracking service look-up behind getEventInfo.
    QJsonObject fetchEventInfo();
    // Refills roomItemsModel with the items of `room`, in item order.
    void fillRoomItems(const QString &room);
    int roomRow(const QString &room) const;
    // order files and IDs: one load for loadOrder and loadOrderFromFile;
    // `rewrite` false keeps the file read untouched (an outside file).
    bool loadFile(const QString &path, bool rewrite, const QString &renameTo);
    void reloadItemSuppliers();
    // order document: the products of the local catalogue.
    QStringList localProductList();

    // ---- catalogue and selection chain (velaorder_catalogue.cpp, velaorder_selection.cpp)
    // A path below `folder`, each element a single name found whatever its
    // case; empty when an element is not a safe single name.
    static QString _catalogueFilePath(const QString &folder, const QStringList &elements);
    // The product's prod.ini in the current catalogue, else in the partner tree.
    static QString _prodIniPath(const QString &product);
    QStringList _controlsList(const QString &product) const;
    void _loadMeasuresAndControls(const QString &product, const QString &keepMeasure, const QString &keepControls);
    void _refreshCatalogue(const QString &catalogue);
    // The linked-option rules, on the current item (made on first need).
    void _applyLinkOptions();
    // The manually added names of the start-up product database, appended
    // to a combo list where the list has no such name yet (in any case).
    bool _productDbExists() const;
    QStringList _productDbProducts() const;
    void _productDbSuppliers(const QString &product, QStringList &list) const;
    void _productDbRanges(const QString &product, const QString &supplier, QStringList &list) const;
    void _productDbColours(const QString &product, const QString &supplier, const QString &range,
                           QStringList &list) const;

    QJsonObject m_eventInfo; // tracking service's event record, fetched on demand
    QString m_xferTo;
    QString m_xferFrom;
    QString m_kvid;
    int m_staffID = 0;
    QString m_supplierRcpt;

    OrderSortFilterProxyModel *m_orderItemsProxyModel = nullptr;
    QPointer<QQmlObjectListModel<VelaOrderItem>> m_orderItemsModel;
    QPointer<QQmlObjectListModel<VelaOrderItem>> m_roomItemsModel;
    QPointer<QQmlVariantListModel> m_roomsModel;

    ComboBoxModel m_roomNamesCBModel;
    ComboBoxModel m_controlsCBModel;
    ComboBoxModel m_fixtypeCBModel;
    ComboBoxModel m_measureTypeCBModel;
    ComboBoxModel m_productCBModel;
    ComboBoxModel m_supplierCBModel;
    ComboBoxModel m_rangeCBModel;
    ComboBoxModel m_colourCBModel;
    ComboBoxModel m_bandCBModel;

    QPointer<VelaOrderItem> _currentOrderItem;

    bool m_reportCsvErrors = true;
    csvParser *m_rangeCsv = nullptr;
    LinkOptions *m_linkOptions = nullptr;
    // While a whole order is re-priced, the totals and the file are brought
    // up to date once at the end instead of after every item.
    bool m_batchPricing = false;
    // Numbers `items` 1-based per room, in their order.
    static void numberInRooms(const QList<VelaOrderItem *> &items);
    // Whether an item came, went or changed its room since the rooms were
    // last numbered: an item's processing renumbers only then, not every
    // item of a large order at every selection.
    bool m_roomNumbersStale = true;
};
