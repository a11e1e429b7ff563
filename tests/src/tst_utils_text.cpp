/*
 * Checks the general text helpers in Utils: money and number formatting, list handling, inch
 * conversion, contact splitting, user names, and the merging of account settings into the device's
 * own. The formatting tests are plain tables of input and expected text. The tests for worksheet
 * types, users, merging and warnings work through the shared Utils::settings store, so what one
 * writes is there for the next, and they set or remove the keys they depend on first. Expected log
 * messages are registered before the call that causes them, and QtTest fails a test whose message
 * does not come.
 */
#include "testsupport.h"
#include "appsettings.h"
#include "utils.h"

#include <limits>

class TestUtilsText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before the tests, several of which use Utils::settings directly.
        Utils::init();
    }

    void displayPrice_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "";
        QTest::newRow("half") << 12.5 << "12.50";
        // 2.005 has no exact double and is stored slightly below the half, so the extra 0.000001
        // puts the input clearly on the side that rounds up.
        QTest::newRow("rounds up") << 2.005001 << "2.01";
        QTest::newRow("negative") << -3.1 << "-3.10";
        // The amount is rounded before it is compared with zero: 0.004 becomes 0.00 and so prints
        // as nothing, just like a real zero.
        QTest::newRow("below a cent") << 0.004 << "";
        // Never "-0.00" on a document.
        QTest::newRow("negative zero") << -0.0 << "";
        QTest::newRow("tiny negative") << -0.001 << "";
        QTest::newRow("thousands, no separator") << 1234.567 << "1234.57";
    }
    void displayPrice()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Utils::displayPrice(value), text);
    }

    // The one money text of documents, files and exports: a remainder that
    // rounds to nothing is no credit.
    void moneyText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The option price differs from the money text in being blank when there is no price at
        // all.
        QTest::addColumn<QString>("optionPrice");
        QTest::newRow("zero") << 0.0 << "0.00" << "";
        QTest::newRow("half") << 12.5 << "12.50" << "12.50";
        QTest::newRow("negative zero") << -0.0 << "0.00" << "";
        QTest::newRow("tiny negative") << -0.0004 << "0.00" << "";
        // Blankness is decided on the value, not on its rounded text: -0.0004 is close enough to
        // zero to be blank, while -0.004 and 0.003 still print "0.00".
        QTest::newRow("negative below a cent") << -0.004 << "0.00" << "0.00";
        QTest::newRow("below a cent") << 0.003 << "0.00" << "0.00";
        // Rounds to a whole cent, so here the sign is real and stays.
        QTest::newRow("a credit") << -0.006 << "-0.01" << "-0.01";
        QTest::newRow("thousands, no separator") << 1234.567 << "1234.57" << "1234.57";
        // A sum beyond a double is shown as no amount, never "inf" or "nan".
        QTest::newRow("beyond a double") << std::numeric_limits<double>::infinity() << "0.00" << "";
        QTest::newRow("below a double") << -std::numeric_limits<double>::infinity() << "0.00" << "";
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << "0.00" << "";
    }
    void moneyText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, optionPrice);
        QCOMPARE(Utils::moneyText(value), text);
        QCOMPARE(Utils::optionPriceText(value), optionPrice);
    }

    void roundedText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Three decimals give "12.500" first, and then the zeros at the end are dropped.
        QTest::newRow("trailing zeros") << 12.5 << 3 << "12.5";
        QTest::newRow("whole") << 12.0 << 2 << "12";
        QTest::newRow("rounded") << 2.3456 << 2 << "2.35";
        // With no decimal point the zeros belong to the number; stripping them blindly would turn
        // "100" into "1".
        QTest::newRow("no decimals keeps zeros of integer") << 100.0 << 0 << "100";
        // Rounding gives a negative zero, which has to come out as "0" without the sign.
        QTest::newRow("tiny negative") << -0.0001 << 2 << "0";
        QTest::newRow("beyond a double") << std::numeric_limits<double>::infinity() << 2 << "0";
        QTest::newRow("below a double") << -std::numeric_limits<double>::infinity() << 5 << "0";
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 4 << "0";
    }
    void roundedText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Utils::roundedText(value, decimals), text);
    }

    void lists()
    {
        // The parts are trimmed before they are tested, so one made of blanks is dropped like an
        // empty one and leaves no stray separator.
        QCOMPARE(Utils::joinNonEmpty({QStringLiteral(" a "), QString(), QStringLiteral("  "), QStringLiteral("b")},
                                     QStringLiteral(", ")),
                 QStringLiteral("a, b"));
        const QString sep = QStringLiteral(", ");
        const QString last = QStringLiteral(" and ");
        QCOMPARE(Utils::joinWithLast({"a", "b", "c"}, sep, last), QStringLiteral("a, b and c"));
        QCOMPARE(Utils::joinWithLast({"a", "b", "c", "d"}, sep, last), QStringLiteral("a, b, c and d"));
        QCOMPARE(Utils::joinWithLast({"a", "b"}, sep, last), QStringLiteral("a and b"));
        // With fewer than two items neither separator appears, and an empty list gives an empty
        // text.
        QCOMPARE(Utils::joinWithLast({"a"}, sep, last), QStringLiteral("a"));
        QCOMPARE(Utils::joinWithLast({}, sep, last), QString());

        QStringList l{"a", "b", "c", "d", "e"};
        // The moved items take the order of the second list, so "d" comes before "b". "x" is not
        // in the list and is not added, and the remaining items keep their order.
        Utils::moveToFront(l, {"d", "x", "b"});
        QCOMPARE(l, QStringList({"d", "b", "a", "c", "e"}));

        QStringList s{"ab", "c", "de", "fgh", "i"};
        Utils::sortByLength(s);
        // Longest first, and items of equal length come out in reverse of their earlier order:
        // "ab" was before "de", and "c" before "i".
        QCOMPARE(s, QStringList({"fgh", "de", "ab", "i", "c"}));

        const QStringList names{"Roller", "roller", "Vertical"};
        QCOMPARE(Utils::indexOfCaseAware(names, QStringLiteral("roller"), Qt::CaseSensitive), 1);
        // Without regard to case both of the first two names match, and the lower index is
        // returned.
        QCOMPARE(Utils::indexOfCaseAware(names, QStringLiteral("ROLLER"), Qt::CaseInsensitive), 0);
        QCOMPARE(Utils::indexOfCaseAware(names, QStringLiteral("ROLLER"), Qt::CaseSensitive), -1);
    }

    void mmToInches_data()
    {
        QTest::addColumn<int>("mm");
        QTest::addColumn<QString>("inches");
        QTest::newRow("zero") << 0 << "";
        // 25 mm is 7.87 eighths of an inch, which rounds to 8 and carries over into one whole inch
        // with no fraction.
        QTest::newRow("one inch") << 25 << "1";
        // 10 mm is 3.15 eighths, so 3/8; the whole part is written as "0" when there is a
        // fraction.
        QTest::newRow("3/8 below one") << 10 << "0 3/8";
        QTest::newRow("1/8") << 3 << "0 1/8";
        QTest::newRow("half") << 38 << "1 1/2";
        // 32 mm is 10.08 eighths, so 1 and 2/8, and the fraction is reduced to 1/4.
        QTest::newRow("quarter") << 32 << "1 1/4";
        QTest::newRow("three quarters") << 44 << "1 3/4";
        QTest::newRow("metre") << 1000 << "39 3/8";
        // 300000000 times eight is 2400000000, more than the 2147483647 an int can hold, so the
        // multiplication must not be done in int.
        QTest::newRow("eighths beyond an int") << 300000000 << "11811023 5/8";
        QTest::newRow("largest length") << 2147483647 << "84546600 1/4";
    }
    void mmToInches()
    {
        QFETCH(int, mm);
        QFETCH(QString, inches);
        QCOMPARE(Utils::mmToInches(mm), inches);
    }

    void inchesToMm_data()
    {
        QTest::addColumn<QString>("inches");
        QTest::addColumn<QString>("mm");
        QTest::newRow("empty") << "" << "";
        // A size without a fraction is rounded to the nearest millimetre; "2.5" below shows it,
        // with 63.5 becoming 64.
        QTest::newRow("whole, rounded") << "10" << "254";
        QTest::newRow("fraction, cut") << "1 1/2" << "38";
        // 10.375 inches is 263.525 mm. Sizes with a fraction are cut, not rounded, so the result
        // is 263 and not 264.
        QTest::newRow("eighths") << "10 3/8" << "263";
        // Unreadable text gives "0", whereas an empty field stays empty, so the two can be told
        // apart.
        QTest::newRow("not a number") << "abc" << "0";
        QTest::newRow("bad fraction keeps whole") << "10 x/8" << "254";
        // The fraction is ignored, and what is left counts as a whole size again: 25.4 rounds to
        // 25, with no division by zero.
        QTest::newRow("zero denominator keeps whole") << "1 1/0" << "25";
        QTest::newRow("fraction read from its first two parts") << "1 1/2/3" << "38";
        QTest::newRow("blanks round the size") << " 10 " << "254";
        // The result is far beyond an int, so it becomes "0" instead of an undefined conversion.
        QTest::newRow("huge") << "1e300" << "0";
        QTest::newRow("decimal inches") << "2.5" << "64";
    }
    void inchesToMm()
    {
        QFETCH(QString, inches);
        QFETCH(QString, mm);
        QCOMPARE(Utils::inchesToMm(inches), mm);
    }

    void worksheetTypes()
    {
        // Must be set before anything in this run reads the types, because the list is kept after
        // the first read, as the end of this test shows.
        Utils::settings->setValue(QStringLiteral("wspTypes_sl"), QStringList{"Roller", "Vertical", "Roller Blackout", "Pleat"});
        // Sorted by length, longest first, so that "Roller Blackout" is tried before "Roller";
        // otherwise the shorter type would claim the longer one's names.
        QCOMPARE(Utils::worksheetTypes(), QStringList({"Roller Blackout", "Vertical", "Roller", "Pleat"}));
        QCOMPARE(Utils::worksheetTypeIn(QStringLiteral("ROLLER BLACKOUT 5")), QStringLiteral("Roller Blackout"));
        // The type may stand anywhere in the text and in any case.
        QCOMPARE(Utils::worksheetTypeIn(QStringLiteral("Day roller")), QStringLiteral("Roller"));
        // "u" is the answer when no type occurs in the text.
        QCOMPARE(Utils::worksheetTypeIn(QStringLiteral("Venetian")), QStringLiteral("u"));
        // Kept for the run once read.
        Utils::settings->setValue(QStringLiteral("wspTypes_sl"), QStringList{"Venetian"});
        QCOMPARE(Utils::worksheetTypeIn(QStringLiteral("Venetian")), QStringLiteral("u"));
    }

    void splitContact_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("emails");
        QTest::addColumn<QString>("phones");
        // Lines are recognised by content: the first is the name, and the rest go to postcode,
        // phone or address. Name and address are capitalised and doubled blanks removed, while the
        // postcode is put in capitals.
        QTest::newRow("four lines") << "ann smith\n12 high  street\nsw1a 1aa\n07700 900 123"
                                    << "Ann Smith" << "12 High Street" << "SW1A 1AA" << "" << "07700 900 123";
        // Commas, "<br>" and "\r\n" all end a line. E-mails are put in lower case and joined by a
        // bare comma, while phones are joined by a comma and a blank.
        QTest::newRow("commas and br") << "Bob Jones, 3 Mill Lane<br>Little Town,Bob@Example.COM, b2@x.org\r\n01632960000"
                                       << "Bob Jones" << "3 Mill Lane\nLittle Town" << "" << "bob@example.com,b2@x.org"
                                       << "01632960000";
        // The first line is an e-mail, so the name stays empty, and "flat 2" goes to the address
        // instead of filling it. Of two lines that look like postcodes, the later one wins.
        QTest::newRow("starts with e-mail: no name") << "ann@example.com\nflat 2\nM1 1AE\nm11ae extra"
                                                     << "" << "Flat 2" << "M11AE EXTRA" << "ann@example.com" << "";
        // Five digits are too few for a phone number, so that line falls through to the address.
        QTest::newRow("two phones, short number is text") << "Ann\n0161 496 0000\n0161 496 0001\n12345"
                                                          << "Ann" << "12345" << "" << "" << "0161 496 0000, 0161 496 0001";
        QTest::newRow("blank lines") << "\n\n  \r\nann\n\n" << "Ann" << "" << "" << "" << "";
    }
    void splitContact()
    {
        QFETCH(QString, block);
        // The outputs start with old text, so a field with nothing in the block must be cleared
        // and not merely left alone.
        QString name = QStringLiteral("old"), address = QStringLiteral("old"), postcode = QStringLiteral("old"),
                emails = QStringLiteral("old"), phones = QStringLiteral("old");
        Utils::splitContact(block, name, address, postcode, emails, phones);
        // QTEST compares with the table column of that name, so the expected values need no QFETCH
        // of their own.
        QTEST(name, "name");
        QTEST(address, "address");
        QTEST(postcode, "postcode");
        QTEST(emails, "emails");
        QTEST(phones, "phones");
    }

    void userIds()
    {
        AppSettings *s = Utils::settings;
        s->setValue(QStringLiteral("userID_s"), QStringLiteral("ann"));
        s->setValue(QStringLiteral("userName_s"), QStringLiteral("Ann Smith"));
        // uidList and users belong together by position. There are three ids but two names, so
        // "dan" has no partner, while "ann" is in neither list and can only come from the user's
        // own settings above.
        s->setValue(QStringLiteral("uidList"), QStringList{"bob", "cat", "dan"});
        s->setValue(QStringLiteral("users"), QStringList{"Bob Jones", "Cat Lee"});

        QCOMPARE(Utils::uid2User(QStringLiteral("ann")), QStringLiteral("Ann Smith"));
        QCOMPARE(Utils::uid2User(QStringLiteral("cat")), QStringLiteral("Cat Lee"));
        // These two come back unchanged, and no message is expected for them as there is for "eve"
        // below.
        QCOMPARE(Utils::uid2User(QStringLiteral("VelaTime")), QStringLiteral("VelaTime"));
        QCOMPARE(Utils::uid2User(QStringLiteral("KvTime")), QStringLiteral("KvTime"));
        QTest::ignoreMessage(QtDebugMsg, "eve not found in uids list");
        QCOMPARE(Utils::uid2User(QStringLiteral("eve")), QStringLiteral("eve"));
        // An unknown id is just a debug message, but an id without a name means the two lists
        // disagree, and that is logged as critical. The id itself is returned in both cases, so
        // there is always something to show.
        QTest::ignoreMessage(QtCriticalMsg, "dan index not found in users list");
        QCOMPARE(Utils::uid2User(QStringLiteral("dan")), QStringLiteral("dan"));

        QCOMPARE(Utils::user2Uid(QStringLiteral("Ann Smith")), QStringLiteral("ann"));
        QCOMPARE(Utils::user2Uid(QStringLiteral("Bob Jones")), QStringLiteral("bob"));
        QTest::ignoreMessage(QtCriticalMsg, "Eve not found in users list");
        QCOMPARE(Utils::user2Uid(QStringLiteral("Eve")), QStringLiteral("Eve"));
        // Shortened to one id, so that "Cat Lee", second in the names, now has no id at her
        // position; the lookup falls back to the name itself.
        s->setValue(QStringLiteral("uidList"), QStringList{"bob"});
        QTest::ignoreMessage(QtCriticalMsg, "Cat Lee index not found in uids list");
        QCOMPARE(Utils::user2Uid(QStringLiteral("Cat Lee")), QStringLiteral("Cat Lee"));
    }

    void deviceLocalKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("local");
        // The key doubles as the row name. "DataPath" stands beside "datapath" to show that case
        // does not matter.
        for (const char *k : {"datapath", "DataPath", "imp", "version", "ver", "lastlaunchversion", "diag", "pos/x",
                              "pos/y", "regem_s", "userID_s", "userName_s", "restart_verbLog", "scramblerKey_s",
                              "cloudCred_s", "s3Endpoint_s", "accountBucket_s", "mgurl", "mailDomain_s", "allweddi"})
            QTest::newRow(k) << QString::fromLatin1(k) << true;
        // The settings store drops slashes at the ends and doubled ones, and
        // reads a backslash as a slash: these are the same settings.
        for (const char *k : {"datapath/", "/datapath", "//mgurl//", "regem_s\\", "/pos/x", "pos//x", "\\pos\\y"})
            QTest::newRow(k) << QString::fromLatin1(k) << true;
        // Keys that only begin like a local one are not local: "versionCheck_b" beside "version",
        // and "position" beside the group "pos".
        for (const char *k : {"vr_d", "crncy", "versionCheck_b", "position", "oths_b", "Catalogue/central_only"})
            QTest::newRow(k) << QString::fromLatin1(k) << false;
    }
    void deviceLocalKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, local);
        QCOMPARE(Utils::isDeviceLocalKey(key), local);
    }

    // Removing a group removes every setting in it: an account file may not
    // take this device's settings with it, nor everything at once.
    void mergeSettingsKeepsDeviceGroups_data()
    {
        QTest::addColumn<QString>("removal");
        // A leading "-" in an account file removes the key after it. With no key left,
        // QSettings::remove() would clear the entire store, so this has to be refused.
        QTest::newRow("everything") << "-=";
        QTest::newRow("everything, by a slash") << "-/=";
        QTest::newRow("window group") << "-pos=";
        QTest::newRow("window group, other case") << "-POS=";
        QTest::newRow("window group, with a slash") << "-pos/=";
    }
    void mergeSettingsKeepsDeviceGroups()
    {
        QFETCH(QString, removal);
        AppSettings *s = Utils::settings;
        // Two probes: pos/x would go with its group, and userID_s, outside the group, would go if
        // everything were removed.
        s->setValue(QStringLiteral("pos/x"), 40);
        s->setValue(QStringLiteral("userID_s"), QStringLiteral("ann"));
        const QString ini = Utils::dataFolder + QStringLiteral("/acct-groups.ini");
        TestSupport::writeFile(ini, "[General]\n" + removal.toUtf8() + "\n");
        // The pattern includes "remove", so a refusal to set a value would not satisfy it.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^account file may not remove")));
        // True lets the file's values replace existing ones; device settings have to survive even
        // then.
        Utils::mergeSettings(s, ini, true);
        QCOMPARE(s->intValue(QStringLiteral("pos/x")), 40);
        QCOMPARE(s->stringValue(QStringLiteral("userID_s")), QStringLiteral("ann"));
    }

    void mergeSettings()
    {
        AppSettings *s = Utils::settings;
        // One key for each kind of outcome: "old" is to be removed, "kept" and "crncy" are in
        // conflict with the file, and pos/x belongs to the device.
        s->setValue(QStringLiteral("old"), QStringLiteral("x"));
        s->setValue(QStringLiteral("kept"), QStringLiteral("mine"));
        s->setValue(QStringLiteral("crncy"), QStringLiteral("&euro;"));
        s->setValue(QStringLiteral("pos/x"), 40);
        // Remembered because the file tries to set "datapath", and the merge must not move the
        // data folder.
        const QString myData = Utils::dataFolder;
        const QString ini = Utils::dataFolder + QStringLiteral("/acct.ini");
        TestSupport::writeFile(ini, "[General]\n"
                                    "-old=\n"
                                    "kept=theirs\n"
                                    // ";" starts a comment in an INI file, so the entity is quoted.
                                    "crncy=\"&pound;\"\n"
                                    "#note=skipped\n"
                                    "aptypes_sl=Survey, Fitting\n"
                                    "datapath=/somewhere/else\n"
                                    "-userID_s=\n"
                                    "scramblerKey_s=1234\n"
                                    "[pos]\n"
                                    "x=9999\n"
                                    "[Docs]\n"
                                    "footer=Thank you\n");
        s->setValue(QStringLiteral("userID_s"), QStringLiteral("ann"));

        // Four refusals are expected, one registration for each: setting datapath, removing
        // userID_s, setting scramblerKey_s and setting pos/x.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^account file may not")));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^account file may not")));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^account file may not")));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^account file may not")));
        // With false, existing values win and the file only fills gaps.
        Utils::mergeSettings(s, ini, false);
        // Removal lines take effect even though values are not being overwritten.
        QVERIFY(!s->contains(QStringLiteral("old")));
        QCOMPARE(s->stringValue(QStringLiteral("kept")), QStringLiteral("mine"));
        QCOMPARE(s->stringValue(QStringLiteral("Docs/footer")), QStringLiteral("Thank you"));
        QVERIFY(!s->contains(QStringLiteral("#note")));
        // In this mode the list is a union: the file's two entries come first, followed by two
        // that the file does not contain. The overwriting merge below leaves just the file's two.
        QCOMPARE(s->getList(QStringLiteral("aptypes_sl")).toStringList(),
                 QStringList({"Survey", "Fitting", "Repair", "See notes"}));
        // Device-local keys are neither set nor removed.
        QCOMPARE(s->stringValue(QStringLiteral("datapath")), QString());
        QCOMPARE(s->stringValue(QStringLiteral("userID_s")), QStringLiteral("ann"));
        QCOMPARE(s->intValue(QStringLiteral("pos/x")), 40);
        QVERIFY(!s->contains(QStringLiteral("scramblerKey_s")));
        QCOMPARE(Utils::dataFolder, myData);

        // The same file is merged again, so the same four refusals come back; overwriting does not
        // lift them.
        for (int i = 0; i < 4; ++i)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^account file may not")));
        Utils::mergeSettings(s, ini, true);
        QCOMPARE(s->stringValue(QStringLiteral("kept")), QStringLiteral("theirs"));
        QCOMPARE(s->stringValue(QStringLiteral("crncy")), QStringLiteral("&pound;"));
        QCOMPARE(s->getList(QStringLiteral("aptypes_sl")).toStringList(), QStringList({"Survey", "Fitting"}));
        QCOMPARE(s->intValue(QStringLiteral("pos/x")), 40);

        // Written through to the store.
        QSettings plain;
        // A separate QSettings object reads the application's store itself, so a value held only
        // inside s would not be seen here.
        QCOMPARE(plain.value(QStringLiteral("kept")).toString(), QStringLiteral("theirs"));

        const QString missing = Utils::dataFolder + QStringLiteral("/none.ini");
        // A missing file is reported and otherwise ignored; the registered message is the whole
        // check.
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(missing + QStringLiteral(" does not exist")));
        Utils::mergeSettings(s, missing, true);
    }

    void failWarnings()
    {
        // The setting can silence the result, so it is cleared first to make the checks below
        // meaningful.
        Utils::settings->remove(QStringLiteral("ignoreFailWarnings"));
        QVERIFY(!Utils::anyFailWarnings({}));
        // "fail" counts only at the start of a warning, so "a fail later" does not match.
        QVERIFY(!Utils::anyFailWarnings({QStringLiteral("Width over 3000"), QStringLiteral("a fail later")}));
        // Case is ignored and one match among several is enough; "failed price" below shows that
        // it need not be a whole word.
        QVERIFY(Utils::anyFailWarnings({QStringLiteral("ok"), QStringLiteral("FAIL: drop over range")}));
        QVERIFY(Utils::anyFailWarnings({QStringLiteral("failed price")}));
        Utils::settings->setValue(QStringLiteral("ignoreFailWarnings"), QStringLiteral("true"));
        QVERIFY(!Utils::anyFailWarnings({QStringLiteral("Fail: no price")}));
        // Removed again because the store is shared and outlives this test.
        Utils::settings->remove(QStringLiteral("ignoreFailWarnings"));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
VELA_TEST_MAIN(TestUtilsText)
#include "tst_utils_text.moc"
