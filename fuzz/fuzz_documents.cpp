// Order documents: any bytes as an order file, the account's two templates
// and the account settings the documents read, made into every document the
// order leaves the application as: the customer document (quote, order,
// receipt or tax invoice), the worksheet of all items and of one worksheet
// type, its plain text as a mail body, the CSV export and the summary.
//
// The input is four sections split at lines of "%%": the order document,
// quote.m, job.m and "key=value" lines of document settings. Every text of
// the order (customer, notes, pay type, custom list values, each item's
// texts, warnings, extras and data) gets a mark holding "<", "&" and both
// quotes before the order is loaded.
//
// Always: no crash, hang or undefined behaviour; no HTML holds a mark as it
// was typed, and the contact block of both documents holds the customer's
// in its escaped form; every amount after the currency is a number, and no
// document shows "nan", "inf" or "e+" that did not come from its input; the
// CSV reads back, with a plain reader of its own, as the heading lines, the
// order line and one line of 16 fields per unit of every item shown, each
// text in its own field as the order holds it, or, when the units would
// make a file beyond 64 MiB, no CSV and a message saying why; the summary's
// figures are numbers.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "documents.h"
#include "mailtextjobs.h"
#include "qqmlobjectlistmodel.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString kId = QStringLiteral("D1");
// Not a currency any account uses, so each of its places in a document is
// one where an amount follows.
const QString kCurrency = QStringLiteral("\u00a4");
// The start of every mark; what follows it is the mark's number and ">".
const QString kMarkStart = QStringLiteral("<v&'\"");

VelaOrder *s_order = nullptr;

// Settings of the account that the documents read; every input starts from
// none of them set.
const QStringList &documentSettings()
{
    static const QStringList keys{
        "uae_compliant", "list1lbl_s",   "list2lbl_s",    "orderQ_s",      "order_s",     "orderR_s",
        "vr_d",          "vr_b",         "prodSort_b",    "additional_s",  "vat_show",    "tax_s",
        "discverb_b",    "agreechk_s",   "jtot_b",        "margins_b",     "wsfulladdr_b", "jprc_b",
        "wsrmdetails_b", "origshow_b",   "catalogues_sl", "hideExtraWS",   "jwarn_b",     "rw_d",
        "vt_d",          "89lpm_d",      "127lpm_d",      "127up_d",       "jimp_b",      "jusr_b",
        "prodSortEx_b",  "undopts_b",    "wspTypes_sl"};
    return keys;
}

// The bytes as UTF-8 text, NULs too (Qt's QByteArray overload stops at the
// first).
QString utf8Text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QString markText(int n)
{
    return kMarkStart + QString::number(n) + QLatin1Char('>');
}

// A mark as the documents must write it: the five characters HTML gives a
// meaning to, as entities.
QString escapedMark(int n)
{
    QString t = markText(n);
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    t.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return t;
}

struct Marking
{
    int next = 0;
    // The mark given to the customer's address, or -1.
    int address = -1;

    QString add(const QString &text) { return text + markText(next++); }
    void markKey(QJsonObject &obj, const QString &key)
    {
        const QJsonValue v = obj.value(key);
        if (v.isString())
            obj.insert(key, add(v.toString()));
    }
};

void markItem(QJsonObject &item, Marking &m)
{
    for (const char *key : {"room", "controls", "fixType", "measureType", "notes", "notesCust", "catalogue",
                            "product", "supplier", "range", "color", "poInfo", "origwidth", "origdrop",
                            "origfixheight"})
        m.markKey(item, QString::fromLatin1(key));

    if (item.value(QStringLiteral("warnings")).isArray()) {
        QJsonArray warnings = item.value(QStringLiteral("warnings")).toArray();
        for (int i = 0; i < warnings.size(); ++i) {
            if (warnings.at(i).isString())
                warnings[i] = m.add(warnings.at(i).toString());
        }
        item.insert(QStringLiteral("warnings"), warnings);
    }

    if (item.value(QStringLiteral("data")).isObject()) {
        const QJsonObject data = item.value(QStringLiteral("data")).toObject();
        QJsonObject marked;
        for (auto it = data.constBegin(); it != data.constEnd(); ++it)
            marked.insert(m.add(it.key()), it.value().isString() ? QJsonValue(m.add(it.value().toString())) : it.value());
        item.insert(QStringLiteral("data"), marked);
    }

    if (item.value(QStringLiteral("options")).isArray()) {
        QJsonArray options = item.value(QStringLiteral("options")).toArray();
        for (int i = 0; i < options.size(); ++i) {
            if (!options.at(i).isObject())
                continue;
            QJsonObject g = options.at(i).toObject();
            // The group name decides by its first and last letters (a control
            // group, a hidden group), so its mark goes in the middle.
            const QJsonValue name = g.value(QStringLiteral("group"));
            if (name.isString()) {
                QString t = name.toString();
                t.insert(t.size() / 2, markText(m.next++));
                g.insert(QStringLiteral("group"), t);
            }
            // A chosen default stays the default.
            const QJsonValue description = g.value(QStringLiteral("description"));
            const QJsonValue defaultItem = g.value(QStringLiteral("defaultItem"));
            const bool same = description == defaultItem;
            m.markKey(g, QStringLiteral("description"));
            if (same)
                g.insert(QStringLiteral("defaultItem"), g.value(QStringLiteral("description")));
            else
                m.markKey(g, QStringLiteral("defaultItem"));
            options[i] = g;
        }
        item.insert(QStringLiteral("options"), options);
    }
}

