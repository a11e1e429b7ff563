#include "velaorder.h"

#include "appglobals.h"
#include "csvparser.h"
#include "ordersortfilterproxymodel.h"
#include "settings.h"
#include "utils.h"

#include <QQmlContext>
#include <QQmlEngine>

QStringList VelaOrder::stateDisplayNames;

VelaOrder::VelaOrder(QObject *parent) : QObject(parent)
{
    if (stateDisplayNames.isEmpty()) {
        stateDisplayNames = QStringList{QString(),
                                        QStringLiteral("Received"),
                                        QStringLiteral("In Progress"),
                                        QStringLiteral("Queued for sending"),
                                        QStringLiteral("Sent"),
                                        QStringLiteral("Queued for sending")};
    }
    // The partner quotables reach QML as a list of items.
    qRegisterMetaType<QList<VelaOrderItem *>>("QList<VelaOrderItem*>");
    // The pages reach the current item, its option view and its groups as
    // return values of the invokables; QML only takes pointer types it has
    // been told about, whatever registration of QML types has run.
    qRegisterMetaType<QSortFilterProxyModel *>();
    qRegisterMetaType<VelaOrderItem *>();
    qRegisterMetaType<OptionGroup *>();
    clear(true);
    m_productCBModel.set_name(QStringLiteral("product"));
    m_supplierCBModel.set_name(QStringLiteral("supplier"));
    m_rangeCBModel.set_name(QStringLiteral("range"));
    m_colourCBModel.set_name(QStringLiteral("colour"));
}

VelaOrder::~VelaOrder()
{
    // The item lists belong to another parent and would otherwise keep
    // pointers to the items that die with the order.
    if (m_roomItemsModel)
        m_roomItemsModel->clear();
    if (m_orderItemsModel)
        m_orderItemsModel->clear();
    delete m_rangeCsv;
    m_rangeCsv = nullptr;
}

bool VelaOrder::set_orderID(const QString &value)
{
    if (m_orderID == value)
        return false;
    m_orderID = value;
    Q_EMIT orderIDChanged(m_orderID);
    return true;
}

bool VelaOrder::set_currentItem(VelaOrderItem *item)
{
    if (m_currentItem == item)
        return false;
    m_currentItem = item;
    Q_EMIT currentItemChanged(item);
    return true;
}

void VelaOrder::clear(bool clearjson)
{
    m_reportCsvErrors = true;
    delete m_rangeCsv;
    m_rangeCsv = nullptr;

    if (m_orderItemsModel) {
        while (m_orderItemsModel->count() > 0) {
            VelaOrderItem *item = m_orderItemsModel->at(m_orderItemsModel->count() - 1);
            m_orderItemsModel->remove(item);
            if (m_roomItemsModel) {
                m_roomItemsModel->remove(item);
                if (m_roomItemsModel->count() == 0 && m_roomsModel) {
                    const int row = roomRow(item->room());
                    if (row >= 0)
                        m_roomsModel->remove(row);
                }
            }
            item->deleteLater();
        }
    }
    if (m_roomItemsModel)
        m_roomItemsModel->clear();
    if (m_roomsModel && m_roomsModel->count() > 0)
        m_roomsModel->clear();

    // Every field goes through its setter, so a screen that stays open over
    // "New Order" never shows or writes back the previous customer's values;
    // an order that is already clear emits nothing.
    set_currentRoom(QString());
    _currentOrderItem = nullptr;
    set_currentItem(nullptr);
    set_changed(false);

    set_balance(0);
    set_discount(0);
    set_deposit(0);
    update_partsPrice(0);

    set_fittingCost(Settings::newOrderFittingCost());
    set_perItemPrice(Settings::perItemPrice());

    set_hideDiscount(false);
    set_hideExtra(0);
    set_perItemDiscShow(m_perItemPrice);
    set_exVat(false);
    set_zeroVat(false);

    m_supplierRcpt.clear();
    set_custAddress(QString());
    set_custName(QString());
    set_busName(QString());
    set_custAdd(QString());
    set_custPcode(QString());
    set_custEmail(QString());
    set_custPhone(QString());
    set_signature(QString());

    set_apmins(30);
    set_appointment(QDateTime());
    set_apType(QString());
    set_confirmed(false);
    set_jobNotes(QString());
    set_quoteNotes(QString());
    set_orderNotes(QString());
    set_orderID(QString());
    // A typed reference belongs to the order it was typed for.
    set_manOrderID(QString());

    set_date(QDateTime());
    set_sentDate(QDateTime());
    set_sendEmailToCustomer(true);
    set_agreeChk(false);

    update_blindprice(QString());
    update_blindpriceex(QString());
    update_itemsMargin(0);
    update_optsMargin(0);
    // The trade costs go with the margins: a cleared order never shows the
    // previous order's costs beside its own zero margins.
    update_itemsTradeCosts(0);
    update_optsTradeCosts(0);

    set_properties(QVariantMap());
    set_paytype(QString());
    m_xferFrom.clear();
    m_xferTo.clear();
    m_kvid.clear();
    // The tracking record belongs to the previous order.
    m_eventInfo = QJsonObject();
    update_warning(QString());
    set_bdaccnt(QString());
    update_numWarns(0);
    set_orderState(Unknown);
    update_warningfail(false);
    m_staffID = 0;

    if (clearjson)
        update_json(QJsonObject());

    populateModels();
}

