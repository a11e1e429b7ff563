#pragma once

#include "qmlproperty.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QObject>
#include <QString>

// One saved order file as the orders list shows it: the few fields of the
// order document that a row, its day heading and the list filter need. The
// values are read once from the file; a changed file is seen on the next
// rebuild of its list.
class SavedItem : public QObject
{
    Q_OBJECT
    VELA_CONSTANT_PROPERTY(QString, orderID)
    VELA_CONSTANT_PROPERTY(QString, appTime)
    VELA_CONSTANT_PROPERTY(bool, fitting)
    VELA_CONSTANT_PROPERTY(QString, custAddr)
    VELA_CONSTANT_PROPERTY(bool, confirmed)
    VELA_CONSTANT_PROPERTY(QString, xfrom)
    VELA_CONSTANT_PROPERTY(int, orderState)
    VELA_CONSTANT_PROPERTY(QDateTime, sortDate)
    VELA_CONSTANT_PROPERTY(QString, sortDate_s)
    VELA_CONSTANT_PROPERTY(QString, supplierRcpt)
    VELA_CONSTANT_PROPERTY(bool, pif)
    // The item itself, so that a QML delegate can hand it on.
    Q_PROPERTY(SavedItem *thisItem READ thisItem CONSTANT)

public:
    explicit SavedItem(QObject *parent = nullptr);

    // An entry for the order document `doc` read from `file`, in the folder
    // of `state`.
    SavedItem(const QJsonObject &doc, const QFileInfo &file, int state, QObject *parent = nullptr);

    SavedItem *thisItem() { return this; }

    // The day heading a list groups its rows under ("Tue 14 May 2024"),
    // English whatever the machine's language.
    static QString dayHeading(const QDateTime &when);

    // Fields the list filter matches against; not shown in a row.
    QString custPhone() const { return m_custPhone; } // spaces removed
    QString custEmail() const { return m_custEmail; }
    QString xto() const { return m_xto; }

private:
    QString m_custPhone;
    QString m_custEmail;
    QString m_xto;
};
