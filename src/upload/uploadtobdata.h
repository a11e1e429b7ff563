#pragma once

#include "ediconfig.h"
#include "uploadto3rdparty.h"

#include <QXmlStreamWriter>

// The export to a Blindata order system: the order as Blindata's order
// XML ({data}/tmp/EDI-<order ID>.xml), uploaded by FTP or HTTPS. The
// supplier makes from this document: every attribute, its order and its
// value decide what gets made.
class UploadToBdata : public UploadTo3rdParty
{
    Q_OBJECT
public:
    explicit UploadToBdata(QObject *parent = nullptr);

    QString uploadOrder(const QString &orderFile, SupplierItem *account) override;

    // Writes the export file of the order; false, with the reason in
    // lastError(), when the order cannot be read or the file not written.
    bool velaToBlindataXml(const QString &orderFile);
    QString lastError() const { return m_lastError; }

private:
    void writeSenderAttributes();
    QString writeHeaderAttributes();
    // The delivery address is the order's, the same on every item.
    void writeAddressAttributes();
    void writeItemDetails(const QJsonObject &item, int position, const QString &customerReference);
    void writeOptionList(const QJsonObject &option);

    // The VAT rate that strips VAT from a price: a rate stored with the
    // price when there is one, else the device's rate.
    static double vatRate(const QJsonObject &withCalc);

    // Every attribute goes through here: the value is written as the
    // supplier's parser can read it.
    void attribute(const QString &name, const QString &value);
    void writeIfNotEmpty(const QString &name, const QString &value);

    EdiConfig m_ediCfg;
    QXmlStreamWriter m_writer;
    // An option's count asked for more elements than an export may hold.
    bool m_tooLarge = false;
    QString m_lastError;
};
