// The order object's services for the pages: print files and printing a
// saved order, the signature from an image file, the newest diagnostic log,
// a pasted contact block, the supplier system's accounts and the partner
// suppliers that quote for the order's products.
#include "appsettings.h"
#include "documents.h"
#include "filesizelimit.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

namespace {

// Rebuilt on each call rather than kept in a constant, so it follows Utils::dataFolder once
// initTestCase has moved the data path to the temporary folder.
QString printFolder()
{
    return Utils::dataFolder + QStringLiteral("/print");
}

// Hidden files are listed too, so a half-written temporary file left behind makes a comparison
// fail. Folders are not listed, so a test that cares about them has to check for them itself. A
// print folder that does not exist gives an empty list, the same as an empty one.
QStringList printFiles()
{
    return QDir(printFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The smallest saved order the print tests need, with one item. The "confirm" flag decides whether
// a customer document is named Quote_ or Order_, and the customer's name is the text the tests
// look for in the document.
QByteArray orderBytes(const QString &id, bool confirmed, const QString &name)
{
    const QJsonObject doc{{"orderID", id},
                          {"custName", name},
                          {"custAddr", name + "\n1 High Street"},
                          {"confirm", confirmed},
                          {"date", "2026-12-02 10:00:00"},
                          {"items", QJsonArray{QJsonObject{{"room", "Lounge"},
                                                           {"width", 1000},
                                                           {"drop", 1200},
                                                           {"product", "Roller"},
                                                           {"range", "Alpha"},
                                                           {"color", "Blue"},
                                                           {"item_price", "80.00"}}}}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// Encodes a plain picture in the asked format. Width and height differ, 24 by 8, so the size check
// after decoding would also notice swapped sides. The pixels carry no alpha, which lets the same
// picture go through JPG and BMP.
QByteArray imageBytes(const char *format)
{
    QImage image(24, 8, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// Qt Test calls init before every test function and, where there is a matching _data function,
// before each of its rows. The tests share the folders and settings held by Utils, all under
// m_data, so a test that writes outside the print and orders folders removes its own files at the
// end.
class TestOrderViews : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Owns the models that createModels makes for m_order. It is declared before m_order because
    // members are destroyed in reverse order, so the order goes first and never outlives its
    // models.
    std::unique_ptr<QObject> m_modelParent;
    std::unique_ptr<VelaOrder> m_order;
    // The URLs that reached openFile since the last init, in the order they were opened. An empty
    // list is how a test knows that nothing was shown to the user.
    QList<QUrl> m_opened;

    // Appends to the order's own model, so an item's index equals the number of addItem calls
    // before it. The raw pointer is only good within the current test, because init replaces the
    // order and its models.
    VelaOrderItem *addItem(const QString &product)
    {
        auto *item = new VelaOrderItem(m_order.get());
        item->set_room(QStringLiteral("Lounge"));
        item->set_bl_product(product);
        m_order->orderItemsModel()->append(item);
        return item;
    }

public slots:
    // Stands in for the desktop's handler of local files.
    void openFile(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase()
    {
        // The settings object has to exist before "datapath" can be written to it, hence this
        // first call. The second call below makes Utils take up its folders from that path;
        // without it the tests would work in the folders chosen first.
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        Utils::settings->setValue(QStringLiteral("fixMissingCodes"), false);
        QVERIFY(TestSupport::installDocumentTemplates());
        // The handler is found by its name at run time, so the text must match the slot openFile,
        // which has to stay a public slot. With it in place, opening a print only adds to m_opened
        // and starts no browser.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openFile");
    }

    // Qt keeps a plain pointer to the handler object, so it must be taken out before this test
    // object is destroyed.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        // Prints and saved orders of the previous row would otherwise count in printFiles and in
        // the checks for saved files.
        Utils::removeDir(printFolder());
        QDir(Utils::ordersFolder).removeRecursively();
        // The names are joined directly to Utils::ordersFolder, which therefore ends with a
        // separator. mkpath also brings back the orders folder itself, removed on the line before.
        for (const char *sub : {"in", "post", "posted", "xfer", "b"})
            QDir().mkpath(Utils::ordersFolder + QLatin1String(sub));
        m_opened.clear();
        // The old order must go before the next line, where assigning a new parent deletes the old
        // one together with the models the order still points to.
        m_order.reset();
        m_modelParent = std::make_unique<QObject>();
        m_order = std::make_unique<VelaOrder>();
        m_order->createModels(nullptr, m_modelParent.get());
    }

    // ---- print files ------------------------------------------------------

    void printHtml_data()
    {
        // printHtml is handed only an ID, a type and the text, so it cannot tell a quote from an
        // order: type 0 gives Order_ and the other types here give Worksheet_. The Quote_ name
        // comes up only in printOrder_data, where the saved order is read.
        QTest::addColumn<QString>("orderID");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("customer document") << "240514-me-3" << 0 << "Order_240514-me-3.html";
        QTest::newRow("worksheet") << "240514-me-3" << 1 << "Worksheet_240514-me-3.html";
        QTest::newRow("any other type is a worksheet") << "Q1041" << 7 << "Worksheet_Q1041.html";
        // The URL is made from the path, so a "#" stays part of the name.
        QTest::newRow("name with a hash") << "A#1 %2" << 0 << "Order_A#1 %2.html";
    }
    void printHtml()
    {
        QFETCH(QString, orderID);
        QFETCH(int, type);
        QFETCH(QString, file);
        // The é is there for the encoding: it takes two bytes in UTF-8 and one in Latin-1, so the
        // byte comparison at the end fails if the file is written in the local 8-bit form.
        const QString html = QStringLiteral("<html><body>Caf\u00e9 &pound;12</body></html>");
        const QString url = m_order->printHtml(orderID, type, html);
        const QString path = printFolder() + QLatin1Char('/') + file;
        QVERIFY(QUrl(url).isLocalFile());
        QCOMPARE(QUrl(url).toLocalFile(), path);
        QCOMPARE(url, QUrl::fromLocalFile(path).toString());
        QCOMPARE(printFiles(), QStringList{file});
        QCOMPARE(TestSupport::readFile(path), html.toUtf8());
    }

    // Only the newest print file is kept.
    void printHtmlKeepsOnlyTheNewest()
    {
        QVERIFY(!m_order->printHtml("A-1", 0, "<p>one</p>").isEmpty());
        // A subfolder with a file inside shows that the next print clears the folder all the way
        // down and not just its top-level files. printFiles does not list folders, so the last
        // check looks for this one by path.
        QVERIFY(TestSupport::writeFile(printFolder() + "/inner/old.html", "old"));
        QVERIFY(!m_order->printHtml("B-2", 1, "<p>two</p>").isEmpty());
        QCOMPARE(printFiles(), QStringList{"Worksheet_B-2.html"});
        QVERIFY(!QFileInfo::exists(printFolder() + "/inner"));
    }

    // An ID that is no file name, or a print folder that cannot be made,
    // gives no URL and writes nothing.
    void printHtmlFailures_data()
    {
        // The first three rows are refused because of the ID, before the folder matters. In the
        // last row the ID is good, but a plain file sits where the print folder should be.
        QTest::addColumn<QString>("orderID");
        QTest::addColumn<bool>("folderBlocked");
        QTest::newRow("parent folder") << "../outside" << false;
        QTest::newRow("separator") << "a/b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("print folder blocked by a file") << "A-1" << true;
    }
    void printHtmlFailures()
    {
        QFETCH(QString, orderID);
        QFETCH(bool, folderBlocked);
        if (folderBlocked)
            QVERIFY(TestSupport::writeFile(printFolder(), "not a folder"));
        // The message is part of what is tested: Qt Test fails the function if an announced
        // message does not arrive. The two patterns also tell the two reasons for failing apart.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(folderBlocked ? "failed to create" : "Print file refused"));
        QCOMPARE(m_order->printHtml(orderID, 0, "<p>x</p>"), QString());
        // An ID such as "../outside" would climb out of the print folder, and the folder above it
        // is the data folder, so that is where a stray file would land.
        QVERIFY(!QFileInfo::exists(Utils::dataFolder + "/outside.html"));
        QVERIFY(!QFileInfo::exists(Utils::dataFolder + "/Order_...html"));
        if (folderBlocked) {
            // The file in the way belongs to someone else as far as printHtml knows, so it must be
            // left with its content and not be replaced by a folder.
            QCOMPARE(TestSupport::readFile(printFolder()), QByteArray("not a folder"));
            // Removed here because it occupies the print folder's own path and would make later
            // prints fail as well.
            QFile::remove(printFolder());
        } else {
            QCOMPARE(printFiles(), QStringList());
        }
    }

    void printOrder_data()
    {
        // The file name comes from two things: type 0 gives Quote_ or Order_ depending on the
        // saved "confirm" flag, and type 1 gives Worksheet_. The state only says in which folder
        // the order is looked for.
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("quote") << false << int(VelaOrder::Posted) << 0 << "Quote_P-7.html";
        QTest::newRow("order") << true << int(VelaOrder::Posted) << 0 << "Order_P-7.html";
        QTest::newRow("worksheet") << true << int(VelaOrder::Received) << 1 << "Worksheet_P-7.html";
    }
    void printOrder()
    {
        QFETCH(bool, confirmed);
        QFETCH(int, state);
        QFETCH(int, type);
        QFETCH(QString, file);
        // Entries of stateFolders are indexed by the state's number and end with a separator, so
        // the ID can follow directly. A saved order is a file named by its ID alone, without an
        // extension.
        const QString source = Utils::ordersFolder + Utils::stateFolders.at(state) + "P-7";
        QVERIFY(TestSupport::writeFile(source, orderBytes("P-7", confirmed, "Mrs Print")));
        QVERIFY(TestSupport::writeFile(printFolder() + "/Order_old.html", "old"));
        // What the print shows: the document of that order.
        VelaOrder reference;
        QObject referenceModels;
        reference.createModels(nullptr, &referenceModels);
        // A second order object loads the same file, which gives the expected document without
        // copying template text into the test. m_order stays untouched, so printOrder has to do
        // its own loading.
        QVERIFY(reference.loadOrder("P-7", VelaOrder::OrderState(state), false));
        const QString expected = reference.documentHTML(type);
        // Without this check, two equally empty documents would pass the comparison below.
        QVERIFY(expected.contains(QStringLiteral("Mrs Print")));

        m_order->printOrder("P-7", VelaOrder::OrderState(state), type);
        const QString path = printFolder() + QLatin1Char('/') + file;
        QCOMPARE(printFiles(), QStringList{file});
        QCOMPARE(QString::fromUtf8(TestSupport::readFile(path)), expected);
        // The URL arrives through the desktop services handler, so this also proves that the file
        // was opened exactly once.
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        // The printed order is closed again and stays in its folder.
        QCOMPARE(m_order->orderID(), QString());
        QCOMPARE(m_order->orderItemsModel()->count(), 0);
        QVERIFY(QFileInfo::exists(source));
    }

    // The order on screen is saved before another is loaded for printing;
    // a print of an order that is not there opens nothing and leaves it open.
    void printOrderSavesTheOpenOrder()
    {
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "posted/P-8", orderBytes("P-8", true, "Mr Posted")));
        m_order->set_orderID("OPEN-1");
        m_order->set_custName("Typed Just Now");
        // The fields are set directly, so the order is marked as changed by hand; that mark is
        // what makes it one to be saved.
        m_order->set_changed(true);
        m_order->printOrder("P-8", VelaOrder::Posted, 0);
        QCOMPARE(m_opened.size(), 1);
        // An open order is saved directly in the orders folder under its ID, not in one of the
        // state folders, which is why no folder name comes before OPEN-1.
        const QJsonObject saved = QJsonDocument::fromJson(TestSupport::readFile(Utils::ordersFolder + "OPEN-1")).object();
        QCOMPARE(saved.value("custName").toString(), QStringLiteral("Typed Just Now"));

        m_order->set_orderID("OPEN-2");
        m_order->set_changed(true);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to find order"));
        // The order on screen is saved first here too, even though the search for MISSING then
        // fails; the last check finds OPEN-2 on disk.
        m_order->printOrder("MISSING", VelaOrder::Unknown, 0);
        // Still one, the print of P-8 from the first half of the test.
        QCOMPARE(m_opened.size(), 1);
        // The print of P-8 is gone although the second print failed, so the old file is cleared
        // even when no new one follows. A failed print never leaves the previous customer's
        // document to be taken for it.
        QCOMPARE(printFiles(), QStringList());
        QCOMPARE(m_order->orderID(), QStringLiteral("OPEN-2"));
        QVERIFY(QFileInfo::exists(Utils::ordersFolder + "OPEN-2"));
    }

    // A full disk: no print file is made, so nothing cut off is opened;
    // an open order that cannot be saved stays open and nothing else is
    // loaded in its place. With space back the same print is whole.
    void printOnAFullDisk_data()
    {
        // The limit is kept as text because two of its values, "half" and "order", depend on the
        // document's size, which is known only once the test has made the document.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("limit");
        for (const char *op : {"printHtml", "printOrder"}) {
            QTest::addRow("%s, nothing fits", op) << op << "0";
            QTest::addRow("%s, a few bytes", op) << op << "3";
            QTest::addRow("%s, inside the document", op) << op << "half";
        }
        // The limit is one byte less than the document. The smaller open order can be saved, and
        // only the print file fails, right at its end, which is the hardest cut to notice.
        QTest::newRow("printOrder, the open order but not the document") << "printOrder" << "order";
    }
    void printOnAFullDisk()
    {
        QFETCH(QString, op);
        QFETCH(QString, limit);
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "posted/P-9", orderBytes("P-9", true, "Mrs Full")));
        // Gives the expected document for printOrder from a separate object, so that m_order can
        // hold an unsaved order when the print begins.
        VelaOrder reference;
        QObject referenceModels;
        reference.createModels(nullptr, &referenceModels);
        QVERIFY(reference.loadOrder("P-9", VelaOrder::Posted, false));
        // For printHtml the text is made up: 3000 letters and 7 characters of tags, all ASCII, so
        // 3007 bytes. Under "half" the limit is then 1503 bytes, well inside the document.
        const QString html = op == "printHtml" ? QStringLiteral("<p>%1</p>").arg(QString(3000, QLatin1Char('x')))
                                               : reference.documentHTML(0);
        const QByteArray document = html.toUtf8();
        // Keeps the limits apart. With more than 100 bytes, half the document is at least 50, so
        // the "half" rows cannot shrink into the rows for a few bytes.
        QVERIFY2(document.size() > 100, document.constData());
        m_order->set_orderID("OPEN-3");
        m_order->set_custName("Typed Just Now");
        m_order->set_changed(true);
        const rlim_t bytes = limit == "half" ? rlim_t(document.size() / 2)
                             : limit == "order" ? rlim_t(document.size() - 1)
                                                : rlim_t(limit.toULong());
        // Gives both operations the same result, a URL or an empty string. printHtml returns its
        // URL; for printOrder the last URL handed to openFile is taken, so an empty string there
        // means that nothing was opened.
        auto print = [&] {
            if (op == "printHtml")
                return m_order->printHtml("P-9", 0, html);
            m_order->printOrder("P-9", VelaOrder::Posted, 0);
            return m_opened.isEmpty() ? QString() : m_opened.last().toString();
        };
        {
            // The limit holds only inside this block. The checks after it, and above all the
            // second print, need to write freely again. isSet is checked first because without a
            // limit in force the print would simply succeed.
            FileSizeLimit full{bytes};
            QVERIFY(full.isSet());
            QCOMPARE(print(), QString());
        }
        // No cut-off file may stay behind, not even under a hidden temporary name, which
        // printFiles would list.
        QCOMPARE(printFiles(), QStringList());
        QVERIFY(m_opened.isEmpty());
        // Loading an order for printing must not move or lose the saved order, even when the print
        // itself fails.
        QVERIFY(QFileInfo::exists(Utils::ordersFolder + "posted/P-9"));
        // Only a limit of a few bytes keeps the open order from being saved.
        if (op == "printOrder" && (limit == "0" || limit == "3")) {
            // The unsaved text exists only in memory at this point, so loading P-9 over it would
            // lose it. ID, name and changed mark all stay, and no partial OPEN-3 is left on disk.
            QCOMPARE(m_order->orderID(), QStringLiteral("OPEN-3"));
            QCOMPARE(m_order->custName(), QStringLiteral("Typed Just Now"));
            QVERIFY(m_order->changed());
            QVERIFY(!QFileInfo::exists(Utils::ordersFolder + "OPEN-3"));
        }

        // The same call on the same object must work once there is space, which shows that the
        // failed attempt left no state behind that blocks the next one.
        const QUrl url(print());
        QVERIFY(url.isLocalFile());
        QCOMPARE(TestSupport::readFile(url.toLocalFile()), document);
        if (op == "printOrder") {
            // Whether the order was saved during the first print, as under the larger limits, or
            // only during this one, the file must now hold what was typed.
            const QJsonObject saved = QJsonDocument::fromJson(TestSupport::readFile(Utils::ordersFolder + "OPEN-3")).object();
            QCOMPARE(saved.value("custName").toString(), QStringLiteral("Typed Just Now"));
        }
    }

    // The orders list asks for a print with the state of its list.
    void printOrderFromQml()
    {
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + "posted/P-9", orderBytes("P-9", false, "Mrs Qml")));
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("_myOrder", m_order.get());
        QQmlComponent component(&engine);
        // A page passes the state as a bare number, and 4 has to lead to the posted folder, where
        // the order was written. Renumbering the states would break such calls without a compiler
        // error. The handler runs while create() builds the object, so the print is done by the
        // time it returns.
        component.setData("import QtQml 2.15\nQtObject { Component.onCompleted: _myOrder.printOrder(\"P-9\", 4, 0) }\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(printFolder() + "/Quote_P-9.html")});
    }

    // ---- signature --------------------------------------------------------

    void imageToSignature_data()
    {
        // "inScratch" puts the file at the path the order gives out for grabbed signatures,
        // otherwise it lies elsewhere; "asUrl" passes a file URL instead of a path; "taken" tells
        // whether the signature is to be replaced.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("inScratch");
        QTest::addColumn<bool>("asUrl");
        QTest::addColumn<bool>("taken");
        QTest::newRow("grabbed PNG") << imageBytes("PNG") << true << false << true;
        QTest::newRow("given as a file URL") << imageBytes("PNG") << true << true << true;
        QTest::newRow("JPEG made PNG") << imageBytes("JPG") << true << false << true;
        QTest::newRow("image elsewhere is kept") << imageBytes("BMP") << false << false << true;
        // The content decides, not the name: markup that is not a picture must never reach the
        // signature.
        QTest::newRow("not an image") << QByteArray("<svg onload=alert(1)>") << true << false << false;
        QTest::newRow("empty file") << QByteArray() << true << false << false;
    }
    void imageToSignature()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, inScratch);
        QFETCH(bool, asUrl);
        QFETCH(bool, taken);
        const QString path = inScratch ? m_order->signatureImageFile() : Utils::cfgFolder + "/logo.img";
        QVERIFY(TestSupport::writeFile(path, bytes));
        // A signature is already set, so the refused rows can show that the old one survives and
        // that no change is signalled.
        const QString before = QStringLiteral("data:image/png;base64,AAAA");
        m_order->set_signature(before);
        QSignalSpy changed(m_order.get(), &VelaOrder::signatureChanged);
        if (!taken)
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(path + " is not an image"));
        m_order->imageToSignature(asUrl ? QUrl::fromLocalFile(path).toString() : path);

        if (taken) {
            QCOMPARE(changed.count(), 1);
            const QString sig = m_order->signature();
            QVERIFY(sig.startsWith(QLatin1String("data:image/png;base64,")));
            // The prefix "data:image/png;base64," is 22 characters long, so the encoded picture
            // starts at index 22.
            const QByteArray png = QByteArray::fromBase64(sig.mid(22).toLatin1());
            // These eight bytes open every PNG. The JPEG and BMP rows pass only if the picture was
            // really encoded again, not merely labelled as PNG.
            QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
            QImage image;
            QVERIFY(image.loadFromData(png, "PNG"));
            QCOMPARE(image.size(), QSize(24, 8));
            // The documents must accept the signature as it is stored; if signatureSource changed
            // or dropped it, it would be missing from the print.
            QCOMPARE(Documents::signatureSource(sig), sig);
        } else {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(m_order->signature(), before);
        }
        // The grabbed image served this one use; a file elsewhere stays.
        QCOMPARE(QFileInfo::exists(path), !inScratch);
        // Only the image kept elsewhere is still there to be removed. In the scratch rows the file
        // has gone already, even when it was refused as an image.
        QFile::remove(path);
    }

    void imageToSignatureMissingFile()
    {
        const QString path = m_order->signatureImageFile();
        // A file from an earlier row must not stand in for the missing one.
        QFile::remove(path);
        m_order->set_signature("kept");
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(path + " not found"));
        m_order->imageToSignature(path);
        QCOMPARE(m_order->signature(), QStringLiteral("kept"));
    }

    void signatureImageFileIsScratch()
    {
        // Whatever lies at this path is deleted once it has been used as a signature, so it has to
        // be a place for temporary files and not one where the user keeps pictures.
        QCOMPARE(QFileInfo(m_order->signatureImageFile()).absolutePath(), Utils::dataFolder + "/tmp");
    }

    // ---- diagnostic log ---------------------------------------------------

    void recentLogFile()
    {
        QDir(Utils::logsFolder).removeRecursively();
        QVERIFY(Utils::mkfolder(Utils::logsFolder));
        // With no log, both forms return the same short paragraph for the page to show, while the
        // URL form returns an empty string, so a caller has to test for that before opening it.
        QCOMPARE(m_order->recentLogFile(), QStringLiteral("<p>Logfile not found</p>"));
        QCOMPARE(m_order->recentLogFile(true), QStringLiteral("<p>Logfile not found</p>"));
        QCOMPARE(m_order->recentLogFileUrl(), QString());

        // An hour back, so the stamped logs are all older than the two decoys made further down,
        // which get the present time.
        const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
        // The seconds added to the base time. The newest is diag1.txt with 30, neither first nor
        // last by name, so picking by name would give the wrong file.
        const QList<QPair<QString, int>> logs{{"diag0.txt", 10}, {"diag1.txt", 30}, {"diag2.txt", 20}};
        for (const auto &log : logs) {
            QVERIFY(TestSupport::writeFile(Utils::logsFolder + "/" + log.first,
                                           "line of " + log.first.toUtf8() + " <b>Mrs & Mr</b>\n"));
            // The time is set after writing, because writing the file stamps it with the present
            // time.
            QVERIFY(Utils::setModified(Utils::logsFolder + "/" + log.first, base.addSecs(log.second)));
        }
        // Newer, but not a log of the rotating set.
        QVERIFY(TestSupport::writeFile(Utils::logsFolder + "/other.txt", "x"));
        // A folder that is named like a log and newer than all of them; a search that does not ask
        // for files only would return it.
        QVERIFY(QDir().mkpath(Utils::logsFolder + "/diag9.txt"));

        const QString newest = Utils::logsFolder + "/diag1.txt";
        QCOMPARE(m_order->recentLogFile(), newest);
        QCOMPARE(m_order->recentLogFileUrl(), QUrl::fromLocalFile(newest).toString());
        // Shown as HTML, the log stays text.
        const QString html = m_order->recentLogFile(true);
        QCOMPARE(html, QStringLiteral("<pre>line of diag1.txt &lt;b&gt;Mrs &amp; Mr&lt;/b&gt;<br>"));
        // Reading the HTML back as text gives the original line, so the tags in the log are shown
        // and not obeyed.
        QCOMPARE(TestSupport::htmlPlainText(html).trimmed(), QStringLiteral("line of diag1.txt <b>Mrs & Mr</b>"));
    }

    // ---- contact block ----------------------------------------------------

    void processAddress_data()
    {
        // The first line becomes the name; postcode, mail and phone are picked out, and what
        // remains is the address. The full address is put together again from name, address and
        // postcode. Names and streets get capitals, the postcode upper case and the mail lower
        // case.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // name, add, address, postcode, email, phone
        QTest::newRow("whole block")
            << "john smith\n12 high street\nlondon\nsw1a 1aa\nJohn@Example.com\n07700 900123"
            << QStringList{"John Smith", "12 High Street\nLondon", "John Smith\n12 High Street\nLondon\nSW1A 1AA",
                           "SW1A 1AA", "john@example.com", "07700 900123"};
        // What the block does not hold stays as it was; the address ends
        // after its lines.
        QTest::newRow("no postcode, mail or phone")
            << "ann lee, 3 mill lane"
            << QStringList{"Ann Lee", "3 Mill Lane", "Ann Lee\n3 Mill Lane", "OLD 1PC", "old@example.com", "01234 000000"};
        // The address differs from the other fields: with nothing after the name it becomes empty
        // instead of keeping "Old Street". The old postcode stays in its own field but is not
        // added to the full address.
        QTest::newRow("name only")
            << "bob" << QStringList{"Bob", "", "Bob", "OLD 1PC", "old@example.com", "01234 000000"};
    }
    void processAddress()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Values from an earlier customer, needed to tell fields that are overwritten from those
        // left alone.
        m_order->set_custAdd("Old Street");
        m_order->set_custPcode("OLD 1PC");
        m_order->set_custEmail("old@example.com");
        m_order->set_custPhone("01234 000000");
        QSignalSpy names(m_order.get(), &VelaOrder::custNameChanged);
        m_order->processAddress(text);
        // One signal means that the name is set once, in its final form, so a page never sees a
        // half-processed name.
        QCOMPARE(names.count(), 1);
        const QStringList got{m_order->custName(),  m_order->custAdd(),   m_order->custAddress(),
                              m_order->custPcode(), m_order->custEmail(), m_order->custPhone()};
        QCOMPARE(got, expected);
    }

    void processAddressOfNothing()
    {
        m_order->set_custName("Kept");
        m_order->set_custAddress("Kept\nStreet");
        // An empty paste returns without clearing anything, unlike a block that holds only a name,
        // which does empty the address.
        m_order->processAddress(QString());
        QCOMPARE(m_order->custName(), QStringLiteral("Kept"));
        QCOMPARE(m_order->custAddress(), QStringLiteral("Kept\nStreet"));
    }

    // ---- supplier-system accounts -------------------------------------------

    void bdAccounts_data()
    {
        QTest::addColumn<bool>("ediCfg");
        QTest::addColumn<QByteArray>("csv"); // empty: no file
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("codeOfBeta");
        QTest::addColumn<QString>("nameOfA2");
        // A2 and A3 share a name and A4 has none. The list keeps both, in file order, so its
        // positions match the rows of the file; looking up the code of a shared name gives the
        // first, A2.
        const QByteArray accounts("Code,Name\nA1,Alpha Blinds\nA2,Beta Interiors\nA3,Beta Interiors\nA4,\n");
        QTest::newRow("export set up") << true << accounts
                                       << QStringList{"Alpha Blinds", "Beta Interiors", "Beta Interiors", ""} << "A2"
                                       << "Beta Interiors";
        // The accounts file is present here, but without edi.cfg it must be ignored.
        QTest::newRow("no export set up") << false << accounts << QStringList() << "" << "";
        QTest::newRow("no accounts file") << true << QByteArray() << QStringList() << "" << "";
        // Without a second column there are no names to offer, so the codes alone give an empty
        // list.
        QTest::newRow("one column") << true << QByteArray("Code\nA1\nA2\n") << QStringList() << "" << "";
    }
    void bdAccounts()
    {
        QFETCH(bool, ediCfg);
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, names);
        QFETCH(QString, codeOfBeta);
        QFETCH(QString, nameOfA2);
        const QString edi = Utils::cfgFolder + "/edi.cfg";
        const QString accounts = Utils::cfgFolder + "/bdaccounts.csv";
        // Both files are removed first, so each row starts from exactly what it sets up.
        QFile::remove(edi);
        QFile::remove(accounts);
        if (ediCfg)
            QVERIFY(TestSupport::writeFile(edi, "[edi]\n"));
        if (!csv.isEmpty())
            QVERIFY(TestSupport::writeFile(accounts, csv));
        QCOMPARE(m_order->bdAccounts(), names);
        // In the rows without accounts these lookups must come back empty, so names read for an
        // earlier row cannot linger.
        QCOMPARE(VelaOrder::bdAccountCode("Beta Interiors"), codeOfBeta);
        QCOMPARE(VelaOrder::bdAccountName("A2"), nameOfA2);
        // An empty name must not be matched with A4, whose name is empty as well; otherwise an
        // order with no account chosen would get A4's code.
        QCOMPARE(VelaOrder::bdAccountCode(QString()), QString());
        QCOMPARE(VelaOrder::bdAccountName("A4"), QString());
        QFile::remove(edi);
        QFile::remove(accounts);
    }

    // ---- partner quotables ------------------------------------------------

    void partnerQuotables_data()
    {
        // The list holds pairs of a match text and a partner. Items come back pair by pair, not in
        // order position: in the first row "vertical" finds item 1, "roller" finds 0 and 3
        // whatever their case, and "pleat" finds 2, giving 1, 0, 3, 2.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("noQuotablesTag");
        QTest::addColumn<QList<int>>("items"); // indexes of the order's items
        QTest::addColumn<QString>("pretty");
        // Items: 0 Roller Blackout, 1 Vertical 89, 2 Pleated, 3 roller plain.
        QTest::newRow("three partners")
            << QByteArray("quotables=vertical, Acme, roller, Rollo, pleat, Pleatco\n") << false << QList<int>{1, 0, 3, 2}
            << "Acme, Rollo and Pleatco";
        // The text may match anywhere in the product name: "Blackout" finds "Roller Blackout", but
        // not "roller plain", so item 3 is left out.
        QTest::newRow("two partners") << QByteArray("quotables=Vertical, Acme, Blackout, Rollo\n") << false
                                      << QList<int>{1, 0} << "Acme and Rollo";
        QTest::newRow("one partner") << QByteArray("quotables=Pleated, Pleatco\n") << false << QList<int>{2} << "Pleatco";
        // "Roller" finds items 0 and 3, and "Blackout" finds item 0 again. The item is listed
        // once, and so is the partner's name.
        QTest::newRow("a name once") << QByteArray("quotables=Roller, Rollo, Blackout, Rollo\n") << false
                                     << QList<int>{0, 3} << "Rollo";
        QTest::newRow("no match") << QByteArray("quotables=Shutter, Shutco\n") << false << QList<int>{} << "";
        // "Vertical" has no partner after it, so the half pair is dropped and item 1 is not
        // offered.
        QTest::newRow("odd last entry") << QByteArray("quotables=Pleated, Pleatco, Vertical\n") << false << QList<int>{2}
                                        << "Pleatco";
        // Every product name contains the empty text, so taken literally this pair would send all
        // four items to its partner.
        QTest::newRow("empty match text names nothing") << QByteArray("quotables=\"\", Everyone, Pleated, Pleatco\n")
                                                        << false << QList<int>{2} << "Pleatco";
        QTest::newRow("no list") << QByteArray("partnerQuoteEmail=p@example.com\n") << false << QList<int>{} << "";
        // The account tag silences only the readable names. The matching items still come back, so
        // a caller that wants to respect the tag cannot rely on the item list alone.
        QTest::newRow("account offers no quotables")
            << QByteArray("quotables=Vertical, Acme, Blackout, Rollo\n") << true << QList<int>{1, 0} << "";
    }
    void partnerQuotables()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, noQuotablesTag);
        QFETCH(QList<int>, items);
        QFETCH(QString, pretty);
        QVERIFY(TestSupport::writeFile(Utils::partnerSuppliersFile(), ini));
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("ann@example.com"));
        // Removed for every row, because only the last one is meant to have the tag.
        QFile::remove(Utils::accountTagFile());
        if (noQuotablesTag)
            QVERIFY(TestSupport::writeFile(Utils::accountTagFile(), "[General]\nno_partner_quotables=boolean:::true\n"));
        // Elements of a braced list are evaluated from left to right, so the items enter the order
        // in the sequence that the indexes in the rows count on.
        const QList<VelaOrderItem *> all{addItem("Roller Blackout"), addItem("Vertical 89"), addItem("Pleated"),
                                         addItem("roller plain")};
        QList<VelaOrderItem *> expected;
        for (int i : items)
            expected << all.at(i);
        // Compares pointers: the result has to be the order's own items, not copies.
        QCOMPARE(m_order->partnerQuotables(), expected);
        QCOMPARE(m_order->partnerQuotablesPretty(), pretty);
        QFile::remove(Utils::partnerSuppliersFile());
        QFile::remove(Utils::accountTagFile());
    }

    // The pages reach the list through the order object.
    void partnerQuotablesFromQml()
    {
        QVERIFY(TestSupport::writeFile(Utils::partnerSuppliersFile(), "quotables=Vertical, Acme\n"));
        addItem("Roller");
        VelaOrderItem *vertical = addItem("Vertical 89");
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("_myOrder", m_order.get());
        QQmlComponent component(&engine);
        // Reads the result as page script does, by length and index, and then a property of the
        // first item. This fails if the list or its items reach QML as a type the engine does not
        // know.
        component.setData("import QtQml 2.15\n"
                          "QtObject {\n"
                          "  property var items: _myOrder.partnerQuotables()\n"
                          "  property int count: items.length\n"
                          "  property string product: items[0].bl_product\n"
                          "  property string pretty: _myOrder.partnerQuotablesPretty()\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("count").toInt(), 1);
        QCOMPARE(object->property("product").toString(), vertical->bl_product());
        QCOMPARE(object->property("pretty").toString(), QStringLiteral("Acme"));
        QFile::remove(Utils::partnerSuppliersFile());
    }

    void quotablePartnersInPairs()
    {
        // Five entries give two pairs and the lone "c" is dropped. The texts keep their case here;
        // ignoring case is left to the matching.
        QVERIFY(TestSupport::writeFile(Utils::partnerSuppliersFile(), "quotables=a, A, b, B, c\n"));
        const QList<QPair<QString, QString>> expected{{"a", "A"}, {"b", "B"}};
        QCOMPARE(VelaOrder::quotablePartners(), expected);
        QFile::remove(Utils::partnerSuppliersFile());
        // A missing file means no partners, not an error. The pairs read a moment ago must not be
        // returned again.
        QCOMPARE(VelaOrder::quotablePartners(), (QList<QPair<QString, QString>>()));
    }
};

// The class sits in a .cpp and uses Q_OBJECT, so the generated .moc has to be included below it or
// the program does not link.
VELA_TEST_GUI_MAIN(TestOrderViews)
#include "tst_orderviews.moc"
