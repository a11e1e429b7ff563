#pragma once

#include "qqmlobjectlistmodel.h"
#include "saveditem.h"
#include "velaorder.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ComboBoxModel;
class QQmlEngine;
class SavdOrderSortFilterProxyModel;

// The saved orders of the five state folders that the orders list shows:
// received (inbox), in progress, queued (to post or to transfer), sent and
// the backup copies. Each list is rebuilt from its folder(s) whenever the
// page asks, and is shown through its own sorting and searching proxy. Also
// builds the information popup of one order and purges old files by age.
// GUI thread only.
class SavedOrders : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int toPost READ toPost NOTIFY toPostChanged)

public:
    explicit SavedOrders(QObject *parent = nullptr);
    ~SavedOrders() override;

    int toPost() const { return m_toPost; }

    // Makes the five lists (owned by `parent`) and their proxies (owned by
    // this object) and publishes them, this object and the users combo on the
    // engine's root context; engine may be null in tests. Called once at
    // start-up, after the engine exists.
    void createModels(QQmlEngine *engine, QObject *parent);

    Q_INVOKABLE void getInProgress();
    Q_INVOKABLE void getToPost();
    Q_INVOKABLE void getPosted();
    Q_INVOKABLE void getReceived();
    Q_INVOKABLE void getBackup();
    // Deletes a saved order after copying it to "b/<ID>-b". With a state the
    // file is looked for in that state's folder only; without one (-1) in
    // the orders folder itself, then "post/", then "posted/".
    Q_INVOKABLE bool deleteOrder(QString orderID, int orderState = -1);
    Q_INVOKABLE void setUserList();
    // The HTML of the information popup of one saved order; "" when the
    // order cannot be read.
    Q_INVOKABLE QString infoText(QString orderID, int orderState);
    Q_INVOKABLE void sortLists(bool ascending);
    Q_INVOKABLE void search(QString filter);
    Q_INVOKABLE void postedFilter(int filterType);
    // Today's day heading, by the application's clock: the heading a list
    // draws in the today colour.
    Q_INVOKABLE QString todayHeading() const;
    // Whether a saved order of that state is still there. The page checks
    // the order a row menu was opened for before acting on it: the lists
    // may have been rebuilt, and the order moved or gone, since.
    Q_INVOKABLE bool hasOrder(QString orderID, int orderState) const;

    // Appends the orders of one folder to a list, newest file name first.
    void getSavedItems(QString folder, QQmlObjectListModel<SavedItem> *model, VelaOrder::OrderState state);

    // Removes order files past their keeping time: in progress and received
    // after keepdys_i days when keepdys_b asks for it (and the time is above
    // 10 days), sent orders and backups after d2r_i days (at least 30).
    static void purgeOldOrders();
    static void deleteOldFiles(const QString &folder, int days);
    // An appointment length as the popup shows it: "45 mins", "1.5 hrs",
    // "2 hrs", "1 hour 15 mins".
    static QString durationText(int minutes);

    // The lists and their proxies, null before createModels (a list also
    // goes when the parent given to createModels goes).
    QQmlObjectListModel<SavedItem> *receivedOrdersModel() const { return m_receivedModel; }
    QQmlObjectListModel<SavedItem> *inProgressOrdersModel() const { return m_inProgressModel; }
    QQmlObjectListModel<SavedItem> *toPostOrdersModel() const { return m_toPostModel; }
    QQmlObjectListModel<SavedItem> *postedOrdersModel() const { return m_postedModel; }
    QQmlObjectListModel<SavedItem> *backupOrdersModel() const { return m_backupModel; }
    SavdOrderSortFilterProxyModel *receivedOrdersProxyModel() const { return m_receivedProxy; }
    SavdOrderSortFilterProxyModel *inProgressOrdersProxyModel() const { return m_inProgressProxy; }
    SavdOrderSortFilterProxyModel *toPostOrdersProxyModel() const { return m_toPostProxy; }
    SavdOrderSortFilterProxyModel *postedOrdersProxyModel() const { return m_postedProxy; }
    SavdOrderSortFilterProxyModel *backupOrdersProxyModel() const { return m_backupProxy; }
    ComboBoxModel *usersCBModel() const { return m_users; }

Q_SIGNALS:
    void toPostChanged(int toPost);

private:
    void readList(QQmlObjectListModel<SavedItem> *model, SavdOrderSortFilterProxyModel *proxy,
                  std::initializer_list<VelaOrder::OrderState> states);
    void sortProxy(SavdOrderSortFilterProxyModel *proxy);
    void refreshListOf(int state);
    QList<SavdOrderSortFilterProxyModel *> proxies() const;

    int m_toPost = 0;
    SavdOrderSortFilterProxyModel *m_receivedProxy = nullptr;
    SavdOrderSortFilterProxyModel *m_inProgressProxy = nullptr;
    SavdOrderSortFilterProxyModel *m_toPostProxy = nullptr;
    SavdOrderSortFilterProxyModel *m_postedProxy = nullptr;
    SavdOrderSortFilterProxyModel *m_backupProxy = nullptr;
    QPointer<QQmlObjectListModel<SavedItem>> m_receivedModel;
    QPointer<QQmlObjectListModel<SavedItem>> m_inProgressModel;
    QPointer<QQmlObjectListModel<SavedItem>> m_toPostModel;
    QPointer<QQmlObjectListModel<SavedItem>> m_postedModel;
    QPointer<QQmlObjectListModel<SavedItem>> m_backupModel;
    ComboBoxModel *m_users = nullptr;
    bool m_descending = false;
};