// The order file with a mark after each of its texts; the bytes as they
// came when they are no order document.
QByteArray markedOrder(const QByteArray &bytes, Marking &m)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return bytes;
    QJsonObject order = doc.object();
    if (order.value(QStringLiteral("custAddr")).isString())
        m.address = m.next;
    for (const char *key : {"custAddr", "custName", "busName", "custAdd", "custPcode", "custPhone", "custEmail",
                            "jobNotes", "orderNotes", "quoteNotes", "paytype"})
        m.markKey(order, QString::fromLatin1(key));
    if (order.value(QStringLiteral("props")).isObject()) {
        QJsonObject props = order.value(QStringLiteral("props")).toObject();
        for (const char *key : {"pif_pt", "list1sel_s", "list2sel_s"})
            m.markKey(props, QString::fromLatin1(key));
        order.insert(QStringLiteral("props"), props);
    }
    if (order.value(QStringLiteral("items")).isArray()) {
        QJsonArray items = order.value(QStringLiteral("items")).toArray();
        for (int i = 0; i < items.size(); ++i) {
            if (!items.at(i).isObject())
                continue;
            QJsonObject item = items.at(i).toObject();
            markItem(item, m);
            items[i] = item;
        }
        order.insert(QStringLiteral("items"), items);
    }
    return QJsonDocument(order).toJson(QJsonDocument::Compact);
}

void writeTemplate(const QString &name, const QByteArray &bytes, bool present)
{
    const QString path = Utils::cfgFolder + QLatin1Char('/') + name;
    QFile::remove(path);
    if (!present)
        return;
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), path);
}

void applySettings(const QByteArray &section)
{
    for (const QString &key : documentSettings())
        Utils::settings->remove(key);
    const QStringList lines = utf8Text(section).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (documentSettings().contains(key))
            Utils::settings->setValue(key, line.mid(eq + 1));
    }
    Utils::clearWorksheetTypes();
}

// A text for a failure message: the message stops at a NUL.
QString shown(QString text, int size = 3000)
{
    text.truncate(size);
    text.replace(QChar(0), QLatin1String("\\0"));
    return text;
}

// Every place the currency stands is followed by an amount. Only its start
// is known: the template may go on with any text right after a key, and the
// words of a broken figure are looked for on their own.
void checkAmounts(const QString &html, const QString &how)
{
    static const QRegularExpression amount(QStringLiteral("\\G-?[0-9]"));
    for (int at = html.indexOf(kCurrency); at >= 0; at = html.indexOf(kCurrency, at + 1)) {
        const QRegularExpressionMatch match = amount.match(html, at + kCurrency.size());
        FUZZ_CHECK(match.hasMatch(), how + QStringLiteral(": no amount after the currency: ") + html.mid(at, 40));
    }
}

void checkNoBrokenFigure(const QString &text, const QString &how)
{
    for (const char *word : {"nan", "inf", "e+"})
        FUZZ_CHECK(!text.contains(QLatin1String(word), Qt::CaseInsensitive),
                   how + QStringLiteral(": shows ") + QLatin1String(word) + QStringLiteral(":\n") + shown(text));
}

// A plain RFC 4180 reader: records end at CRLF outside quotes, fields at
// commas outside quotes, and a doubled quote inside quotes is one quote.
// False when a quote is left open or stands inside an unquoted field.
bool readCsv(const QString &text, QList<QStringList> *records)
{
    QStringList record;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    i += 2;
                    continue;
                }
                quoted = false;
                ++i;
                continue;
            }
            field += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (!field.isEmpty() || wasQuoted)
                return false;
            quoted = wasQuoted = true;
            ++i;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            record << field;
            *records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            i += 2;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A bare line break outside quotes would start a new line for
            // a spreadsheet that reads either.
            return false;
        } else {
            if (wasQuoted)
                return false;
            field += c;
            ++i;
        }
    }
    if (quoted)
        return false;
    // The file ends with a line end, so nothing is left over.
    return field.isEmpty() && record.isEmpty();
}

