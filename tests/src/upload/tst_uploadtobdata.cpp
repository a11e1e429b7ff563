#include "filesizelimit.h"
#include "testsupport.h"

#include "supplierpeers.h"

#include "appsettings.h"
#include "clock.h"
#include "supplieritem.h"
#include "uploadtobdata.h"
#include "utils.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>

// The Blindata order document and its upload. The supplier makes from this
// document, so it is compared element by element, attribute by attribute,
// in order, with a golden file, both read by Python's own XML parser; the
// upload is compared byte for byte on a real FTP server and a real HTTPS
// server on loopback.

using namespace SupplierPeers;

namespace {

// One line per element in document order: its depth, its name and its
// attributes in the order the document gives them.
const char *kOutlineScript = R"PY(
import sys, xml.etree.ElementTree as ET
def walk(e, depth):
    print('  ' * depth + e.tag + ''.join(' %s=%r' % (k, v) for k, v in e.attrib.items()))
    for child in e:
        walk(child, depth + 1)
walk(ET.parse(sys.argv[1]).getroot(), 0)
)PY";

const QString ftpPassword = QStringLiteral("edi-pass:7/x@z");
const QString readerPassword = QStringLiteral("reader-pass-31");
const QString httpsPassword = QStringLiteral("https-pass-99");

QString fixturePath(const QString &name)
{
    return TestSupport::dataPath(QStringLiteral("edi/") + name);
}

QJsonObject fixtureOrder()
{
    return QJsonDocument::fromJson(TestSupport::readFile(fixturePath(QStringLiteral("order.json")))).object();
}

QString outline(const QString &path)
{
    QByteArray out;
    QByteArray err;
    const int rc = TestSupport::runPython(QString::fromUtf8(kOutlineScript), {path}, &out, 60000, &err);
    if (rc != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(err);
    return QString::fromUtf8(out);
}

// Attributes of the first element of that name, as "name=value" in order.
QStringList attributesOf(const QString &path, const QString &element)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no file)")};
    QXmlStreamReader reader(&f);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element) {
            QStringList result;
            for (const QXmlStreamAttribute &a : reader.attributes())
                result << a.name().toString() + QLatin1Char('=') + a.value().toString();
            return result;
        }
    }
    return {QStringLiteral("(no element)")};
}

// xmllint's verdict on a file: "" when it is well-formed XML.
QString xmllintErrors(const QString &path)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!xmllint.waitForFinished(20000))
        return QStringLiteral("xmllint did not finish");
    return xmllint.exitCode() == 0 ? QString() : QString::fromUtf8(xmllint.readAllStandardError());
}

QStringList filtered(const QStringList &attributes, const QString &part)
{
    QStringList result;
    for (const QString &a : attributes) {
        if (a.section(QLatin1Char('='), 0, 0).contains(part))
            result << a;
    }
    return result;
}

} // namespace

