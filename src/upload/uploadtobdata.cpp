/*
 * Turns a stored order into an XML file and uploads it. uploadOrder() stores the account, has
 * velaToBlindataXml() write the local file and goes on to the upload only if that succeeded. The
 * document is streamed, not built in memory: sender, header, items and options are nested elements
 * whose data sits in attributes, so the order of the calls is the order of the output. The helpers
 * read the order from m_orderJson and m_orderID and write through m_writer, so they work only
 * while velaToBlindataXml() has a file attached to it. Failures end up as user text in
 * m_lastError.
 */
#include "uploadtobdata.h"

#include "atomicfile.h"
#include "clock.h"
#include "settings.h"
#include "supplieritem.h"
#include "utils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace {

// Counted in UTF-16 code units and applied to the order's job notes and each item's notes before
// xmlText() sees them.
constexpr int maxNoteLength = 200;

// A text that begins with a line break gives an empty string, which writeHeaderAttributes() treats
// like a missing text.
QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Dates go to the supplier in one fixed form whatever the device's language.
QString dateText(const QDateTime &t, const QString &format)
{
    return QLocale::c().toString(t, format);
}

// The text as XML can carry it. Notes pasted from a word processor hold
// its line and page breaks as control characters, and a note cut at its
// length limit can end in half of a character written as two code units.
// The writer leaves such characters out but then fails the whole document,
// so the order could never reach the supplier: a control character stands
// as a blank, half a character is left out.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete pair is copied whole and the index moves past its second half, so the
        // surrogate test below meets only unpaired halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            // U+FFFE and U+FFFF are left out as well, since XML 1.0 does not allow them.
            continue;
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            // A blank, rather than nothing, keeps the words on both sides apart. Tab, line feed
            // and carriage return are legal in XML and pass unchanged.
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

// A missing key or a value that is not text is parsed as an empty string; callers test isValid()
// before they use the result.
QDateTime documentTime(const QJsonObject &doc, const QString &key)
{
    return Utils::parseDateTime(doc.value(key).toString());
}

// "mult" of an item or an option: a count of at least 1.
int multiple(const QJsonObject &json)
{
    // A number rounds, a text must be a whole number; a count no int holds
    // is no count (its conversion would be undefined).
    const QJsonValue v = json.value(QStringLiteral("mult"));
    int n = 0;
    if (v.isDouble()) {
        const double d = Utils::jsonDouble(v);
        // 2.5 rounds to 3, while 0.4 rounds to 0 and is raised to 1 at the end.
        n = std::fabs(d) < 2147483647.0 ? qRound(d) : 0;
    } else {
        // The text "4" gives 4; "4.5", other text or a missing key gives 0, which the last line
        // turns into 1.
        n = v.toVariant().toInt();
    }
    return n < 1 ? 1 : n;
}

// Only the start of the code counts, in upper or lower case. The answer decides whether
// writeItemDetails() sends a window code or a size.
bool isRoofWindow(const QString &typeCode)
{
    return typeCode.startsWith(QLatin1String("velux"), Qt::CaseInsensitive)
        || typeCode.startsWith(QLatin1String("sky"), Qt::CaseInsensitive);
}

// Finds the option that carries the window code. It accepts more makers than the type code test
// above, so the two lists are not interchangeable.
bool isRoofWindowGroup(const QString &group)
{
    const QString g = group.toLower();
    for (const char *maker : {"velux", "sky", "facko", "keylite"}) {
        if (g.startsWith(QLatin1String(maker)))
            return true;
    }
    return false;
}

} // namespace

UploadToBdata::UploadToBdata(QObject *parent) : UploadTo3rdParty(parent) {}

// The account has to be stored before the export is written, because writeSenderAttributes() takes
// the code and name from it.
QString UploadToBdata::uploadOrder(const QString &orderFile, SupplierItem *account)
{
    m_account = account;
    if (!velaToBlindataXml(orderFile))
        return m_lastError;
    // Both parts go into one arg() call, so a "%2" inside the prefix would not be taken for a
    // placeholder.
    return uploadData(QStringLiteral("%1%2.xml").arg(m_ediCfg.remotePrefix(), m_orderID));
}

