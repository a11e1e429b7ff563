// The documents of the open order as HTML for the web view of the complete
// page and the orders list, and the print file that the default browser
// opens for printing.

#include "velaorder.h"

#include "atomicfile.h"
#include "documents.h"
#include "utils.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {

QString printFolder()
{
    return Utils::dataFolder + QStringLiteral("/print");
}

// Only the newest print file exists: a print of a customer's document must
// not linger for the next one to find.
bool emptyPrintFolder()
{
    if (!Utils::removeDir(printFolder()))
        qCritical().noquote() << "Failed to empty the print folder" << printFolder();
    return Utils::mkfolder(printFolder());
}

// Writes "<print folder>/<kind>_<ID>.html"; the path, or "" when the ID is
// no file name or the file could not be written.
QString writePrintFile(const QString &kind, const QString &orderID, const QString &html)
{
    const QString name = kind + QLatin1Char('_') + orderID + QStringLiteral(".html");
    if (!Utils::isSafePathElement(orderID) || !Utils::isSafePathElement(name)) {
        qCritical() << "Print file refused for the order ID" << orderID;
        return QString();
    }
    const QString path = printFolder() + QLatin1Char('/') + name;
    AtomicFile file(path);
    const QByteArray bytes = html.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCritical().noquote() << "Failed to write the print file" << path << file.errorString();
        return QString();
    }
    return path;
}

} // namespace

QString VelaOrder::documentHTML(int docType)
{
    Documents documents(this);
    if (docType == Documents::CustomerDocument)
        return documents.customerQuote();
    return documents.workSheet();
}

QString VelaOrder::printHtml(const QString &orderID, int type, const QString &html)
{
    if (!emptyPrintFolder())
        return QString();
    const QString path = writePrintFile(type != 0 ? QStringLiteral("Worksheet") : QStringLiteral("Order"), orderID, html);
    // A URL made from the path: a name with "#" or "%" in it must not
    // become a fragment or an escape.
    return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
}

void VelaOrder::printOrder(const QString &orderID, VelaOrder::OrderState ostate, int type)
{
    // The order on screen gives way to the one printed; what was typed into
    // it must be in its file first.
    if (!m_orderID.isEmpty() && !saveOrder()) {
        qCritical() << "printOrder: the open order could not be saved, nothing printed" << m_orderID;
        return;
    }
    if (!emptyPrintFolder())
        return;
    if (!loadOrder(orderID, ostate, false))
        return;
    const QString html = documentHTML(type);
    const QString kind = type != 0 ? QStringLiteral("Worksheet")
                                   : (m_confirmed ? QStringLiteral("Order") : QStringLiteral("Quote"));
    const QString path = writePrintFile(kind, m_orderID, html);
    if (!path.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        qCritical().noquote() << "printOrder: no program opened" << path;
    clear(true);
}
