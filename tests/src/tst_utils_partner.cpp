/*
 * Exercises partner product names, tag lookups, account tags, supplier stripping and the rewriting
 * of order files against real files in the test's data folder. The set-up slot builds a small
 * product tree, and later slots look names up in it. Order matters: the display prefixes must
 * still be empty for the first test, and the second one leaves both the default prefixes and a
 * supplier file that later tests build on. The order tests place a file in an orders subfolder,
 * let Utils rewrite it in place and then read it back.
 */
#include "testsupport.h"
#include "appsettings.h"
#include "startup.h"
#include "utils.h"

#include <QJsonArray>
#include <QJsonDocument>

// Partner catalogue tree, tag files and order rewriting, all under the
// test's own data folder.
class TestUtilsPartner : public QObject
{
    Q_OBJECT

    QString partnerDir(const QString &folderName)
    {
        // mkpath() also makes missing parents and succeeds when the folder is already there, so
        // asking twice for the same name, as the set-up does for "__Roller", is harmless.
        const QString d = Utils::dataFolder + QStringLiteral("/Vela Partners/Products/") + folderName;
        QDir().mkpath(d);
        return d;
    }
    QString adjDir(const QString &folderName)
    {
        // A second tree beside the product tree, with the same folder names; it holds the
        // adjustment tags that adjustmentTags() reads.
        const QString d = Utils::dataFolder + QStringLiteral("/Vela Partners_adj/Products/") + folderName;
        QDir().mkpath(d);
        return d;
    }

private slots:
    void initTestCase()
    {
        // Comes before any folder is made, because all the paths below start from
        // Utils::dataFolder.
        Utils::init();
        partnerDir(QStringLiteral("__Roller"));
        // A tag value carries its type in front, as in "boolean:::true"; the partnerTags() rows
        // rest on that form.
        TestSupport::writeFile(partnerDir(QStringLiteral("__Roller")) + QStringLiteral("/tags.ini"),
                               "[General]\npromoted_product=boolean:::true\nhidden=boolean:::false\n");
        // Made on a case-insensitive system: folder and keys in another case.
        TestSupport::writeFile(partnerDir(QStringLiteral("__vertical")) + QStringLiteral("/TAGS.INI"),
                               "[General]\nHidden=boolean:::true\n");
        // Both values are slightly wrong on purpose: one lacks the type and the other has a
        // capital T. partnerTags() expects both to read as false.
        TestSupport::writeFile(partnerDir(QStringLiteral("__Pleated")) + QStringLiteral("/tags.ini"),
                               "[General]\nhidden=true\npromoted_product=boolean:::True\n");
        // One tag is true and one is false, so adjustmentTags() can tell a value that was read
        // from a default that was returned.
        TestSupport::writeFile(adjDir(QStringLiteral("__Roller")) + QStringLiteral("/tags_adj.ini"),
                               "[General]\nuser_excluded=boolean:::true\nshown=boolean:::false\n");
    }

    // Runs first: until the partner supplier file is read the display
    // prefixes are empty, and a file with one tag leaves the second empty.
    void emptyPrefixStripsOnlyDunders()
    {
        // ignoreMessage() has to come before the call, and QtTest fails the test if the message
        // never arrives, so this line also asserts that the notice is logged.
        QTest::ignoreMessage(QtInfoMsg, "removing partner prefix whilst a prefix is empty!");
        // With no prefix known, just the underscores go: both pairs are taken off, and "[P] " is
        // left as part of the name.
        QCOMPARE(Utils::withoutPartnerPrefix(QStringLiteral("____[P] Roller")), QStringLiteral("[P] Roller"));

        const QString ini = Utils::dataFolder + QStringLiteral("/partner_suppliers.ini");
        TestSupport::writeFile(ini, "[General]\npromotedTags=[X]\n");
        Startup::readPartnerSuppliers();
        // The file holds "[X]" without a blank; the reader adds the blank that separates the
        // prefix from the product name.
        QCOMPARE(Utils::promotedPrefix(), QStringLiteral("[X] "));
        QCOMPARE(Utils::unpromotedPrefix(), QString());
        QTest::ignoreMessage(QtInfoMsg, "removing partner prefix whilst a prefix is empty!");
        // One prefix is set by now, but the other is still empty, and that is enough to log the
        // notice and leave "[X] " in place.
        QCOMPARE(Utils::withoutPartnerPrefix(QStringLiteral("__[X] Roller")), QStringLiteral("[X] Roller"));
        // The next test begins with a missing supplier file, so this one must not be left behind.
        QFile::remove(ini);
    }