// Takes the whole order or a single item, whichever the price belongs to; without a "calc" object
// the lookup ends at the device's rate.
double UploadToBdata::vatRate(const QJsonObject &withCalc)
{
    const QJsonObject calc = withCalc.value(QStringLiteral("calc")).toObject();
    bool ok = false;
    const double rate = Utils::jsonDouble(calc.value(QStringLiteral("vatRate")), &ok);
    // A stored rate of 0 that reads correctly is used as it is, so the price is divided by 1 and
    // stays unchanged.
    return calc.contains(QStringLiteral("vatRate")) && ok ? rate : Settings::vatPercent();
}

// The writer itself escapes markup characters such as & and quotes; xmlText() deals with those
// that no escape can carry. Call it only after an element is started and before its first child.
void UploadToBdata::attribute(const QString &name, const QString &value)
{
    m_writer.writeAttribute(name, xmlText(value));
}

// Leaves the attribute out altogether, whereas attribute() writes it even with an empty value.
// Changing one call for the other changes the document the supplier receives.
void UploadToBdata::writeIfNotEmpty(const QString &name, const QString &value)
{
    if (!value.isEmpty())
        attribute(name, value);
}

// Returns true only after the finished file has been committed. The error text, room counts and
// size flag are cleared first, so nothing from an earlier call leaks into this one.
bool UploadToBdata::velaToBlindataXml(const QString &orderFile)
{
    m_lastError.clear();
    m_roomItems.clear();
    m_tooLarge = false;
    if (!JsonDocFromFile(orderFile, m_orderJson)) {
        qDebug() << "orderToXml The input file is not valid json";
        m_lastError = QStringLiteral("The order file could not be read: ") + QFileInfo(orderFile).fileName();
        return false;
    }
    m_orderID = stringValue(m_orderJson, QStringLiteral("orderID"), QString());
    // The ID becomes part of a file name, so it is checked before a path is built from it. A
    // missing ID is empty and stops here too, as does one with a slash, a colon or "..".
    if (!Utils::isSafePathElement(m_orderID)) {
        m_lastError = QStringLiteral("The order ID is not a valid file name: ") + m_orderID;
        return false;
    }
    const QString folder = Utils::dataFolder + QStringLiteral("/tmp");
    // The result is not tested here: if the folder could not be made, opening the file below fails
    // and reports it.
    QDir().mkpath(folder);
    m_exportFile = QStringLiteral("%1/EDI-%2.xml").arg(folder, m_orderID);

    // An export of an earlier attempt must never be uploaded in place of
    // this one.
    QFile older(m_exportFile);
    // exists() follows links and is false for one whose target has gone, hence the separate link
    // test; remove() then deletes the link itself.
    if ((older.exists() || QFileInfo(m_exportFile).isSymLink()) && !older.remove()) {
        m_lastError = QStringLiteral("Failed to remove the older export ") + QFileInfo(m_exportFile).fileName()
            + QStringLiteral(": ") + older.errorString();
        return false;
    }

    AtomicFile file(m_exportFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        m_lastError = QStringLiteral("Failed to write the export ") + QFileInfo(m_exportFile).fileName()
            + QStringLiteral(": ") + file.errorString();
        return false;
    }
    m_writer.setDevice(&file);
    m_writer.setAutoFormatting(true);
    m_writer.writeStartDocument();

    m_writer.writeStartElement(QStringLiteral("Transfer"));
    m_writer.writeStartElement(QStringLiteral("TEDISenderInformation_Details"));
    writeSenderAttributes();
    // Attributes can be added only until a child element starts, so all sender attributes must be
    // out before the header opens. The same holds for the header and its first item.
    m_writer.writeStartElement(QStringLiteral("TEDIOrderHeader_Details"));
    const QString customerReference = writeHeaderAttributes();

    const QJsonArray items = m_orderJson.value(QStringLiteral("items")).toArray();
    int position = 0;
    for (const QJsonValue &v : items) {
        // Excluded items are counted too, so a position always matches the place in the order:
        // with the second of three items excluded, the export holds 1 and 3.
        ++position;
        const QJsonObject item = v.toObject();
        if (item.value(QStringLiteral("excl")).toBool())
            continue;
        writeItemDetails(item, position, customerReference);
    }
    // The header holds the items; the document's end closes the sender
    // element and the transfer around them.
    m_writer.writeEndElement();
    m_writer.writeEndDocument();
    // The writer is a member and outlives the local file, so it must not keep a pointer to it.
    m_writer.setDevice(nullptr);

    // Must come before the commit. The elements were all closed properly, so the shortened
    // document looks complete and only this flag tells that options are missing.
    if (m_tooLarge) {
        file.cancelWriting();
        qCritical().noquote() << "No export of order" << m_orderID << ": an option's count is more than a file can list";
        m_lastError = QStringLiteral("Failed to write the export ") + QFileInfo(m_exportFile).fileName()
            + QStringLiteral(": an option's quantity is more than a file can list.");
        return false;
    }
    // After a writer error commit() is not even called, so a damaged document never takes the
    // export's name.
    if (m_writer.hasError() || !file.commit()) {
        const QString why = file.errorString();
        qCritical().noquote() << "commit failed" << why;
        file.cancelWriting();
        m_lastError = QStringLiteral("Failed to write the export ") + QFileInfo(m_exportFile).fileName()
            + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

void UploadToBdata::writeSenderAttributes()
{
    // Without an account both stay empty, which leads to the choice stored in the order, just as a
    // code of one character does.
    QString code = m_account ? m_account->accntCode() : QString();
    QString name = m_account ? m_account->accntName() : QString();
    // Accounts that buy under several supplier accounts pick one on the
    // customer page ("name code"); their edi.cfg names no single code.
    if (code.size() < 2 || code.startsWith(QLatin1String("list"), Qt::CaseInsensitive)) {
        const QJsonObject props = m_orderJson.value(QStringLiteral("props")).toObject();
        const QString chosen = stringValue(props, QStringLiteral("list2sel_s"), QString()).trimmed();
        // The last blank separates the two, so names may contain blanks: "North Shop AB12" gives
        // the name "North Shop" and the code "AB12". Without a blank the index is -1, the whole
        // text is the code and the name is left out.
        const int blank = chosen.lastIndexOf(QLatin1Char(' '));
        code = chosen.mid(blank + 1).trimmed();
        name = blank < 0 ? QString() : chosen.left(blank).trimmed();
    }
    writeIfNotEmpty(QStringLiteral("CompAccCode_"), code);
    writeIfNotEmpty(QStringLiteral("CompanyName_"), name);
    attribute(QStringLiteral("FileTransfName_"), m_orderID + QStringLiteral(".xml"));

    // The first valid time wins: the order's date, then its appointment, then the present moment,
    // so the creation attributes are always written.
    QDateTime t = documentTime(m_orderJson, QStringLiteral("date"));
    if (!t.isValid())
        t = documentTime(m_orderJson, QStringLiteral("apmnt"));
    if (!t.isValid())
        t = Clock::now();
    // The month has no leading zero here, unlike in the header's dates: 5 March begins 05/3 here
    // and 05/03 there.
    attribute(QStringLiteral("CreateDate_"), dateText(t, QStringLiteral("dd/M/yyyy")));
    attribute(QStringLiteral("CreateTime_"), dateText(t, QStringLiteral("hh:mm:ss")));
}

// Writes the order-wide attributes and returns the customer reference, which every item repeats.
// Only a JSON true in "confirm" makes a firm order; the number 1 or the text "true" still goes out
// as a quotation.
QString UploadToBdata::writeHeaderAttributes()
{
    const QJsonObject &doc = m_orderJson;
    const QJsonObject props = doc.value(QStringLiteral("props")).toObject();

    // The supplier's purchase order number is the number of the account's
    // own numbering; an ID that does not carry its prefix or suffix (one
    // made before the numbering was set up) is sent whole.
    QString number = m_orderID;
    const QString prefix = Settings::ownOrderPrefix();
    const QString suffix = Settings::ownOrderSuffix();
    // With prefix "AB" and suffix "-X", "AB120-X" becomes "120". The length tests keep an ID that
    // consists of nothing but the prefix or suffix from becoming an empty number.
    if (!prefix.isEmpty() && number.startsWith(prefix) && number.size() > prefix.size())
        number.remove(0, prefix.size());
    if (!suffix.isEmpty() && number.endsWith(suffix) && number.size() > suffix.size())
        number.chop(suffix.size());
    attribute(QStringLiteral("PurchaseOrderNumber_"), number);

    QString reference = firstLine(stringValue(doc, QStringLiteral("custAdd"), QString()));
    if (reference.isEmpty())
        reference = firstLine(stringValue(doc, QStringLiteral("custAddr"), QString()));
    attribute(QStringLiteral("CustomerReference_"), reference);

    // Anything not confirmed is a quote; the supplier must never make it.
    if (doc.value(QStringLiteral("confirm")) != QJsonValue(true))
        attribute(QStringLiteral("OrderType_"), QStringLiteral("Quotation"));

    const QDateTime date = documentTime(doc, QStringLiteral("date"));
    if (date.isValid())
        attribute(QStringLiteral("OrderDate_"), dateText(date, QStringLiteral("dd/MM/yyyy")));
    // The required date needs both a fitting appointment and a readable time; otherwise the
    // attribute is left out.
    const QDateTime appointment = documentTime(doc, QStringLiteral("apmnt"));
    if (stringValue(doc, QStringLiteral("apType"), QString()).compare(QLatin1String("Fitting"), Qt::CaseInsensitive) == 0
        && appointment.isValid())
        attribute(QStringLiteral("RequiredDate_"), dateText(appointment, QStringLiteral("dd/MM/yyyy")));

    if (m_ediCfg.sendJobNotes())
        writeIfNotEmpty(QStringLiteral("OrderNote_"), stringValue(doc, QStringLiteral("jobNotes"), QString()).left(maxNoteLength));

    const double deposit = Utils::jsonDouble(doc.value(QStringLiteral("deposit")));
    const double balance = Utils::jsonDouble(doc.value(QStringLiteral("finalPrice")));
    // The final price is what remains after the deposit, so 80 to pay and 20 deposited make a
    // total of 100.
    const double total = balance + deposit;
    if (m_ediCfg.totalsWithVat()) {
        if (total > 0)
            attribute(QStringLiteral("TotalPrice_"), Utils::moneyText(total));
        if (deposit > 0)
            attribute(QStringLiteral("DepositPrice_"), Utils::moneyText(deposit));
    } else if (m_ediCfg.totalsExVat()) {
        // A total of 120 at a rate of 20 is sent as 120 / 1.2 = 100.
        if (total > 0)
            attribute(QStringLiteral("TotalPrice_"), Utils::moneyText(total / (1.0 + vatRate(doc) / 100.0)));
        if (deposit > 0)
            attribute(QStringLiteral("DepositPrice_"), Utils::moneyText(deposit));
    }

    // Both texts must match exactly, including case; with any other delivery type neither
    // attribute is written.
    const QString delivery = stringValue(props, QStringLiteral("delType_s"), QString());
    if (delivery == QLatin1String("Same day"))
        attribute(QStringLiteral("isDetailSameDayDespatch_"), QStringLiteral("TRUE"));
    if (delivery == QLatin1String("Priority"))
        attribute(QStringLiteral("isTwoDayDespatch_"), QStringLiteral("TRUE"));
    if (props.contains(QStringLiteral("paytype")))
        attribute(QStringLiteral("ReceiptTypeName_"), Utils::jsonValueText(props, QStringLiteral("paytype")));
    return reference;
}

// Writes one item as an element: first all its attributes, the address included, then its options
// as child elements. `position` is the item's place in the order, counted from 1.
void UploadToBdata::writeItemDetails(const QJsonObject &item, int position, const QString &customerReference)
{
    m_writer.writeStartElement(QStringLiteral("TEDIOrderDetails_Details"));
    const QString typeCode = stringValue(item, QStringLiteral("btypeCode"), QString());
    const QString product = stringValue(item, QStringLiteral("product"), QString());
    attribute(QStringLiteral("OrderDetailID_"), QString::number(position));
    attribute(QStringLiteral("BlindTypeCode_"), typeCode);
    attribute(QStringLiteral("BlindTypeDescription_"), product);
    attribute(QStringLiteral("MetricMeasurement_"), QStringLiteral("0"));
    if (item.contains(QStringLiteral("fabricCode")))
        attribute(QStringLiteral("FabricCode_"), stringValue(item, QStringLiteral("fabricCode"), QStringLiteral("ZZZ")));
    if (item.contains(QStringLiteral("color")))
        attribute(QStringLiteral("FabricDescription_"), stringValue(item, QStringLiteral("color"), QStringLiteral("none")));

    const QJsonArray options = item.value(QStringLiteral("options")).toArray();
    const QString width = intValue(item, QStringLiteral("width"), QString());
    const QString drop = intValue(item, QStringLiteral("drop"), QString());
    // A roof window is made to the maker's window code, not to a size.
    QString roofCode;
    // Kept apart from the code itself: a matching option with an empty code still counts as found,
    // and the measure type is then not used in its place.
    bool roofCodeFromOption = false;
    if (isRoofWindow(typeCode)) {
        for (const QJsonValue &v : options) {
            const QJsonObject option = v.toObject();
            if (isRoofWindowGroup(stringValue(option, QStringLiteral("group"), QString()))) {
                roofCode = stringValue(option, QStringLiteral("code"), QString());
                roofCodeFromOption = true;
                // The first matching option wins; later ones are not looked at.
                break;
            }
        }
        attribute(QStringLiteral("VeluxCode_"),
                                roofCodeFromOption ? roofCode : stringValue(item, QStringLiteral("measureType"), QString()));
        attribute(QStringLiteral("MeasureName_"), QStringLiteral("Window Code"));
    } else {
        // Product and supplier are searched together, so the phrase may stand in either. For such
        // items the width field holds a number of vanes and is sent under that name.
        const QString kind = product + QLatin1Char(' ') + stringValue(item, QStringLiteral("supplier"), QString());
        const bool vanesOnly = kind.contains(QLatin1String("slats only"), Qt::CaseInsensitive)
            || kind.contains(QLatin1String("vanes only"), Qt::CaseInsensitive);
        attribute(vanesOnly ? QStringLiteral("NumberOfVanes_") : QStringLiteral("Width_"), width);
        writeIfNotEmpty(QStringLiteral("Drop_"), drop);
        writeIfNotEmpty(QStringLiteral("InstallHeight_"), intValue(item, QStringLiteral("fixheight"), QString()));
        writeIfNotEmpty(QStringLiteral("MeasureName_"), stringValue(item, QStringLiteral("measureType"), QString()));
    }

    attribute(QStringLiteral("Quantity_"), QString::number(multiple(item)));

    if (m_ediCfg.itemPrices()) {
        // The price of one piece: 50 for the item plus two options at 10 gives 70. The item's own
        // quantity is not multiplied in.
        double sum = Utils::jsonDouble(item.value(QStringLiteral("item_price")));
        for (const QJsonValue &v : options) {
            const QJsonObject option = v.toObject();
            sum += Utils::jsonDouble(option.value(QStringLiteral("price"))) * multiple(option);
        }
        if (sum > 0) {
            // The rate comes from the item's own "calc", not the order's: 84 at a rate of 20
            // becomes 70.
            if (m_ediCfg.itemPricesExVat())
                sum /= 1.0 + vatRate(item) / 100.0;
            attribute(QStringLiteral("DetailNettPrice_"), Utils::moneyText(sum));
        }
    }

    const QString room = stringValue(item, QStringLiteral("room"), QString());
    attribute(QStringLiteral("Location_"), room);
    // Counts entries, not pieces: an item with a quantity of 3 adds 1. Items without a room are
    // gathered under the empty name.
    m_roomItems[room] += 1;
    writeIfNotEmpty(QStringLiteral("SpecialInstructions_"), stringValue(item, QStringLiteral("notes"), QString()).left(maxNoteLength));
    // Roof windows get these two as well, although they carry no Width_ or Drop_.
    writeIfNotEmpty(QStringLiteral("WidthDisplay_"), width);
    writeIfNotEmpty(QStringLiteral("DropDisplay_"), drop);
    attribute(QStringLiteral("CustomerOrderReference_"), customerReference);
    attribute(QStringLiteral("OrderID_"), m_orderID);
    writeAddressAttributes();

    for (const QJsonValue &v : options) {
        // Any option with the same code is dropped, not only the one the code came from. The test
        // for an empty code keeps options without a code from all being dropped with it.
        const QJsonObject option = v.toObject();
        // The window code is sent as the item's code, not again as an option.
        if (roofCodeFromOption && !roofCode.isEmpty() && stringValue(option, QStringLiteral("code"), QString()) == roofCode)
            continue;
        writeOptionList(option);
    }
    m_writer.writeEndElement();
}

void UploadToBdata::writeAddressAttributes()
{
    const QJsonObject &doc = m_orderJson;
    attribute(QStringLiteral("IsDirectDeliveryBySupplier_"), QStringLiteral("True"));
    writeIfNotEmpty(QStringLiteral("DelEmail_"), stringValue(doc, QStringLiteral("custEmail"), QString()));
    writeIfNotEmpty(QStringLiteral("DelPhone_"), stringValue(doc, QStringLiteral("custPhone"), QString()));

    const QString postcode = stringValue(doc, QStringLiteral("custPcode"), QString()).trimmed();
    // Empty lines are kept because the position of a line decides its attribute.
    QStringList lines = stringValue(doc, QStringLiteral("custAddr"), QString()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();

    const QString name = stringValue(doc, QStringLiteral("custName"), QString());
    // The first address line stands in for a missing customer name; the address proper is read
    // from the second line on.
    attribute(QStringLiteral("DelFirstName_"), name.isEmpty() ? lines.value(0) : name);
    const struct
    {
        const char *delivery;
        const char *customer;
    } pairs[] = {{"DelLine1_", "CustomerAddressLine1_"}, {"DelLine2_", "CustomerAddressLine2_"}, {"DelCity_", "CustomerAddressLine3_"}};
    for (int i = 0; i < 3; ++i) {
        // value() returns an empty string past the end, so short addresses need no check. An empty
        // line is skipped without moving the others up: a gap in DelLine1_ leaves DelLine2_ where
        // it is.
        const QString line = lines.value(i + 1);
        if (line.isEmpty())
            continue;
        attribute(QLatin1String(pairs[i].delivery), line);
        attribute(QLatin1String(pairs[i].customer), line);
    }
    QStringList rest;
    // Everything from the fifth line on goes into one text. With the postcode "AB1 2CD", the lines
    // "Kent" and "ab1 2cd" give just "Kent", so the postcode is not repeated.
    for (int i = 4; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty() && lines.at(i).compare(postcode, Qt::CaseInsensitive) != 0)
            rest.append(lines.at(i));
    }
    const QString state = rest.join(QStringLiteral(", "));
    writeIfNotEmpty(QStringLiteral("DelState_"), state);
    writeIfNotEmpty(QStringLiteral("CustomerAddressLine4_"), state);

    // The postcode is already trimmed, so a blank found here has text on both sides: "AB1 2CD"
    // splits into "AB1" and "2CD".
    const int blank = postcode.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        // The inward code of a postcode written without its blank is its
        // last three characters.
        if (postcode.size() > 3) {
            // "AB12CD" gives "2CD" here and "AB1" as the first part.
            writeIfNotEmpty(QStringLiteral("DelPostCodePart2_"), postcode.right(3));
            writeIfNotEmpty(QStringLiteral("CustomerPostCodePart2_"), postcode.right(3));
            writeIfNotEmpty(QStringLiteral("DelPostCodePart1_"), postcode.left(postcode.size() - 3));
            writeIfNotEmpty(QStringLiteral("CustomerPostCodePart1_"), postcode.left(postcode.size() - 3));
        } else {
            // Three characters or fewer cannot be split and go out whole as the first part; an
            // empty postcode writes nothing.
            writeIfNotEmpty(QStringLiteral("DelPostCodePart1_"), postcode);
            writeIfNotEmpty(QStringLiteral("CustomerPostCodePart1_"), postcode);
        }
    } else {
        writeIfNotEmpty(QStringLiteral("DelPostCodePart1_"), postcode.left(blank));
        writeIfNotEmpty(QStringLiteral("DelPostCodePart2_"), postcode.mid(blank + 1).trimmed());
    }

    if (m_ediCfg.salesperson())
        writeIfNotEmpty(QStringLiteral("Salesperson_"), Settings::userName());
}

void UploadToBdata::writeOptionList(const QJsonObject &option)
{
    // The supplier counts options by their elements: three motors are
    // three elements.
    const int n = multiple(option);
    for (int i = 0; i < n; ++i) {
        // A count can be as large as an int holds, so the size is tested before each element
        // rather than after the loop. Once the flag is set, later options write nothing and
        // velaToBlindataXml() discards the file.
        if (m_tooLarge || m_writer.device()->pos() > Utils::maxOrderFileBytes) {
            m_tooLarge = true;
            return;
        }
        m_writer.writeStartElement(QStringLiteral("TEDIOptionList_Details"));
        attribute(QStringLiteral("OptionName_"), stringValue(option, QStringLiteral("group"), QString()));
        attribute(QStringLiteral("Choice_"), stringValue(option, QStringLiteral("description"), QString()));
        attribute(QStringLiteral("ChoiceCode_"), stringValue(option, QStringLiteral("code"), QString()));
        m_writer.writeEndElement();
    }
}