class TestUploadToBdata : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 5), QTime(8, 7, 6))};
    LoopbackPeer m_ftp;
    LoopbackPeer m_https;

    QString ftpHome() const { return m_dir.filePath(QStringLiteral("ftp/edi")); }

    // The account's edi.cfg with these extra lines in its [other] group.
    static void writeEdiCfg(const QString &other)
    {
        QByteArray text("[General]\nediEnabled=true\nediRemote=Blindata\n");
        if (!other.isEmpty())
            text += "[other]\n" + other.toUtf8() + '\n';
        QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/edi.cfg"), text));
    }

    // An order file of the fixture with some keys replaced (a null value
    // removes the key).
    QString orderFile(const QJsonObject &changes = QJsonObject(), const QJsonObject &propChanges = QJsonObject())
    {
        QJsonObject doc = fixtureOrder();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                doc.remove(it.key());
            else
                doc.insert(it.key(), it.value());
        }
        QJsonObject props = doc.value(QLatin1String("props")).toObject();
        for (auto it = propChanges.begin(); it != propChanges.end(); ++it) {
            if (it.value().isNull())
                props.remove(it.key());
            else
                props.insert(it.key(), it.value());
        }
        doc.insert(QStringLiteral("props"), props);
        const QString path = m_dir.filePath(QStringLiteral("orders/") + doc.value(QLatin1String("orderID")).toString().replace(QLatin1Char('/'), QLatin1Char('_')));
        TestSupport::writeFile(path, QJsonDocument(doc).toJson(QJsonDocument::Compact));
        return path;
    }

    // The account of the loopback FTP peer.
    void fillFtpAccount(SupplierItem &account)
    {
        fillAccount(account);
        account.update_ediScheme(QStringLiteral("ftp"));
        account.update_ediUrl(QStringLiteral("127.0.0.1:%1").arg(m_ftp.port()));
        account.update_ediUser(QStringLiteral("edi"));
        account.update_ediPass(ftpPassword);
    }

    static void fillAccount(SupplierItem &account, const QString &code = QStringLiteral("ACME01"),
                            const QString &name = QStringLiteral("Blinds Ltd"))
    {
        account.update_name(QStringLiteral("Blindata"));
        account.update_accntCode(code);
        account.update_accntName(name);
    }

    // The export of the fixture order with its header attributes.
    QStringList headerOf(const QJsonObject &changes, const QJsonObject &propChanges = QJsonObject())
    {
        SupplierItem account;
        fillAccount(account);
        UploadToBdata exporter;
        exporter.setAccount(&account);
        if (!exporter.velaToBlindataXml(orderFile(changes, propChanges)))
            return {exporter.lastError()};
        return attributesOf(exporter.exportFile(), QStringLiteral("TEDIOrderHeader_Details"));
    }

    // One attribute of every detail line of the export, with one key of the
    // fixture's first item set to this value.
    QStringList detailsAttribute(const QString &key, const QJsonValue &value, const QString &attribute)
    {
        QJsonObject doc = fixtureOrder();
        QJsonArray items = doc.value(QLatin1String("items")).toArray();
        QJsonObject first = items.at(0).toObject();
        first.insert(key, value);
        items.replace(0, first);
        doc.insert(QStringLiteral("items"), items);
        const QString path = m_dir.filePath(QStringLiteral("orders/") + key);
        if (!TestSupport::writeFile(path, QJsonDocument(doc).toJson()))
            return {QStringLiteral("(not written)")};
        SupplierItem account;
        fillAccount(account);
        UploadToBdata exporter;
        exporter.setAccount(&account);
        if (!exporter.velaToBlindataXml(path))
            return {exporter.lastError()};
        QFile f(exporter.exportFile());
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("(no file)")};
        QXmlStreamReader reader(&f);
        QStringList values;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("TEDIOrderDetails_Details"))
                values << reader.attributes().value(attribute).toString();
        }
        return values;
    }