    void prefixesFromPartnerSupplierFile()
    {
        // A missing file gives the default tags.
        Startup::readPartnerSuppliers();
        QCOMPARE(Utils::promotedPrefix(), QStringLiteral("[P] "));
        QCOMPARE(Utils::unpromotedPrefix(), QStringLiteral("[N] "));
        // Puts in a different prefix first, so the second read has something to replace; otherwise
        // the defaults from the first read would satisfy the checks below by themselves.
        Utils::setPromotedPrefix(QStringLiteral("[Q]"));
        // QFile::copy() does not overwrite, so this needs the earlier file to be gone. The copy
        // stays in the data folder for the tests that follow.
        QVERIFY(QFile::copy(TestSupport::dataPath(QStringLiteral("partner/partner_suppliers.ini")),
                            Utils::dataFolder + QStringLiteral("/partner_suppliers.ini")));
        Startup::readPartnerSuppliers();
        QCOMPARE(Utils::promotedPrefix(), QStringLiteral("[P] "));
        QCOMPARE(Utils::unpromotedPrefix(), QStringLiteral("[N] "));
    }

    void removePrefixes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("bare");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("none") << "Roller" << "Roller";
        QTest::newRow("dunders then promoted") << "____[P] Roller" << "Roller";
        // Leading promoted prefixes are taken off repeatedly, and the not promoted one after them.
        // That order explains the next row: in "[N] [P] Roller" the promoted pass finds nothing at
        // the front, then "[N] " goes, and "[P] Roller" remains.
        QTest::newRow("promoted then not promoted") << "[P] [P] [N] Roller" << "Roller";
        QTest::newRow("not promoted first keeps promoted") << "[N] [P] Roller" << "[P] Roller";
        // Underscores are stripped before the display prefixes, so a pair that comes to the front
        // only after "[P] " has gone is kept.
        QTest::newRow("dunder after display prefix stays") << "[P] __Roller" << "__Roller";
        // The blank is part of the prefix, so "[P]Roller" counts as an ordinary name.
        QTest::newRow("prefix needs its blank") << "[P]Roller" << "[P]Roller";
    }
    void removePrefixes()
    {
        QFETCH(QString, input);
        QFETCH(QString, bare);
        QCOMPARE(Utils::withoutPartnerPrefix(input), bare);
    }

    void partnerProducts_data()
    {
        // Input is the name as a caller may hold it; the other columns are whether a partner
        // folder exists for it, the name with underscores, and the name with its display prefix.
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("dundered");
        QTest::addColumn<QString>("displayed");
        QTest::newRow("partner") << "Roller" << true << "__Roller" << "[P] Roller";
        QTest::newRow("partner with dunder") << "__Roller" << true << "__Roller" << "[P] Roller";
        // The prefix in the input is not believed: it is stripped, and the new one follows the
        // promoted tag in the "__Roller" folder.
        QTest::newRow("partner with display prefix") << "[N] Roller" << true << "__Roller" << "[P] Roller";
        // The folder is "__vertical", and it is found without regard to case, but the result keeps
        // the spelling of the input.
        QTest::newRow("folder in other case") << "Vertical" << true << "__Vertical" << "[N] Vertical";
        QTest::newRow("own product") << "Venetian" << false << "Venetian" << "[N] Venetian";
        QTest::newRow("own product loses dunder") << "__Venetian" << false << "Venetian" << "[N] Venetian";
        // A name with path parts is no partner product, even though it ends in an existing
        // folder's name, and it passes through unchanged apart from the display prefix.
        QTest::newRow("path in the name") << "../Products/__Roller" << false << "../Products/__Roller"
                                          << "[N] ../Products/__Roller";
        // An empty name stays empty, so a blank field does not turn into a lone "[N] ".
        QTest::newRow("empty") << "" << false << "" << "";
    }
    void partnerProducts()
    {
        QFETCH(QString, input);
        QFETCH(bool, partner);
        QFETCH(QString, dundered);
        QFETCH(QString, displayed);
        QCOMPARE(Utils::isPartnerProduct(input), partner);
        QCOMPARE(Utils::partnerProductName(input), dundered);
        QCOMPARE(Utils::promotedProductName(input), displayed);
    }

    void plainFlagSkipsStripping()
    {
        // The second argument says that the name is already bare, so no prefix is stripped before
        // the folder is looked up.
        QVERIFY(Utils::isPartnerProduct(QStringLiteral("Roller"), true));
        // "__Roller" taken as a bare name looks for the folder "____Roller".
        QVERIFY(!Utils::isPartnerProduct(QStringLiteral("__Roller"), true));
        QVERIFY(Utils::isPromotedProduct(QStringLiteral("[P] Roller")));
        // Taken as a bare name, "[P] Roller" matches no folder, so the promoted tag that the line
        // above finds is out of reach.
        QVERIFY(!Utils::isPromotedProduct(QStringLiteral("[P] Roller"), true));
    }

    void partnerTags_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("promoted");
        QTest::newRow("promoted, shown") << "__Roller" << false << true;
        // The set-up wrote "TAGS.INI" with the key "Hidden" in "__vertical", so folder, file and
        // key all differ in case from what is looked up.
        QTest::newRow("file and key in other case") << "Vertical" << true << false;
        // "true" without a type, and "True" with a capital, are not true.
        QTest::newRow("no separator, capital T") << "Pleated" << false << false;
        // Without a folder there is no tag file, and both answers fall back to false.
        QTest::newRow("no tag file") << "Venetian" << false << false;
    }
    void partnerTags()
    {
        QFETCH(QString, product);
        QFETCH(bool, hidden);
        QFETCH(bool, promoted);
        QCOMPARE(Utils::isPartnerHidden(product), hidden);
        QCOMPARE(Utils::isPromotedProduct(product), promoted);
    }

    void adjustmentTags()
    {
        // The last argument is the default. It is the opposite of the stored value in these first
        // three checks, so they pass only if the file was read; the display prefix and the case of
        // the key make no difference.
        QVERIFY(Utils::partnerAdjTag(QStringLiteral("[P] Roller"), QStringLiteral("user_excluded"), false));
        QVERIFY(Utils::partnerAdjTag(QStringLiteral("Roller"), QStringLiteral("USER_EXCLUDED"), false));
        QVERIFY(!Utils::partnerAdjTag(QStringLiteral("Roller"), QStringLiteral("shown"), true));
        // An absent key gives back the default, whichever it is; a product without an adjustment
        // folder and a name with path parts do so too.
        QVERIFY(Utils::partnerAdjTag(QStringLiteral("Roller"), QStringLiteral("absent"), true));
        QVERIFY(!Utils::partnerAdjTag(QStringLiteral("Roller"), QStringLiteral("absent"), false));
        QVERIFY(Utils::partnerAdjTag(QStringLiteral("Venetian"), QStringLiteral("user_excluded"), true));
        QVERIFY(Utils::partnerAdjTag(QStringLiteral("../../x"), QStringLiteral("user_excluded"), true));
    }

    void accountTagFileName()
    {
        // The name is full of characters that file systems reject or treat as separators. They are
        // dropped, not replaced, while "@" and "." stay, so the result is one plain file name in
        // the data folder.
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("ann/smith:co*?\"<>|\\@example.com"));
        QCOMPARE(Utils::accountTagFile(), Utils::dataFolder + QStringLiteral("/annsmithco@example.com_tags.ini"));
    }

    void accountTags_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("value");
        // "found" means that a boolean tag of that name exists, and "value" is what it holds. So a
        // capital "True" is found but false, while a tag of another type or without a type is not
        // found.
        QTest::newRow("true") << "" << "quick_partner_orders" << true << true;
        QTest::newRow("General group") << "General" << "quick_partner_orders" << true << true;
        QTest::newRow("capital True is false") << "" << "no_partner_quotables" << true << false;
        QTest::newRow("other type") << "" << "central_only" << false << false;
        QTest::newRow("no type") << "" << "plain" << false << false;
        QTest::newRow("comma in value") << "" << "listed" << true << true;
        // The same key is not found in the empty group above, so the group decides which entry is
        // read.
        QTest::newRow("group, key in other case") << "Catalogue" << "central_only" << true << true;
        QTest::newRow("absent") << "" << "nothing" << false << false;
    }
    void accountTags()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(bool, value);
        // The tag file's name is derived from this setting, so it must be set before
        // accountTagFile() is called.
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("ann@example.com"));
        // This slot runs once per row and QFile::copy() will not overwrite, so the previous row's
        // copy has to go first.
        QFile::remove(Utils::accountTagFile());
        QVERIFY(QFile::copy(TestSupport::dataPath(QStringLiteral("partner/account_tags.ini")), Utils::accountTagFile()));
        // The result is a pair: first whether the tag was found, then its value, which is an
        // invalid QVariant when it was not.
        const QVariantList r = Utils::accountGroupTag(group, key);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(0).toBool(), found);
        if (found)
            QCOMPARE(r.at(1).toBool(), value);
        else
            QVERIFY(!r.at(1).isValid());
        // accountTag() is the short form for the empty group, so both calls must agree.
        if (group.isEmpty())
            QCOMPARE(Utils::accountTag(key), r);
    }

    void partnerSupplierData()
    {
        // Sets nothing up itself: it runs on the state the earlier tests left, including the
        // supplier file copied in by prefixesFromPartnerSupplierFile().
        QCOMPARE(Utils::partnerQuoteEmail(), QStringLiteral("quotes@partner.example"));
        QCOMPARE(Utils::stripPartnerSupplier(QStringLiteral("[P] Roller")), QStringLiteral("Roller"));
    }

    void stripPartnerSupplier_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("printed");
        // The map below lists "Brightside" and then "Acme " for this product; the first is not in
        // the name, so the second is the one cut.
        QTest::newRow("first matching supplier cut, rest trimmed") << "Acme Roller" << "Roller";
        // Cutting "Brightside" leaves two blanks before "Roller", which shows that the remainder
        // is trimmed.
        QTest::newRow("second supplier") << "Brightside  Roller" << "Roller";
        QTest::newRow("case-sensitive") << "acme Roller" << "acme Roller";
        // The map has a supplier for this product too, but no "__Acme Venetian" folder exists, so
        // the name is printed whole.
        QTest::newRow("not a partner product") << "Acme Venetian" << "Acme Venetian";
    }
    void stripPartnerSupplier()
    {
        QFETCH(QString, product);
        QFETCH(QString, printed);
        partnerDir(QStringLiteral("__Acme Roller"));
        partnerDir(QStringLiteral("__Brightside  Roller"));
        partnerDir(QStringLiteral("__acme Roller_x"));
        // The map is keyed by the product name as listed.
        const QString ini = Utils::dataFolder + QStringLiteral("/partner_suppliers.ini");
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("hashmap"),
                   QStringLiteral("{\"Acme Roller\": [\"Brightside\", \"Acme \"], \"Brightside  Roller\": [\"Brightside\"],"
                                  " \"acme Roller\": [\"Acme\"], \"Acme Venetian\": [\"Acme\"]}"));
        // Writes the map to disk before stripPartnerSupplier() runs. It also leaves nothing
        // pending, so the destructor of s does not write over the file restored below.
        s.sync();
        QCOMPARE(Utils::stripPartnerSupplier(product), printed);
        // Removed first because QFile::copy() does not overwrite; the copy then brings back the
        // supplier file without this test's map.
        QFile::remove(ini);
        QFile::copy(TestSupport::dataPath(QStringLiteral("partner/partner_suppliers.ini")), ini);
    }

    void dunderPartners()
    {
        const QString name = QStringLiteral("260101-ann-1");
        const QString path = Utils::ordersFolder + QStringLiteral("post/") + name;
        QFile::remove(path);
        QVERIFY(QFile::copy(TestSupport::dataPath(QStringLiteral("partner/order_partner.json")), path));
        // QFile::copy() carries the permissions over, so a copy of a read-only test file could not
        // be rewritten in place.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The number selects the orders subfolder: 3 goes with "post/" here, and 4 with "posted/"
        // in the next test.
        QVERIFY(Utils::dunderPartners(name, 3));

        // Read back by an independent JSON reader.
        QByteArray out;
        // The script prints the product names joined by "|", with an empty text for an item that
        // has none, and then two fields that the rewrite must leave alone.
        const int rc = TestSupport::runPython(
            QStringLiteral("import json,sys\n"
                           "d=json.load(open(sys.argv[1]))\n"
                           "print('|'.join(i.get('product','') for i in d['items']))\n"
                           "print(d['custName'], d['items'][0]['bl_width'])\n"),
            {path}, &out);
        // Python exits with an error if the file is not valid JSON, so the exit code is checked
        // before the text.
        QCOMPARE(rc, 0);
        // The trailing "|" stands for a last item with no product name; the rewrite must neither
        // drop it nor give it underscores.
        QCOMPARE(QString::fromUtf8(out).trimmed(),
                 QStringLiteral("__Roller|__Roller|Venetian|__Vertical|\nAnn Smith 1200"));
        // Compact form, no line breaks.
        QVERIFY(!TestSupport::readFile(path).contains('\n'));
    }

    void dunderPartnersBinaryJson()
    {
        const QString name = QStringLiteral("260101-ann-2");
        const QString path = Utils::ordersFolder + QStringLiteral("posted/") + name;
        // Parsed first so that the same order can be stored in Qt's binary JSON form, which the
        // rewrite must also accept.
        const QJsonDocument doc = QJsonDocument::fromJson(TestSupport::readFile(TestSupport::dataPath(QStringLiteral("partner/order_partner.json"))));
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        TestSupport::writeFile(path, doc.toBinaryData());
        QT_WARNING_POP
        QVERIFY(Utils::dunderPartners(name, 4));
        const QByteArray text = TestSupport::readFile(path);
        // Qt's binary form does not begin with a brace, so this shows that the file was converted
        // to text.
        QVERIFY(text.startsWith("{"));
        const QJsonArray items = QJsonDocument::fromJson(text).object().value(QStringLiteral("items")).toArray();
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("product")).toString(), QStringLiteral("__Roller"));
    }

    void dunderPartnersFailures()
    {
        QTest::ignoreMessage(QtCriticalMsg, "failed to open dunderpartners");
        QVERIFY(!Utils::dunderPartners(QStringLiteral("missing"), 3));
        // A registered message is used up by one occurrence, so the second call needs its own.
        QTest::ignoreMessage(QtCriticalMsg, "failed to open dunderpartners");
        QVERIFY(!Utils::dunderPartners(QStringLiteral("../post/x"), 3));

        // Unreadable and non-order documents stay as they are.
        for (const QByteArray &bytes : {QByteArray("{\"items\": [tru"), QByteArray("[1, 2, 3]")}) {
            // The same name is reused for both contents. The first is cut off in mid-value; the
            // second is valid JSON, but an array where an order is an object.
            const QString path = Utils::ordersFolder + QStringLiteral("post/broken");
            TestSupport::writeFile(path, bytes);
            QTest::ignoreMessage(QtCriticalMsg, "failed to load dunderpartners");
            QVERIFY(!Utils::dunderPartners(QStringLiteral("broken"), 3));
            // The bytes must match exactly, so the file may not be opened for writing until its
            // content has been accepted.
            QCOMPARE(TestSupport::readFile(path), bytes);
        }
    }
};

VELA_TEST_MAIN(TestUtilsPartner)
#include "tst_utils_partner.moc"
