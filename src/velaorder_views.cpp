// Small services of the order object for the pages: the signature from an
// image file, the newest diagnostic log, a pasted contact block split into
// the customer fields, the supplier system's accounts and the partner
// suppliers that can quote for the order's products.

#include "velaorder.h"

#include "csvparser.h"
#include "documents.h"
#include "inifile.h"
#include "utils.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <memory>

namespace {

QString scratchFolder()
{
    return Utils::dataFolder + QStringLiteral("/tmp");
}

// The supplier-system accounts of the business ("bdaccounts.csv": code,
// name), offered only where the supplier export is set up ("edi.cfg").
std::unique_ptr<csvParser> accountsFile()
{
    const QString folder = Utils::cfgFolder + QLatin1Char('/');
    if (!QFileInfo::exists(folder + QStringLiteral("edi.cfg")) || !QFileInfo::exists(folder + QStringLiteral("bdaccounts.csv")))
        return nullptr;
    auto csv = std::make_unique<csvParser>(folder + QStringLiteral("bdaccounts.csv"), true);
    if (csv->header.size() < 2)
        return nullptr;
    return csv;
}

QString accountLookup(const QString &value, int fromColumn, int toColumn)
{
    if (value.isEmpty())
        return QString();
    const std::unique_ptr<csvParser> csv = accountsFile();
    if (!csv)
        return QString();
    for (const QStringList &row : qAsConst(csv->rows)) {
        if (row.value(fromColumn) == value && !row.value(toColumn).isEmpty())
            return row.value(toColumn);
    }
    return QString();
}

QString newestLog()
{
    const QFileInfoList logs =
        QDir(Utils::logsFolder).entryInfoList({QStringLiteral("diag*.txt")}, QDir::Files, QDir::Time);
    return logs.isEmpty() ? QString() : logs.first().fileName();
}

} // namespace

QString VelaOrder::signatureImageFile() const
{
    return scratchFolder() + QStringLiteral("/sig.png");
}

void VelaOrder::imageToSignature(const QString &imagePath)
{
    const QString path = importLocalPath(imagePath);
    const QFileInfo info(path);
    if (!info.isFile()) {
        qCritical().noquote() << path << "not found";
        return;
    }
    // Whatever the file holds, the signature is a PNG image: the documents
    // and the review page show it as one, and bytes of another kind must
    // never be passed off as an image.
    QImage image;
    QByteArray png;
    if (image.load(path)) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            png.clear();
    }
    // The grabbed image is a scratch file of this one use; a file elsewhere
    // is not ours to remove.
    if (QDir(info.absolutePath()).canonicalPath() == QDir(scratchFolder()).canonicalPath() && !QFile::remove(path))
        qCritical().noquote() << "Failed to remove the signature image" << path;
    if (png.isEmpty()) {
        qCritical().noquote() << path << "is not an image";
        return;
    }
    set_signature(QStringLiteral("data:image/png;base64,%1").arg(QString::fromLatin1(png.toBase64())));
}

QString VelaOrder::recentLogFile(bool content)
{
    const QString name = newestLog();
    if (name.isEmpty())
        return QStringLiteral("<p>Logfile not found</p>");
    const QString path = Utils::logsFolder + QLatin1Char('/') + name;
    if (!content)
        return path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<p>Failed to open logfile</p>");
    // Log lines quote customer data and replies from the network; shown as
    // HTML they must stay text.
    return QStringLiteral("<pre>") + Documents::htmlText(QString::fromUtf8(file.readAll()));
}

QString VelaOrder::recentLogFileUrl()
{
    const QString name = newestLog();
    return name.isEmpty() ? QString() : QUrl::fromLocalFile(Utils::logsFolder + QLatin1Char('/') + name).toString();
}

void VelaOrder::processAddress(const QString &text)
{
    if (text.isEmpty())
        return;
    QString name, address, postcode, emails, phones;
    Utils::splitContact(text, name, address, postcode, emails, phones);
    set_custName(name);
    set_custAdd(address);
    set_custAddress(QStringLiteral("%1\n%2\n%3").arg(name, address, postcode).trimmed());
    if (!postcode.isEmpty())
        set_custPcode(postcode);
    if (!emails.isEmpty())
        set_custEmail(emails);
    if (!phones.isEmpty())
        set_custPhone(phones);
}

QStringList VelaOrder::bdAccounts()
{
    QStringList names;
    const std::unique_ptr<csvParser> csv = accountsFile();
    if (!csv)
        return names;
    for (const QStringList &row : qAsConst(csv->rows))
        names << row.value(1);
    return names;
}

QString VelaOrder::bdAccountCode(const QString &name)
{
    return accountLookup(name, 1, 0);
}

QString VelaOrder::bdAccountName(const QString &code)
{
    return accountLookup(code, 0, 1);
}

QList<QPair<QString, QString>> VelaOrder::quotablePartners()
{
    const QStringList list = IniFile(Utils::partnerSuppliersFile()).list(QStringLiteral("quotables"));
    QList<QPair<QString, QString>> pairs;
    for (int i = 0; i + 1 < list.size(); i += 2)
        pairs.append({list.at(i), list.at(i + 1)});
    return pairs;
}

QList<VelaOrderItem *> VelaOrder::partnerQuotables()
{
    QList<VelaOrderItem *> result;
    if (!m_orderItemsModel)
        return result;
    for (const auto &partner : quotablePartners()) {
        // An empty match text is in every product name; it names no partner
        // product at all.
        if (partner.first.isEmpty())
            continue;
        for (int i = 0; i < m_orderItemsModel->count(); ++i) {
            VelaOrderItem *item = m_orderItemsModel->at(i);
            if (item && item->bl_product().contains(partner.first, Qt::CaseInsensitive) && !result.contains(item))
                result.append(item);
        }
    }
    return result;
}

QString VelaOrder::partnerQuotablesPretty()
{
    const QVariantList tag = Utils::accountTag(QStringLiteral("no_partner_quotables"));
    if (tag.value(0).toBool() && tag.value(1).toBool())
        return QString();
    QStringList names;
    if (!m_orderItemsModel)
        return QString();
    for (const auto &partner : quotablePartners()) {
        if (partner.first.isEmpty() || partner.second.isEmpty() || names.contains(partner.second))
            continue;
        for (int i = 0; i < m_orderItemsModel->count(); ++i) {
            VelaOrderItem *item = m_orderItemsModel->at(i);
            if (item && item->bl_product().contains(partner.first, Qt::CaseInsensitive)) {
                names << partner.second;
                break;
            }
        }
    }
    if (names.size() > 2) {
        const QString last = names.takeLast();
        return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    return names.join(QStringLiteral(" and "));
}