// A text as UTF-8 can hold it: a lone surrogate of an order text has no
// UTF-8 form and is written as a replacement.
QString asWritten(const QString &text)
{
    return utf8Text(text.toUtf8());
}

bool isFigure(const QString &field, bool emptyAllowed)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return (emptyAllowed && field.isEmpty()) || number.match(field).hasMatch();
}

// The units the CSV lists: one line for each unit of every item shown.
qint64 csvUnits()
{
    qint64 units = 0;
    const auto *items = s_order->orderItemsModel();
    for (int i = 0; items && i < items->count(); ++i) {
        if (!items->at(i)->bl_exclude())
            units += qMax(0, items->at(i)->bl_multiple());
    }
    return units;
}

void checkCsv(const QByteArray &bytes, size_t inputSize, const QString &how)
{
    // A file too large to list its units is refused, and says so. A line
    // holds 16 fields; every text of the input can at most double in one,
    // and each has a mark of a few characters.
    const qint64 units = csvUnits();
    if (bytes.isEmpty()) {
        FUZZ_CHECK(FuzzSupport::lastProblem().startsWith(QLatin1String("No CSV of order")), how + QStringLiteral(": empty"));
        FUZZ_CHECK(units * qint64(1000 + 8 * inputSize) > 64 * 1024 * 1024,
                   how + QStringLiteral(": refused %1 units").arg(units));
        return;
    }
    // Millions of lines are only counted: reading each back costs more
    // than the run has.
    if (bytes.size() > 4 * 1024 * 1024) {
        FUZZ_CHECK(bytes.count("\r\n") == 4 + units, how + QStringLiteral(": lines of %1 units").arg(units));
        return;
    }
    const QString text = utf8Text(bytes);
    QList<QStringList> records;
    FUZZ_CHECK(readCsv(text, &records), how + QStringLiteral(": the CSV does not read back:\n") + shown(text));
    FUZZ_CHECK(records.size() >= 4, how + QStringLiteral(": the CSV lacks its heading lines"));
    FUZZ_CHECK(records.at(0).size() == 17 && records.at(0).first() == QLatin1String("Order"), how);
    FUZZ_CHECK(records.at(2) == QStringList{QString()}, how + QStringLiteral(": the third line is not empty"));
    FUZZ_CHECK(records.at(3).size() == 16 && records.at(3).first() == QLatin1String("Exclude"), how);

    const QStringList &o = records.at(1);
    FUZZ_CHECK(o.size() == 17, how + QStringLiteral(": order line has %1 fields").arg(o.size()));
    FUZZ_CHECK(o.at(0) == asWritten(s_order->orderID()), how + QStringLiteral(" order ID ") + o.at(0));
    FUZZ_CHECK(o.at(1) == asWritten(s_order->custAddress()), how + QStringLiteral(" customer ") + o.at(1));
    FUZZ_CHECK(o.at(2) == asWritten(s_order->custPhone()), how + QStringLiteral(" phone ") + o.at(2));
    FUZZ_CHECK(o.at(3) == asWritten(s_order->custEmail()), how + QStringLiteral(" email ") + o.at(3));
    FUZZ_CHECK(o.at(5) == asWritten(s_order->jobNotes()), how + QStringLiteral(" notes ") + o.at(5));
    FUZZ_CHECK(o.at(8) == asWritten(s_order->paytype()), how + QStringLiteral(" pay type ") + o.at(8));
    for (int f : {6, 7, 9, 11, 12, 13, 14, 15, 16})
        FUZZ_CHECK(isFigure(o.at(f), false), how + QStringLiteral(" order field %1: ").arg(f) + o.at(f));

    // One line per unit of every item shown, in any order.
    QStringList expected;
    const auto *items = s_order->orderItemsModel();
    for (int i = 0; items && i < items->count(); ++i) {
        const VelaOrderItem *item = items->at(i);
        if (item->bl_exclude())
            continue;
        const QString line = QStringList{item->room(), Utils::stripPartnerSupplier(item->bl_product()),
                                         item->bl_supplier(), item->bl_range(), item->bl_color(),
                                         item->bl_measureType(), item->bl_fixType(), Documents::controlText(item),
                                         item->bl_notes().trimmed()}
                                 .join(QLatin1Char('\x1f'));
        for (int u = 0; u < item->bl_multiple(); ++u)
            expected << asWritten(line);
    }
    QStringList written;
    for (int r = 4; r < records.size(); ++r) {
        const QStringList &f = records.at(r);
        FUZZ_CHECK(f.size() == 16, how + QStringLiteral(": item line %1 has %2 fields").arg(r).arg(f.size()));
        FUZZ_CHECK(f.at(0).isEmpty(), how + QStringLiteral(": item line %1 marks an exclusion").arg(r));
        FUZZ_CHECK(isFigure(f.at(13), true) && !f.at(13).startsWith(QLatin1Char('-')), how + QStringLiteral(" fabric ") + f.at(13));
        FUZZ_CHECK(f.at(14).isEmpty() || QRegularExpression(QStringLiteral("^-?[1-9][0-9]*$")).match(f.at(14)).hasMatch(),
                   how + QStringLiteral(" louvres ") + f.at(14));
        written << QStringList{f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), f.at(9), f.at(10), f.at(11), f.at(15)}
                       .join(QLatin1Char('\x1f'));
    }
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    FUZZ_CHECK(written == expected, how + QStringLiteral(": item lines do not match the items:\n") + shown(text));
}