private slots:
    void initTestCase()
    {
        Utils::init();
        Clock::install(&m_clock);
        QVERIFY(m_dir.isValid());
        QVERIFY(startFtp(m_ftp, {{QStringLiteral("edi"), ftpPassword, ftpHome(), QStringLiteral("elradfmw")},
                                 {QStringLiteral("reader"), readerPassword, m_dir.filePath(QStringLiteral("ftp/reader")),
                                  QStringLiteral("elr")}}));
        QVERIFY(makeTrustedCertificate(m_dir.path()));
        QVERIFY(startHttps(m_https, m_dir.path(), QStringLiteral("shop"), httpsPassword));
    }

    void cleanupTestCase()
    {
        Clock::install(nullptr);
        QFile::remove(Utils::cfgFolder + QStringLiteral("/edi.cfg"));
    }

    void init()
    {
        for (const char *key : {"ordpre", "orderpost", "vr_d", "userName_s", "totPrices_b"})
            Utils::settings->remove(QString::fromLatin1(key));
        writeEdiCfg(QString());
        QDir(Utils::dataFolder + QStringLiteral("/tmp")).removeRecursively();
        QDir(ftpHome()).removeRecursively();
        QDir().mkpath(ftpHome());
        m_ftp.clearRequests();
        m_https.clearRequests();
    }

    // The whole document for the fixture order under each way an account
    // can set up its export.
    void goldenDocument_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("accntCode");
        QTest::addColumn<QString>("golden");

        QTest::newRow("no prices") << "" << QVariantMap() << "ACME01" << "plain.xml";
        QTest::newRow("prices with VAT, notes, sales person")
            << "inc_prices=true\ntotPrices_b=true\nwsnotes_b=true\nsalesperson_b=true"
            << QVariantMap{{"userName_s", "Anna Smith"}, {"vr_d", 17.5}} << "ACME01" << "withvat.xml";
        QTest::newRow("prices without VAT, own numbering, chosen account")
            << "inc_pricesExVat=true\ntotPricesExVat=true"
            << QVariantMap{{"ordpre", "Q"}, {"orderpost", "41"}, {"vr_d", 17.5}, {"userName_s", "Anna Smith"}}
            << "list" << "exvat.xml";
    }

    void goldenDocument()
    {
        QFETCH(QString, other);
        QFETCH(QVariantMap, settings);
        QFETCH(QString, accntCode);
        QFETCH(QString, golden);
        writeEdiCfg(other);
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
            Utils::settings->setValue(it.key(), it.value());

        SupplierItem account;
        fillAccount(account, accntCode);
        UploadToBdata exporter;
        exporter.setAccount(&account);
        QVERIFY2(exporter.velaToBlindataXml(orderFile()), qPrintable(exporter.lastError()));
        QCOMPARE(exporter.exportFile(), Utils::dataFolder + QStringLiteral("/tmp/EDI-Q1041.xml"));

        const QByteArray written = TestSupport::readFile(exporter.exportFile());
        QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Transfer>"));
        const QString errors = xmllintErrors(exporter.exportFile());
        QVERIFY2(errors.isEmpty(), qPrintable(errors));

        const QString got = outline(exporter.exportFile());
        const QString want = outline(fixturePath(golden));
        if (got != want)
            qWarning().noquote() << "written:\n" + got + "\nexpected:\n" + want;
        QCOMPARE(got, want);
    }

    // A postcode written with a blank is split there; one without a blank
    // loses its last three characters to the second part when it is long
    // enough, and goes whole into the first part when not.
    void postcodeSplitting_data()
    {
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QStringList>("attributes");
        QTest::newRow("with a blank") << "AB12 3CD" << QStringList{"DelPostCodePart1_=AB12", "DelPostCodePart2_=3CD"};
        QTest::newRow("six without a blank") << "AB123C"
                                             << QStringList{"DelPostCodePart2_=23C", "CustomerPostCodePart2_=23C",
                                                            "DelPostCodePart1_=AB1", "CustomerPostCodePart1_=AB1"};
        QTest::newRow("three characters") << "W1A" << QStringList{"DelPostCodePart1_=W1A", "CustomerPostCodePart1_=W1A"};
        QTest::newRow("none") << "" << QStringList();
    }

    void postcodeSplitting()
    {
        QFETCH(QString, postcode);
        QFETCH(QStringList, attributes);
        SupplierItem account;
        fillAccount(account);
        UploadToBdata exporter;
        exporter.setAccount(&account);
        const QJsonValue value = postcode.isEmpty() ? QJsonValue() : QJsonValue(postcode);
        QVERIFY(exporter.velaToBlindataXml(orderFile({{"custPcode", value}})));
        QCOMPARE(filtered(attributesOf(exporter.exportFile(), QStringLiteral("TEDIOrderDetails_Details")),
                          QStringLiteral("PostCode")),
                 attributes);
    }

    // What the header says of the order: a quote is marked as one whatever
    // its document holds, a fitting date is the required date, the totals
    // the account sends, and the delivery and payment choices of the
    // customer page.
    void headerRules_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QJsonObject>("propChanges");
        QTest::addColumn<QString>("other"); // lines of edi.cfg's [other]
        QTest::addColumn<QStringList>("header");

        const QStringList common{"PurchaseOrderNumber_=Q1041", "CustomerReference_=Kitchen refit 77"};
        const QStringList tail{"isDetailSameDayDespatch_=TRUE", "ReceiptTypeName_=Card"};
        QTest::newRow("confirmed order") << QJsonObject() << QJsonObject() << ""
                                         << common + QStringList{"OrderDate_=04/03/2026", "RequiredDate_=20/03/2026"} + tail;
        QTest::newRow("quote") << QJsonObject{{"confirm", false}} << QJsonObject() << ""
                               << common + QStringList{"OrderType_=Quotation", "OrderDate_=04/03/2026", "RequiredDate_=20/03/2026"} + tail;
        QTest::newRow("no confirm key") << QJsonObject{{"confirm", QJsonValue()}} << QJsonObject() << ""
                                        << common + QStringList{"OrderType_=Quotation", "OrderDate_=04/03/2026", "RequiredDate_=20/03/2026"} + tail;
        QTest::newRow("survey appointment, priority, no pay type")
            << QJsonObject{{"apType", "survey"}} << QJsonObject{{"delType_s", "Priority"}, {"paytype", QJsonValue()}} << ""
            << common + QStringList{"OrderDate_=04/03/2026", "isTwoDayDespatch_=TRUE"};
        QTest::newRow("fitting in any case, no date, address as reference")
            << QJsonObject{{"apType", "FITTING"}, {"date", QJsonValue()}, {"custAdd", QJsonValue()}}
            << QJsonObject{{"delType_s", "same day"}} << ""
            << QStringList{"PurchaseOrderNumber_=Q1041", "CustomerReference_=Mrs Jane Doe", "RequiredDate_=20/03/2026",
                           "ReceiptTypeName_=Card"};
        const QStringList dates{"OrderDate_=04/03/2026", "RequiredDate_=20/03/2026"};
        QTest::newRow("totals with VAT, nothing paid yet")
            << QJsonObject{{"deposit", QJsonValue()}} << QJsonObject() << "totPrices_b=true"
            << common + dates + QStringList{"TotalPrice_=430.50"} + tail;
        // The rate the order was priced at, where it keeps one, not the
        // device's rate of today.
        QTest::newRow("totals without VAT at the order's own rate")
            << QJsonObject{{"calc", QJsonObject{{"vatRate", "5"}}}} << QJsonObject() << "totPricesExVat_b=true"
            << common + dates + QStringList{"TotalPrice_=457.62", "DepositPrice_=50.00"} + tail;
        QTest::newRow("totals without VAT at the device's rate")
            << QJsonObject() << QJsonObject() << "totPricesExVat=true"
            << common + dates + QStringList{"TotalPrice_=400.42", "DepositPrice_=50.00"} + tail;
    }

    void headerRules()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QJsonObject, propChanges);
        QFETCH(QString, other);
        QFETCH(QStringList, header);
        writeEdiCfg(other);
        QCOMPARE(headerOf(changes, propChanges), header);
    }

    // The time of the export is the order's date, else its appointment,
    // else now.
    void createTime_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QStringList>("sender");
        QTest::newRow("order date") << QJsonObject() << QStringList{"CreateDate_=04/3/2026", "CreateTime_=09:05:06"};
        QTest::newRow("appointment") << QJsonObject{{"date", QJsonValue()}}
                                     << QStringList{"CreateDate_=20/3/2026", "CreateTime_=10:30:00"};
        QTest::newRow("now") << QJsonObject{{"date", QJsonValue()}, {"apmnt", QJsonValue()}}
                             << QStringList{"CreateDate_=05/3/2026", "CreateTime_=08:07:06"};
    }

    void createTime()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QStringList, sender);
        SupplierItem account;
        fillAccount(account);
        UploadToBdata exporter;
        exporter.setAccount(&account);
        QVERIFY(exporter.velaToBlindataXml(orderFile(changes)));
        QCOMPARE(filtered(attributesOf(exporter.exportFile(), QStringLiteral("TEDISenderInformation_Details")),
                          QStringLiteral("Create")),
                 sender);
    }

    // Quantities: an item's multiple, 1 when it has none. A number rounds,
    // a text counts only as a whole number, and a count no int holds is
    // none.
    void quantityFromTheItem_data()
    {
        QTest::addColumn<QJsonValue>("mult");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("number") << QJsonValue(4) << "4";
        QTest::newRow("text") << QJsonValue("3") << "3";
        QTest::newRow("number with a fraction") << QJsonValue(2.5) << "3";
        QTest::newRow("text with a fraction") << QJsonValue("2.5") << "1";
        QTest::newRow("none") << QJsonValue(0) << "1";
        QTest::newRow("text that is no number") << QJsonValue("nan") << "1";
        QTest::newRow("beyond an int") << QJsonValue(5e9) << "1";
        QTest::newRow("beyond any integer") << QJsonValue(1e300) << "1";
        QTest::newRow("below any integer") << QJsonValue(-1e300) << "1";
    }

    void quantityFromTheItem()
    {
        QFETCH(QJsonValue, mult);
        QFETCH(QString, quantity);
        QCOMPARE(detailsAttribute(QStringLiteral("mult"), mult, QStringLiteral("Quantity_")),
                 (QStringList{quantity, "1", "1"}));
    }

    // An option's count is written as that many elements: a count that an
    // order file may hold but no order has would fill the disk, so the
    // export is refused, saying why, and nothing is left to upload.
    void optionCountsBeyondAFileRefused()
    {
        QJsonObject doc = fixtureOrder();
        QJsonArray items = doc.value(QLatin1String("items")).toArray();
        QJsonObject first = items.at(0).toObject();
        QJsonArray options = first.value(QLatin1String("options")).toArray();
        QJsonObject motor = options.at(1).toObject();
        motor.insert(QStringLiteral("mult"), 2000000000);
        options.replace(1, motor);
        first.insert(QStringLiteral("options"), options);
        items.replace(0, first);
        doc.insert(QStringLiteral("items"), items);
        const QString path = m_dir.filePath(QStringLiteral("orders/optioncount"));
        QVERIFY(TestSupport::writeFile(path, QJsonDocument(doc).toJson()));
        SupplierItem account;
        fillAccount(account);
        UploadToBdata exporter;
        exporter.setAccount(&account);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^No export of order ")));
        QVERIFY(!exporter.velaToBlindataXml(path));
        QCOMPARE(exporter.lastError(), QStringLiteral("Failed to write the export EDI-%1.xml: an option's quantity is more than a file can list.")
                                           .arg(doc.value(QLatin1String("orderID")).toString()));
        QVERIFY(!QFileInfo::exists(exporter.exportFile()));
    }

    // The item's width as the export writes it: a number rounds, a text
    // counts as a whole number, and a number that no integer holds is 0
    // rather than whatever an undefined conversion gives.
    void widthFromTheItem_data()
    {
        QTest::addColumn<QJsonValue>("width");
        QTest::addColumn<QString>("written");
        QTest::newRow("number") << QJsonValue(1200) << "1200";
        QTest::newRow("number with a fraction") << QJsonValue(1200.6) << "1201";
        QTest::newRow("text") << QJsonValue("1500") << "1500";
        QTest::newRow("text that is no whole number") << QJsonValue("15.5") << "0";
        QTest::newRow("beyond an int") << QJsonValue(5e9) << "5000000000";
        QTest::newRow("beyond any integer") << QJsonValue(1e30) << "0";
        QTest::newRow("below any integer") << QJsonValue(-1e30) << "0";
    }

    void widthFromTheItem()
    {
        QFETCH(QJsonValue, width);
        QFETCH(QString, written);
        QCOMPARE(detailsAttribute(QStringLiteral("width"), width, QStringLiteral("Width_")).value(0), written);
    }

    // Texts the order may hold that XML cannot carry as they are: the export
    // is still written, well-formed, with the rest of the text.
    void textsThatXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("key"); // "notes" of the first item, or the order's "jobNotes"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");

        const QString x199(199, QLatin1Char('x'));
        const QString smile = QString::fromUtf8("\xF0\x9F\x99\x82");
        QTest::newRow("line break of a word processor") << "notes" << "Fit inside\vthe recess" << "Fit inside the recess";
        QTest::newRow("page break and other controls") << "notes" << "a\fb\x01" "c\x1F" "d" << "a b c d";
        QTest::newRow("tab and line breaks kept") << "notes" << "a\tb\nc\r\nd" << "a\tb\nc\r\nd";
        QTest::newRow("a character of two code units") << "notes" << "Bay " + smile << "Bay " + smile;
        QTest::newRow("cut at the limit inside such a character") << "notes" << x199 + smile + "y" << x199;
        QTest::newRow("half a character alone") << "notes" << QString("a") + QChar(0xD83D) + "b" + QChar(0xDE42) << "ab";
        QTest::newRow("no character") << "notes" << QString("a") + QChar(0xFFFF) + "b" + QChar(0xFFFE) << "ab";
        QTest::newRow("order note") << "jobNotes" << "Gate code\v1234" << "Gate code 1234";
    }

    void textsThatXmlCannotCarry()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, written);
        writeEdiCfg(QStringLiteral("wsnotes_b=true"));
        QJsonObject changes;
        if (key == QLatin1String("jobNotes")) {
            changes.insert(key, text);
        } else {
            QJsonArray items = fixtureOrder().value(QLatin1String("items")).toArray();
            QJsonObject first = items.at(0).toObject();
            first.insert(key, text);
            items.replace(0, first);
            changes.insert(QStringLiteral("items"), items);
        }
        SupplierItem account;
        fillAccount(account);
        UploadToBdata exporter;
        exporter.setAccount(&account);
        QVERIFY2(exporter.velaToBlindataXml(orderFile(changes)), qPrintable(exporter.lastError()));
        const QString errors = xmllintErrors(exporter.exportFile());
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        const bool header = key == QLatin1String("jobNotes");
        const QStringList attributes = attributesOf(
            exporter.exportFile(), header ? QStringLiteral("TEDIOrderHeader_Details") : QStringLiteral("TEDIOrderDetails_Details"));
        QCOMPARE(filtered(attributes, header ? QStringLiteral("OrderNote_") : QStringLiteral("SpecialInstructions_")),
                 QStringList{(header ? QStringLiteral("OrderNote_=") : QStringLiteral("SpecialInstructions_=")) + written});
    }

    // An order that cannot be read is an error, never an export of
    // nothing; so is an order ID that is not one file name.
    void unreadableOrder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << QByteArray() << "The order file could not be read: absent";
        QTest::newRow("empty") << QByteArray("") << "The order file could not be read: absent";
        QTest::newRow("not JSON") << QByteArray("{\"orderID\": ") << "The order file could not be read: absent";
        QTest::newRow("ID with a folder") << QByteArray("{\"orderID\": \"../Q1041\"}")
                                          << "The order ID is not a valid file name: ../Q1041";
        QTest::newRow("no ID") << QByteArray("{\"custName\": \"x\"}") << "The order ID is not a valid file name: ";
    }

    void unreadableOrder()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const QString path = m_dir.filePath(QStringLiteral("orders/absent"));
        QFile::remove(path);
        if (!content.isNull())
            QVERIFY(TestSupport::writeFile(path, content));
        SupplierItem account;
        fillAccount(account);
        UploadToBdata exporter;
        QCOMPARE(exporter.uploadOrder(path, &account), error);
        QVERIFY(QDir(Utils::dataFolder + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
        QVERIFY(events(m_ftp, QStringLiteral("login")).isEmpty());
    }

    // An export that cannot be written is an error; the older export of
    // the same order never goes in its place.
    void exportThatCannotBeWritten()
    {
        const QString target = Utils::dataFolder + QStringLiteral("/tmp/EDI-Q1041.xml");
        QVERIFY(QDir().mkpath(target + QStringLiteral("/in-the-way")));
        SupplierItem account;
        fillFtpAccount(account);
        UploadToBdata exporter;
        const QString error = exporter.uploadOrder(orderFile(), &account);
        QVERIFY2(error.startsWith(QLatin1String("Failed to remove the older export EDI-Q1041.xml")), qPrintable(error));
        QVERIFY(events(m_ftp, QStringLiteral("stored")).isEmpty());
        QDir(target).removeRecursively();

        // A stale export is replaced, not kept.
        QVERIFY(TestSupport::writeFile(target, "<stale/>"));
        QCOMPARE(exporter.uploadOrder(orderFile(), &account), QString());
        QVERIFY(!TestSupport::readFile(target).contains("stale"));
        QCOMPARE(TestSupport::readFile(ftpHome() + QStringLiteral("/EDI-Q1041.xml")), TestSupport::readFile(target));
    }

    // A full disk while the export is written: the posting hears why, the
    // supplier gets nothing (neither a cut-off export nor an older one) and
    // no part of it is left; with space back the same export goes whole.
    void exportOnAFullDisk_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::newRow("nothing fits") << "0";
        QTest::newRow("a few bytes") << "3";
        QTest::newRow("inside the export") << "half";
    }
    void exportOnAFullDisk()
    {
        QFETCH(QString, limit);
        const QString target = Utils::dataFolder + QStringLiteral("/tmp/EDI-Q1041.xml");
        SupplierItem account;
        fillFtpAccount(account);
        QCOMPARE(UploadToBdata().uploadOrder(orderFile(), &account), QString());
        const QByteArray whole = TestSupport::readFile(target);
        QVERIFY(whole.contains("</Transfer>"));
        QVERIFY(QFile::remove(ftpHome() + QStringLiteral("/EDI-Q1041.xml")));
        m_ftp.clearRequests();
        QVERIFY(TestSupport::writeFile(target, "<stale/>"));

        UploadToBdata exporter;
        const QString order = orderFile();
        QString error;
        {
            FileSizeLimit full{limit == QLatin1String("half") ? rlim_t(whole.size() / 2) : rlim_t(limit.toULong())};
            QVERIFY(full.isSet());
            error = exporter.uploadOrder(order, &account);
        }
        QVERIFY2(error.startsWith(QLatin1String("Failed to write the export EDI-Q1041.xml: ")) && error.contains("File too large"),
                 qPrintable(error));
        QVERIFY(events(m_ftp, QStringLiteral("stored")).isEmpty());
        QVERIFY(!QFileInfo::exists(ftpHome() + QStringLiteral("/EDI-Q1041.xml")));
        QCOMPARE(QDir(Utils::dataFolder + QStringLiteral("/tmp")).entryList({QStringLiteral("EDI-Q1041*")}, QDir::Files | QDir::Hidden),
                 QStringList());

        // Each posting makes its own exporter.
        QCOMPARE(UploadToBdata().uploadOrder(order, &account), QString());
        QCOMPARE(TestSupport::readFile(ftpHome() + QStringLiteral("/EDI-Q1041.xml")), whole);
    }

    // The export arrives byte for byte as written, under the account's
    // remote name, by FTP or by HTTPS, whichever way the address is written.
    void uploadArrivesWhole_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("edipath");
        QTest::addColumn<QString>("remoteName");
        QTest::newRow("ftp address with scheme and slashes") << "ftp" << "ftp://127.0.0.1:%1/" << "" << "EDI-Q1041.xml";
        QTest::newRow("ftp host and port, own prefix") << "FTP" << "127.0.0.1:%1" << "VM_" << "VM_Q1041.xml";
        QTest::newRow("https") << "https" << "127.0.0.1:%1" << "" << "EDI-Q1041.xml";
        QTest::newRow("https address with scheme") << "https" << "https://127.0.0.1:%1/" << "orders-" << "orders-Q1041.xml";
    }

    void uploadArrivesWhole()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, address);
        QFETCH(QString, edipath);
        QFETCH(QString, remoteName);
        const bool https = scheme == QLatin1String("https");
        QByteArray cfg("[General]\nediEnabled=true\n");
        if (!edipath.isEmpty())
            cfg += "edipath=" + edipath.toUtf8() + '\n';
        QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/edi.cfg"), cfg));

        SupplierItem account;
        fillAccount(account);
        account.update_ediScheme(scheme);
        account.update_ediUrl(address.arg(https ? m_https.port() : m_ftp.port()));
        account.update_ediUser(https ? QStringLiteral("shop") : QStringLiteral("edi"));
        account.update_ediPass(https ? httpsPassword : ftpPassword);
        UploadToBdata exporter;
        QCOMPARE(exporter.uploadOrder(orderFile(), &account), QString());
        const QByteArray written = TestSupport::readFile(exporter.exportFile());
        QVERIFY(written.contains("<Transfer>"));
        if (https) {
            const QList<QJsonObject> requests = m_https.requests();
            QVERIFY(!requests.isEmpty());
            const QJsonObject last = requests.last();
            QVERIFY(last.value(QLatin1String("authorised")).toBool());
            QCOMPARE(last.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
            QCOMPARE(last.value(QLatin1String("path")).toString(), QLatin1Char('/') + remoteName);
            QCOMPARE(QByteArray::fromBase64(last.value(QLatin1String("body")).toString().toLatin1()), written);
        } else {
            QCOMPARE(TestSupport::readFile(ftpHome() + QLatin1Char('/') + remoteName), written);
            const QList<QJsonObject> stored = events(m_ftp, QStringLiteral("stored"));
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().value(QLatin1String("path")).toString(), remoteName);
        }
    }

    // Refusals and bad settings reach the user as a text that names no
    // password; the password reaches no log line either.
    void uploadErrors_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("logged");

        QTest::newRow("read-only login") << "ftp" << "127.0.0.1:%1" << "reader" << readerPassword
                                         << "Uploading file failed:\nNot enough privileges." << "ftp://reader:***@127.0.0.1";
        QTest::newRow("wrong password") << "ftp" << "127.0.0.1:%1" << "edi" << "not-the-password-5"
                                        << "Logging in to 127.0.0.1 failed: authentication required" << "";
        QTest::newRow("https wrong password") << "https" << "127.0.0.1:%1" << "shop" << "not-the-password-6"
                                              << "Host requires authentication" << "";
        QTest::newRow("other scheme") << "sftp" << "127.0.0.1:%1" << "edi" << ftpPassword
                                      << "UploadTo3rdParty: No valid ediScheme" << "";
        QTest::newRow("port that is no number") << "ftp" << "127.0.0.1:ftp" << "edi" << ftpPassword
                                                << "UploadTo3rdParty: No valid ediAddress port" << "";
        QTest::newRow("no host") << "ftp" << "ftp:///" << "edi" << ftpPassword << "UploadTo3rdParty: No valid ediAddress"
                                 << "";
        QTest::newRow("ftp without a port") << "ftp" << "127.0.0.1" << "edi" << ftpPassword << "*"
                                            << "transferring to  127.0.0.1 21 edi";
        QTest::newRow("https without a port") << "https" << "127.0.0.1" << "shop" << httpsPassword << "*"
                                              << "transferring to  127.0.0.1 443 shop";
    }

    void uploadErrors()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, address);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(QString, logged);
        SupplierItem account;
        fillAccount(account);
        account.update_ediScheme(scheme);
        const bool https = scheme == QLatin1String("https");
        account.update_ediUrl(address.contains(QLatin1String("%1")) ? address.arg(https ? m_https.port() : m_ftp.port())
                                                                     : address);
        account.update_ediUser(user);
        account.update_ediPass(password);
        LogCapture log;
        UploadToBdata exporter;
        const QString text = exporter.uploadOrder(orderFile(), &account);
        if (error == QLatin1String("*"))
            QVERIFY(!text.isEmpty()); // nothing listens on the standard port here
        else
            QCOMPARE(text, error);
        if (!logged.isEmpty())
            QVERIFY2(log.all().contains(logged), qPrintable(log.all()));
        QVERIFY2(!text.contains(password), qPrintable(text));
        QVERIFY2(!log.all().contains(password), qPrintable(log.all()));
        QVERIFY2(!log.all().contains(QString::fromLatin1(QUrl::toPercentEncoding(password))), qPrintable(log.all()));
        QVERIFY(events(m_ftp, QStringLiteral("stored")).isEmpty());
    }
};

VELA_TEST_MAIN(TestUploadToBdata)
#include "tst_uploadtobdata.moc"
