#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

class SupplierItem;

// A supplier export: one posted order written in the format of the
// supplier's order system and uploaded to it. One object serves one export
// and is then destroyed.
class UploadTo3rdParty : public QObject
{
    Q_OBJECT
public:
    explicit UploadTo3rdParty(QObject *parent = nullptr);

    // Exports the order of that file to the supplier of `account` (not
    // owned): "" on success, else the text for the user.
    virtual QString uploadOrder(const QString &orderFile, SupplierItem *account) = 0;

    // The supplier whose format and server the export uses, for the steps
    // that run without an upload.
    void setAccount(SupplierItem *account) { m_account = account; }
    // The local export file of the last order written.
    QString exportFile() const { return m_exportFile; }

    // The order document of a file, in JSON or Qt's binary form.
    static bool JsonDocFromFile(const QString &path, QJsonObject &out);
    // A key of a document as text: the default when absent; a whole number
    // for intValue (a number rounds, and one that no integer holds gives
    // "0"), the text for stringValue (a value of another type gives "").
    static QString intValue(const QJsonObject &json, const QString &key, const QString &defaultValue);
    static QString stringValue(const QJsonObject &json, const QString &key, const QString &defaultValue);

protected:
    // Uploads the export file as `remoteName` to the supplier's server:
    // "" on success, else the text for the user.
    QString uploadData(const QString &remoteName);

    QString m_exportFile;
    QJsonObject m_orderJson;
    // Items per room of the order written.
    QMap<QString, int> m_roomItems;
    QString m_orderID;
    SupplierItem *m_account = nullptr;
};