void VelaOrder::createModels(QQmlEngine *engine, QObject *parent)
{
    if (m_orderItemsModel) {
        qWarning() << "VelaOrder::createModels called twice";
        return;
    }
    m_orderItemsModel = new QQmlObjectListModel<VelaOrderItem>(parent, QByteArrayLiteral("room"), QByteArray());
    m_orderItemsProxyModel = new OrderSortFilterProxyModel(this);
    m_orderItemsProxyModel->setSourceModel(m_orderItemsModel);
    m_roomItemsModel = new QQmlObjectListModel<VelaOrderItem>(parent, QByteArray(), QByteArray());
    // Owned with the item lists: the application's owner outlives the QML
    // engine, which may read it during shutdown.
    m_roomsModel = new QQmlVariantListModel(parent);
    m_currentRoom.clear();
    // Numbering goes by each item's room and place in the order, so any
    // change of the list or of a room makes it stale; so does a change
    // gathered without its roles.
    const auto stale = [this] { m_roomNumbersStale = true; };
    connect(m_orderItemsModel.data(), &QAbstractItemModel::rowsInserted, this, stale);
    connect(m_orderItemsModel.data(), &QAbstractItemModel::rowsRemoved, this, stale);
    connect(m_orderItemsModel.data(), &QAbstractItemModel::rowsMoved, this, stale);
    connect(m_orderItemsModel.data(), &QAbstractItemModel::modelReset, this, stale);
    connect(m_orderItemsModel.data(), &QAbstractItemModel::layoutChanged, this, stale);
    const int roomRole = m_orderItemsModel->roleForName(QByteArrayLiteral("room"));
    connect(m_orderItemsModel.data(), &QAbstractItemModel::dataChanged, this,
            [this, roomRole](const QModelIndex &, const QModelIndex &, const QVector<int> &roles) {
                if (roles.isEmpty() || roles.contains(roomRole))
                    m_roomNumbersStale = true;
            });

    if (engine) {
        QQmlContext *ctx = engine->rootContext();
        ctx->setContextProperty(QStringLiteral("orderItemsModel"), m_orderItemsModel.data());
        ctx->setContextProperty(QStringLiteral("orderItemsProxyModel"), m_orderItemsProxyModel);
        ctx->setContextProperty(QStringLiteral("roomItemsModel"), m_roomItemsModel.data());
        ctx->setContextProperty(QStringLiteral("roomsModel"), m_roomsModel.data());
        ctx->setContextProperty(QStringLiteral("roomNamesCBModel"), &m_roomNamesCBModel);
        ctx->setContextProperty(QStringLiteral("controlsCBModel"), &m_controlsCBModel);
        ctx->setContextProperty(QStringLiteral("fixtypeCBModel"), &m_fixtypeCBModel);
        ctx->setContextProperty(QStringLiteral("measureTypeCBModel"), &m_measureTypeCBModel);
        ctx->setContextProperty(QStringLiteral("productCBModel"), &m_productCBModel);
        ctx->setContextProperty(QStringLiteral("supplierCBModel"), &m_supplierCBModel);
        ctx->setContextProperty(QStringLiteral("rangeCBModel"), &m_rangeCBModel);
        ctx->setContextProperty(QStringLiteral("colourCBModel"), &m_colourCBModel);
        ctx->setContextProperty(QStringLiteral("bandCBModel"), &m_bandCBModel);
    }

    populateModels();
}

bool VelaOrder::anyFailWarnings(const QStringList &warnings)
{
    return Utils::anyFailWarnings(warnings);
}

void VelaOrder::getEventInfo()
{
    if (!m_eventInfo.isEmpty() || !AppGlobals::cloudComms)
        return;
    m_eventInfo = fetchEventInfo();
}

QString VelaOrder::inches2mm(const QString &inches)
{
    return Utils::inchesToMm(inches);
}

QString VelaOrder::mm2Inches(int mm)
{
    return Utils::mmToInches(mm);
}

void VelaOrder::perItemPrices(bool b)
{
    set_perItemPrice(b);
}

VelaOrderItem *VelaOrder::getVelaOrderItem_const() const
{
    return _currentOrderItem.data();
}

VelaOrderItem *VelaOrder::getVelaOrderItem()
{
    return _currentOrderItem.data();
}

QSortFilterProxyModel *VelaOrder::getOptionsProxyModel()
{
    return _currentOrderItem ? _currentOrderItem->optionsProxy() : nullptr;
}

const QSortFilterProxyModel *VelaOrder::getOptionsProxyModel() const
{
    return _currentOrderItem ? _currentOrderItem->optionsProxy() : nullptr;
}

OptionGroup *VelaOrder::getOption(int index)
{
    if (!_currentOrderItem || !_currentOrderItem->m_optionsModel)
        return nullptr;
    QSortFilterProxyModel *proxy = _currentOrderItem->optionsProxy();
    if (index < 0 || index >= proxy->rowCount())
        return nullptr;
    const QModelIndex source = proxy->mapToSource(proxy->index(index, 0));
    if (!source.isValid())
        return nullptr;
    return _currentOrderItem->m_optionsModel->at(source.row());
}

void VelaOrder::clearAppointment()
{
    set_appointment(QDateTime());
}