void checkSummary(const QString &summary, const QString &how)
{
    FUZZ_CHECK(summary.startsWith(QStringLiteral("## Order Ref:") + s_order->orderID()), how + shown(summary, 200));
    FUZZ_CHECK(summary.endsWith(QLatin1String("\n```")), how + summary.right(200));
    const int at = summary.lastIndexOf(QLatin1String("Value  : "));
    FUZZ_CHECK(at >= 0, how + summary);
    const QStringList lines = summary.mid(at).split(QLatin1Char('\n'));
    FUZZ_CHECK(lines.size() == 4, how + summary.mid(at));
    const QStringList labels{QStringLiteral("Value  : "), QStringLiteral("Deposit: "), QStringLiteral("Balance: ")};
    for (int i = 0; i < 3; ++i) {
        FUZZ_CHECK(lines.at(i).startsWith(labels.at(i)), how + lines.at(i));
        FUZZ_CHECK(isFigure(lines.at(i).mid(labels.at(i).size()), false), how + QStringLiteral(" summary ") + lines.at(i));
    }
}

// Whether the template has `key` as a key of its own.
bool hasKey(const QByteArray &templ, const QString &key)
{
    static const QRegularExpression brackets(QStringLiteral("\\[|\\]"));
    return utf8Text(templ).split(brackets).contains(key);
}

void checkHtml(const QString &html, const QString &how, bool marksAreOrders, bool figuresAreOrders,
               int addressMark, bool addressShown)
{
    if (marksAreOrders)
        FUZZ_CHECK(!html.contains(kMarkStart), how + QStringLiteral(": an order text reached the HTML as typed:\n") +
                                                   html.mid(html.indexOf(kMarkStart) - 200, 400));
    if (addressMark >= 0 && addressShown)
        FUZZ_CHECK(html.contains(escapedMark(addressMark)), how + QStringLiteral(": the customer is missing:\n") + shown(html));
    if (figuresAreOrders) {
        checkAmounts(html, how);
        checkNoBrokenFigure(html, how);
    }
}

