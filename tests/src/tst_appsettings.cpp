/*
 * Checks the settings store: how values and lists are read back as their types, how groups are
 * removed, and that what was written survives odd spellings, changes by another process and a full
 * disk. The AppSettings objects here all open the same store, so a test can write through one
 * object and read through another, and init() empties the store before each run. Where the stored
 * form itself matters, the tests go past AppSettings to the QSettings functions or read the file
 * with IniFile.
 */
#include "appsettings.h"
#include "filesizelimit.h"
#include "inifile.h"
#include "testsupport.h"
#include "typednames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QStandardPaths>

// A function ending in _data gives the rows for the test of the same name, which runs once for
// each row with init() before it.
class TestAppSettings : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        AppSettings s;
        s.clear();
        // Writes the emptied store to the disk at once, so that neither a new object nor another
        // process finds keys of the run before.
        s.sync();
    }

    void valueNormalisesBooleanTexts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("Yes") << QVariant(QStringLiteral("Yes")) << QVariant(true);
        QTest::newRow("no") << QVariant(QStringLiteral("no")) << QVariant(false);
        QTest::newRow("TRUE") << QVariant(QStringLiteral("TRUE")) << QVariant(true);
        QTest::newRow("False") << QVariant(QStringLiteral("False")) << QVariant(false);
        // Only the words are turned into booleans. A 1 may just as well be a number or a typed
        // text.
        QTest::newRow("1 stays a text") << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("1"));
        // The text begins with "yes", so this row fails if only the start of a text is compared.
        QTest::newRow("other text") << QVariant(QStringLiteral("yesterday")) << QVariant(QStringLiteral("yesterday"));
        QTest::newRow("bool") << QVariant(true) << QVariant(true);
    }
    void valueNormalisesBooleanTexts()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        AppSettings s;
        s.setValue(QStringLiteral("k"), stored);
        const QVariant got = s.value(QStringLiteral("k"));
        // The type is compared first because comparing two variants may convert one to the type of
        // the other, and a text that was not turned into a boolean could then pass as equal.
        QCOMPARE(got.type(), expected.type());
        QCOMPARE(got, expected);
    }

    void missingKeyIsEmptyText()
    {
        AppSettings s;
        // Without a default the result is a valid, empty text and not an invalid variant, so
        // callers can rely on its type.
        const QVariant v = s.value(QStringLiteral("absent"));
        QVERIFY(v.isValid());
        QCOMPARE(v.type(), QVariant::String);
        QCOMPARE(v.toString(), QString());
        // A default goes through the same conversion as a stored value: "no" comes back as false,
        // while the number 20 stays as it is.
        QCOMPARE(s.value(QStringLiteral("absent"), QStringLiteral("no")), QVariant(false));
        QCOMPARE(s.value(QStringLiteral("absent"), 20), QVariant(20));
    }

    void getList_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: key absent
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QStringList>("expected");
        // A stored text is split at its commas and empty parts are dropped, so "a,,b" gives two
        // entries.
        QTest::newRow("text with empty part") << QVariant(QStringLiteral("a,,b")) << QVariant() << QStringList{"a", "b"};
        // A stored list is given back as it is, and the blank in " y" stays.
        QTest::newRow("stored list") << QVariant(QStringList{"x", " y"}) << QVariant() << QStringList{"x", " y"};
        QTest::newRow("missing with default") << QVariant() << QVariant(QStringList{"d"}) << QStringList{"d"};
    }
    void getList()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, defaultValue);
        QFETCH(QStringList, expected);
        AppSettings s;
        // Stored through QSettings directly, so that the row decides the stored form and not
        // AppSettings. An invalid value leaves the key absent, and the default applies.
        if (stored.isValid())
            s.QSettings::setValue(QStringLiteral("l"), stored);
        QCOMPARE(s.getList(QStringLiteral("l"), defaultValue).toStringList(), expected);
    }

    void setList_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        // "a , b ,,c" becomes a, b, c: the blanks around the parts go, and so does the empty part.
        QTest::newRow("text trimmed and split") << QVariant(QStringLiteral("a , b ,,c")) << QVariant(QStringList{"a", "b", "c"});
        QTest::newRow("list") << QVariant(QStringList{"p", "q"}) << QVariant(QStringList{"p", "q"});
        // An invalid value is stored as an empty text.
        QTest::newRow("invalid") << QVariant() << QVariant(QString());
    }
    void setList()
    {
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        AppSettings s;
        s.setList(QStringLiteral("l"), input);
        // Read through QSettings to see what was really stored, without the conversions of
        // AppSettings.
        QCOMPARE(s.QSettings::value(QStringLiteral("l")), expected);
    }

    void removeGroup()
    {
        AppSettings s;
        for (const char *k : {"pos/x", "pos/y", "pos/w"})
            s.setValue(QLatin1String(k), 10);
        // This key only starts with the same letters. Removing the group must go by the slash and
        // leave it alone.
        s.setValue(QStringLiteral("posx"), 1);
        s.remove(QStringLiteral("pos"));
        QVERIFY(!s.contains(QStringLiteral("pos/x")));
        QVERIFY(!s.contains(QStringLiteral("pos/w")));
        QVERIFY(s.contains(QStringLiteral("posx")));
    }

    // A salesperson's or business name is read back by the next start as it
    // was typed, alone and in a list.
    void namesReadBackByTheNextStart_data() { TypedNames::addRows("name"); }

    void namesReadBackByTheNextStart()
    {
        QFETCH(QString, name);
        {
            AppSettings s;
            s.setValue(QStringLiteral("userName_s"), name);
            // The text is split at the comma, so the name has to come back whole as the second
            // entry.
            s.setList(QStringLiteral("users"), QStringLiteral("Bob, ") + name);
            s.sync();
        }
        // The object that wrote the names is gone by now, as it would be at the next start.
        AppSettings fresh;
        QCOMPARE(fresh.value(QStringLiteral("userName_s")).toString(), name);
        QCOMPARE(fresh.getList(QStringLiteral("users")).toStringList(), (QStringList{QStringLiteral("Bob"), name}));
    }

    // The native store on Linux is an INI file: a value written by another
    // process comes back as text and must still read as its type.
    void valuesWrittenByAnotherProcess()
    {
        AppSettings s;
        s.setValue(QStringLiteral("n_i"), 7);
        s.setValue(QStringLiteral("x_b"), true);
        // The script reads the file from the disk, so the two values have to be written before it
        // runs.
        s.sync();
        const QString file = s.fileName();
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("Vela Mobile.conf"));
        QVERIFY(file.contains(QStringLiteral("/Vela/")));

        // Without optionxform the Python parser would turn the keys into lower case. It also
        // writes blanks around the equals sign, which the store has to accept.
        const QString script = QStringLiteral(
            "import configparser,sys\n"
            "c=configparser.ConfigParser(); c.optionxform=str; c.read(sys.argv[1])\n"
            "g=c['General']\n"
            "print(g['n_i'], g['x_b'])\n"
            "g['vr_d']='17.5'; g['back_b']='true'; g['keepdys_i']='45'; g['flag_b']='No'\n"
            "c.write(open(sys.argv[1],'w'))\n");
        QByteArray out;
        QCOMPARE(TestSupport::runPython(script, {file}, &out), 0);
        QCOMPARE(out.trimmed(), QByteArray("7 true"));

        AppSettings fresh;
        fresh.sync(); // re-reads the file changed behind its back
        QCOMPARE(fresh.doubleValue(QStringLiteral("vr_d"), 20), 17.5);
        QCOMPARE(fresh.boolValue(QStringLiteral("back_b"), false), true);
        QCOMPARE(fresh.intValue(QStringLiteral("keepdys_i"), 0), 45);
        // Read without a typed function, "No" from the file still becomes a boolean.
        QCOMPARE(fresh.value(QStringLiteral("flag_b")), QVariant(false));
        QCOMPARE(fresh.intValue(QStringLiteral("absent_i"), 90), 90);
    }

    // The check that a written file is whole reads it back: keys of every
    // spelling the account's files and the windows use must read back as
    // written, or every later change would be taken back as cut short.
    void keysOfAnySpellingAreSaved_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("group") << QStringLiteral("pos/x") << QVariant(12);
        QTest::newRow("nested groups") << QStringLiteral("a/b/c_s") << QVariant(QStringLiteral("x"));
        QTest::newRow("blank in the key") << QStringLiteral("Manually added products") << QVariant(true);
        // Differs from the key vr_d of the test only in case, and the two must not overwrite each
        // other.
        QTest::newRow("case twin") << QStringLiteral("VR_D") << QVariant(17.5);
        QTest::newRow("equals and semicolon") << QStringLiteral("a=b;c") << QVariant(QStringLiteral("v"));
        QTest::newRow("non-ASCII key") << QStringLiteral("Crème_s") << QVariant(QStringLiteral("Brûlée"));
        // QSettings writes keys without a group under [General], so a group that really has this
        // name needs another spelling in the file.
        QTest::newRow("General as a group") << QStringLiteral("General/x_s") << QVariant(QStringLiteral("g"));
        QTest::newRow("percent") << QStringLiteral("50%_s") << QVariant(QStringLiteral("half"));
        QTest::newRow("backslash") << QStringLiteral("a\\b_s") << QVariant(QStringLiteral("v"));
        // QSettings reduces doubled slashes in a key to one, so the name in the file is not the
        // one that was passed in.
        QTest::newRow("doubled slash") << QStringLiteral("c//d_s") << QVariant(QStringLiteral("v"));
        QTest::newRow("brackets and hash") << QStringLiteral("[x]#y_s") << QVariant(QStringLiteral("v"));
        QTest::newRow("quotes") << QStringLiteral("say \"hi\"") << QVariant(QStringLiteral("\"quoted\""));
        // The second entry contains a comma itself and must not be split in two.
        QTest::newRow("list value") << QStringLiteral("list1_sl") << QVariant(QStringList{"a", "b, c"});
        QTest::newRow("empty value") << QStringLiteral("empty_s") << QVariant(QString());
        QTest::newRow("value with line breaks") << QStringLiteral("terms_s") << QVariant(QStringLiteral("one\ntwo\n"));
        // The length is given because the first byte is 0, which would otherwise end the text at
        // once.
        QTest::newRow("byte array") << QStringLiteral("blob") << QVariant(QByteArray("\x00\x01\xff", 3));
    }
    void keysOfAnySpellingAreSaved()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        {
            AppSettings s;
            s.setValue(QStringLiteral("vr_d"), 20);
            s.setValue(key, value);
            s.sync();
            QCOMPARE(s.status(), QSettings::NoError);
            // The second change comes when the file already holds the odd key. If that key did not
            // read back as written, this change would be refused and vr_d would stay at 20.
            s.setValue(QStringLiteral("vr_d"), 21);
            s.sync();
            QCOMPARE(s.status(), QSettings::NoError);
        }
        AppSettings fresh;
        QCOMPARE(fresh.value(QStringLiteral("vr_d")).toInt(), 21);
        QVERIFY(fresh.contains(key));
    }

    // A change the store cannot write is told by its status, the file on the
    // disk stays whole as it was, and the change is kept and written by the
    // next sync once there is room.
    void fullDisk_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("ownFlush"); // written by the store's own flush after a change, not by sync()
        QTest::newRow("no byte") << 0 << false;
        QTest::newRow("a few bytes") << 12 << false;
        QTest::newRow("most of the file") << 300 << false;
        QTest::newRow("most of the file, own flush") << 300 << true;
    }
    void fullDisk()
    {
        QFETCH(int, limit);
        QFETCH(bool, ownFlush);
        AppSettings s;
        // The twenty lines take at least 460 bytes, so the largest limit of 300 cuts the file in
        // the middle.
        for (int i = 0; i < 20; ++i)
            s.setValue(QStringLiteral("key%1_s").arg(i), QStringLiteral("value number %1").arg(i));
        s.setValue(QStringLiteral("revDet_b"), true);
        s.sync();
        QCOMPARE(s.status(), QSettings::NoError);
        const QByteArray before = TestSupport::readFile(s.fileName());
        QVERIFY(before.size() > limit);
        {
            FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isSet());
            // Changed only after the limit is set, so that the write of this value is the one that
            // fails.
            s.setValue(QStringLiteral("revDet_b"), false);
            if (ownFlush)
                QCoreApplication::sendPostedEvents(&s, QEvent::UpdateRequest);
            else
                s.sync();
            QCOMPARE(s.status(), QSettings::AccessError);
        }
        QCOMPARE(TestSupport::readFile(s.fileName()), before);
        // The object still has the new value while the file has the old one.
        QCOMPARE(s.value(QStringLiteral("revDet_b")), QVariant(false));

        // No value is set again here: the change kept from the failed write is what this call has
        // to write.
        s.sync();
        // Read by a separate reader, so the values come from the file and not from what the
        // settings object remembers.
        const IniFile written(s.fileName());
        QVERIFY(!written.formatError());
        QCOMPARE(written.text(QStringLiteral("revDet_b")), QStringLiteral("false"));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(written.text(QStringLiteral("key%1_s").arg(i)), QStringLiteral("value number %1").arg(i));
    }
};

// The moc output follows because the class with Q_OBJECT is defined in this source file.
VELA_TEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
