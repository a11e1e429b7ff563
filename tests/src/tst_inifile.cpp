// INI files from outside (catalogue, account, version and advertisement
// downloads) read as the platform's settings reader reads them, except for
// values in the binary stream form ("@Variant(...)") that are not numbers,
// texts, or lists and maps of them, or whose counts go beyond their bytes:
// the stream reader trusts the counts, and a few bytes of a downloaded file
// could make it allocate without end.
#include "inifile.h"
#include "filesizelimit.h"
#include "platform.h"
#include "testsupport.h"
#include "typednames.h"

#include <QCoreApplication>
#include <QDir>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A list (type 9) of 0x7fffffff values in the stream form, with none there.
const QByteArray kVariant = "@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)";

// The file the settings reader writes of the values.
QByteArray written(const QString &path, const QVariantMap &values)
{
    {
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    return TestSupport::readFile(path);
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.ini").arg(m_files++));
        return TestSupport::writeFile(path, bytes) ? path : QString();
    }

private slots:
    // A value reads as the settings reader has it, whatever it names (the
    // stream forms here are all read): every key of the file, its type and
    // its value.
    void valuesAsTheSettingsReaderHasThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mail address") << QByteArray("to=ann@example.com\nlist=a@b, c@d\n");
        QTest::newRow("@@ is a plain @") << QByteArray("a=@@x\nb=@@\nc=@\nd=\"@@q\"\ne=x, @@y, z\n");
        QTest::newRow("bytes and texts") << QByteArray("a=@ByteArray(xy)\nb=@String(abc)\nc=@ByteArray(\\xe9)\nd=@Foo(1)\n");
        QTest::newRow("shapes") << QByteArray("a=@Rect(1 2 3 4)\nb=@Rect(1 2 3)\nc=@Size( 1  2 )\nd=@Size(3 4)\n"
                                              "e=@Point(a b)\nf=@Point(5 6)\ng=@Invalid()\n");
        QTest::newRow("a list naming a value") << QByteArray("a=x, @ByteArray(y)\nb=@Size(1 2), @@z\n");
        QTest::newRow("escaped @") << QByteArray("a=\\x40\nb=x\\x40y\nc=\\100b\nd=\\0100b\ne=\\x40ByteArray(q)\n");
        QTest::newRow("escapes that are no @") << QByteArray("a=\\x40b\nb=\\x10040b\nc=\\@x\nd=\\x\ne=\\xg\nf=\\1000\n");
        QTest::newRow("quoted and continued") << QByteArray("a=\"@\"String(v)\nb=@By\\\nteArray(z)\nc=\"x, @y\"\n"
                                                            "d=\"x\\\n@String(w)\"\r\ne=@Size(7 8)\rf=1\n");
        QTest::newRow("groups and comments") << QByteArray("[g]\nk=@String(v)\n;c=@x\n [h@x]\nm=x;@y\n#n=@@v\n");
        QTest::newRow("control characters")
            << TestSupport::literalBytes("a=\x01@@\x02\nb=\x03, @ByteArray(\x04)\nc=\\x5\\x6\\7@@\nd=\\b@@\\a\n");
        QTest::newRow("a band map as the settings reader writes it")
            << written(m_dir.filePath(QStringLiteral("written1.ini")), {{"rg_Partner Supply/band_hash", QVariantMap{{"Classic", "P2"}, {"Caf\u00e9 @x", "P3"}}}});
        QTest::newRow("numbers, lists and maps in the stream form")
            << written(m_dir.filePath(QStringLiteral("written2.ini")),
                       {{"n", QVariantList{1, 2.5, true, QVariantMap{{"k", QStringList{"a", "b"}}}, QVariantList{}}},
                        {"m", QVariantMap{}},
                        {"b", QVariant(qlonglong(1) << 40)}});
        QTest::newRow("no @ at all") << QByteArray("[General]\na=1, 2\nb=\"x\\ty\"\n[g]\nc=\\x41\n");
    }
    void valuesAsTheSettingsReaderHasThem()
    {
        QFETCH(QByteArray, bytes);
        const IniFile ini(write(bytes));
        const QSettings settings(write(bytes), QSettings::IniFormat);
        QCOMPARE(ini.keys(), settings.allKeys());
        QVERIFY(!ini.keys().isEmpty());
        for (const QString &key : ini.keys()) {
            const QVariant expected = settings.value(key);
            const QVariant value = ini.value(key);
            QVERIFY2(value.userType() == expected.userType() && value == expected,
                     qPrintable(key + QStringLiteral(": ") + value.toString() + QStringLiteral(" | ") + expected.toString()));
        }
        QVERIFY(!ini.formatError());
    }

    // A name the application's settings writer put into a file reads back
    // as typed: the writer escapes what is not ASCII, so the reader's
    // Latin-1 reading of high bytes never meets it.
    void namesWrittenBySettingsWriter_data() { TypedNames::addRows("name"); }

    void namesWrittenBySettingsWriter()
    {
        QFETCH(QString, name);
        const IniFile ini(write(written(m_dir.filePath(QStringLiteral("names%1.ini").arg(m_files++)),
                                        {{"customer", name}, {"g/list", QStringList{name, QStringLiteral("x")}}})));
        QCOMPARE(ini.text(QStringLiteral("customer")), name);
        QCOMPARE(ini.list(QStringLiteral("g/list")), (QStringList{name, QStringLiteral("x")}));
    }

    // A value in a stream form that is not read, however it is written, is
    // there but invalid; the file's other values are read as ever.
    void streamFormsNotRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("key");
        QTest::newRow("as it stands") << QByteArray("before=1\na=" + kVariant + "\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("spaced") << QByteArray("before=1\na =   " + kVariant + "   \nafter=2\n") << QStringLiteral("a");
        QTest::newRow("quoted") << QByteArray("before=1\na=\"" + kVariant + "\"\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("@ quoted apart") << QByteArray("before=1\na=\"@\"" + kVariant.mid(1) + "\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("@ escaped") << QByteArray("before=1\na=\\x40" + kVariant.mid(1) + "\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("@ escaped in octal") << QByteArray("before=1\na=\\0100" + kVariant.mid(1) + "\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("continued") << QByteArray("before=1\na=@Vari\\\r\nant" + kVariant.mid(8) + "\r\nafter=2\r\n") << QStringLiteral("a");
        QTest::newRow("in a list") << QByteArray("before=1\na=x, " + kVariant + "\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("in a group") << QByteArray("before=1\n[g]\nk=" + kVariant + "\n[General]\nafter=2\n") << QStringLiteral("g/k");
        QTest::newRow("key like a comment") << QByteArray("before=1\n#a=" + kVariant + "\nafter=2\n") << QStringLiteral("#a");
        // As a fuzzer wrote it: a list of 0x7f5b3000 entries.
        QTest::newRow("a count without end") << QByteArray("before=1\na=@Variant(\\0\\0\\0\\t(\\0\\0\\0\\x7f\\[0\\0 4)\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("a text list's count") << QByteArray("before=1\na=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff\\0\\0\\0\\0)\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("a map's count") << QByteArray("before=1\na=@Variant(\\0\\0\\0\\b\\0\\0\\0\\x2\\0\\0\\0\\0\\0\\0\\0\\x2\\0\\0\\0\\x1)\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("another kind (a colour)") << QByteArray("before=1\na=@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("a named kind") << QByteArray("before=1\na=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QUrl\\0\\0\\0\\0\\0)\nafter=2\n") << QStringLiteral("a");
        QTest::newRow("a date and time") << QByteArray("before=1\na=@DateTime(\\0\\0\\0\\x10\\0)\nafter=2\n") << QStringLiteral("a");
        QByteArray deep = "before=1\na=@Variant(";
        for (int i = 0; i < 40; ++i)
            deep += "\\0\\0\\0\\t\\0\\0\\0\\x1";
        QTest::newRow("nested without end") << QByteArray(deep + "\\0\\0\\0\\x2\\0\\0\\0\\x1)\nafter=2\n") << QStringLiteral("a");
    }
    void streamFormsNotRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, key);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("holds a value in a form that is not read")));
        const IniFile ini(write(bytes));
        QVERIFY(ini.contains(key));
        const QVariant value = ini.value(key);
        if (value.type() == QVariant::List) {
            QCOMPARE(value.toList().value(0), QVariant(QStringLiteral("x")));
            QVERIFY(!value.toList().value(1).isValid());
        } else {
            QVERIFY2(!value.isValid(), qPrintable(value.toString()));
            QCOMPARE(ini.text(key, QStringLiteral("default")), QString());
        }
        QCOMPARE(ini.text(QStringLiteral("before")), QStringLiteral("1"));
        QCOMPARE(ini.text(QStringLiteral("after")), QStringLiteral("2"));
    }

    // A file that holds every stand-in the reader could use is not read,
    // rather than read with an "@" mistaken for another character.
    void everyControlCharacterTaken()
    {
        QByteArray bytes = "a=@@x\nb=";
        for (char c = 1; c < 32; ++c)
            bytes.append(c);
        bytes.append('\n');
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        const IniFile ini(write(bytes));
        QVERIFY(ini.exists());
        QVERIFY(ini.keys().isEmpty());
        QVERIFY(ini.formatError());
    }

    // On a full disk a file cannot be read (the reader needs a copy of it):
    // it is then unreadable, never read with fewer values, and read whole
    // once there is room again.
    void fullDiskReadsNothingThenWhole_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("no byte") << 0;
        QTest::newRow("a few bytes") << 6;
        QTest::newRow("half the file") << 40;
    }
    void fullDiskReadsNothingThenWhole()
    {
        QFETCH(int, limit);
        const QByteArray bytes = "[General]\nfirst=1\nsecond=two\nthird=a, b, c\nfourth=@@at\nfifth=the last one\n";
        const QString path = write(bytes);
        QVERIFY(bytes.size() > limit);
        const QString copies = QStringLiteral("vela-ini-%1-*").arg(QCoreApplication::applicationPid());
        const QStringList copiesBefore = QDir(Platform::memoryFolder()).entryList({copies}, QDir::Files);
        {
            FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isSet());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read now")));
            const IniFile ini(path);
            QVERIFY(ini.exists());
            QVERIFY(ini.formatError());
            QVERIFY(ini.keys().isEmpty());
        }
        QCOMPARE(QDir(Platform::memoryFolder()).entryList({copies}, QDir::Files), copiesBefore);
        const IniFile again(path);
        QVERIFY(!again.formatError());
        QCOMPARE(again.keys(), (QStringList{"fifth", "first", "fourth", "second", "third"}));
        QCOMPARE(again.text(QStringLiteral("fifth")), QStringLiteral("the last one"));
        QCOMPARE(again.text(QStringLiteral("fourth")), QStringLiteral("@at"));
        QCOMPARE(again.list(QStringLiteral("third")), (QStringList{"a", "b", "c"}));
    }

    // A disk with no room left at all, the temporary folder on it too: the
    // catalogue's settings are still read whole, since the reader's copy
    // does not need the disk. A small file system is filled up for it.
    void readsOnADiskWithNoRoom()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs the super-user");
        QTemporaryDir mountPoint;
        QVERIFY(mountPoint.isValid());
        const QByteArray at = QFile::encodeName(mountPoint.path());
        if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(QStringLiteral("no small file system here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const QByteArray tmpBefore = qgetenv("TMPDIR");
        auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", tmpBefore);
            ::umount2(at.constData(), MNT_DETACH);
        });
        const QString path = mountPoint.path() + QStringLiteral("/prices.ini");
        QVERIFY(TestSupport::writeFile(path, "[A]\nmarkup=50\ndiscount=10\n"));
        {
            QFile filler(mountPoint.path() + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
        }
        QFile more(mountPoint.path() + QStringLiteral("/more"));
        QVERIFY(!more.open(QIODevice::WriteOnly) || more.write("x", 1) != 1 || !more.flush());
        qputenv("TMPDIR", at);
        QCOMPARE(QDir::tempPath(), mountPoint.path());

        const IniFile ini(path);
        QVERIFY(!ini.formatError());
        QCOMPARE(ini.text(QStringLiteral("A/markup")), QStringLiteral("50"));
        QCOMPARE(ini.text(QStringLiteral("A/discount")), QStringLiteral("10"));
    }
};

VELA_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