// Every text of an order document, its keys too, but the figures: those
// must show as numbers whatever they hold.
void collectTexts(const QJsonValue &value, const QString &key, QStringList *texts)
{
    static const QSet<QString> figures{"fitting", "partsPrice", "discount", "deposit", "finalPrice", "vatRate",
                                       "width", "drop", "fixheight", "mult", "item_price", "extras_price",
                                       "price", "seq", "amount", "apmins", "staffID", "hideExtra"};
    if (value.isString()) {
        if (!figures.contains(key))
            *texts << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectTexts(v, key, texts);
    } else if (value.isObject()) {
        const QJsonObject obj = value.toObject();
        for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
            *texts << it.key();
            collectTexts(it.value(), it.key(), texts);
        }
    }
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initOrderRun(argc, argv);
    // Catalogue repairs of the loaded items are the order-file target's.
    Utils::settings->setValue(QStringLiteral("fixMissingCodes"), false);
    Utils::settings->setValue(QStringLiteral("crncy"), kCurrency);
    s_order = FuzzSupport::makeOrder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    QList<QByteArray> sections;
    for (int from = 0;;) {
        const int at = input.indexOf("\n%%\n", from);
        if (at < 0 || sections.size() == 3) {
            sections << input.mid(from);
            break;
        }
        sections << input.mid(from, at - from);
        from = at + 4;
    }
    const QByteArray quote = sections.value(1);
    const QByteArray job = sections.value(2);
    const QByteArray settings = sections.value(3);

    Marking marking;
    const QByteArray order = markedOrder(sections.value(0), marking);

    writeTemplate(QStringLiteral("quote.m"), quote, sections.size() > 1);
    writeTemplate(QStringLiteral("job.m"), job, sections.size() > 2);
    applySettings(settings);

    FuzzSupport::resetOrdersFolder();
    {
        QFile f(Utils::ordersFolder + Utils::stateFolders.value(VelaOrder::InProgress) + kId);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(order) == order.size(), f.fileName());
    }
    s_order->clear(true);
    settle();
    const bool loaded = s_order->loadOrder(kId, VelaOrder::InProgress, false);
    settle();
    if (!loaded)
        return 0;

    // Marks or figure words the input brought itself in the templates or
    // the settings (account configuration goes in as it is) are no fault
    // of the documents.
    const QByteArray configuration = quote + job + settings;
    const bool marksAreOrders = !configuration.contains(kMarkStart.toUtf8());
    bool figuresAreOrders = !configuration.contains(kCurrency.toUtf8());
    for (const char *word : {"nan", "inf", "e+"}) {
        if (configuration.toLower().contains(word))
            figuresAreOrders = false;
    }
    // The order's texts show in the documents; its figures are numbers.
    QStringList texts{s_order->orderID(), s_order->custAddress(), s_order->custName(), s_order->busName(),
                      s_order->custPcode(), s_order->custPhone(), s_order->custEmail(), s_order->jobNotes(),
                      s_order->quoteNotes(), s_order->paytype(), s_order->apType(), s_order->signature()};
    for (auto it = s_order->properties().cbegin(); it != s_order->properties().cend(); ++it)
        texts << it.value().toString();
    const auto *items = s_order->orderItemsModel();
    for (int i = 0; items && i < items->count(); ++i) {
        const VelaOrderItem *item = items->at(i);
        texts << item->room() << item->bl_product() << item->bl_supplier() << item->bl_range() << item->bl_color()
              << item->bl_controls() << item->bl_notes() << item->bl_notesCust() << item->bl_catalogue()
              << item->bl_poInfo() << item->bl_measureType() << item->bl_fixType() << item->origwidth()
              << item->origdrop() << item->origfixheight() << item->m_warnings();
        for (auto d = item->dataMap().cbegin(); d != item->dataMap().cend(); ++d)
            texts << d.key() << d.value().toString();
    }
    collectTexts(QJsonDocument::fromJson(order).object(), QString(), &texts);
    const QString allTexts = texts.join(QLatin1Char('\n'));
    if (allTexts.contains(kCurrency))
        figuresAreOrders = false;
    for (const char *word : {"nan", "inf", "e+"}) {
        if (allTexts.contains(QLatin1String(word), Qt::CaseInsensitive))
            figuresAreOrders = false;
    }

    Documents documents(s_order);
    const QString customer = documents.customerQuote();
    checkHtml(customer, QStringLiteral("customer document"), marksAreOrders, figuresAreOrders, marking.address,
              !customer.isEmpty() && hasKey(quote, QStringLiteral("customer")) && !s_order->custAddress().isEmpty());
    if (!customer.isEmpty())
        MailTextJobs::plainText(customer);

    const QString sheet = documents.workSheet();
    checkHtml(sheet, QStringLiteral("worksheet"), marksAreOrders, figuresAreOrders, marking.address,
              !sheet.isEmpty() && hasKey(job, QStringLiteral("customer")) && !s_order->custAddress().isEmpty());

    // The posting sends one sheet per worksheet type, each item typed by
    // its product.
    for (int i = 0; items && i < items->count(); ++i)
        items->at(i)->wsType = Utils::worksheetTypeIn(items->at(i)->bl_product());
    if (items && items->count() > 0) {
        const QString type = items->at(0)->wsType;
        checkHtml(documents.workSheet(&type), QStringLiteral("worksheet of type ") + type, marksAreOrders,
                  figuresAreOrders, -1, false);
    }

    // The posting makes the CSV with a fresh builder.
    Documents plain(s_order);
    FuzzSupport::resetMessages();
    const QByteArray csv = plain.csvExport();
    checkCsv(csv, size, QStringLiteral("csv"));
    if (figuresAreOrders)
        checkNoBrokenFigure(utf8Text(csv), QStringLiteral("csv"));
    checkSummary(plain.orderSummary(), QStringLiteral("summary"));
    return 0;
}
