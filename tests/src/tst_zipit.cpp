/*
 * Checks that packing and unpacking work against real archives, with Python's zipfile on the other
 * side, so that a mistake shared by both directions of Zipit cannot hide. For unpacking, entry()
 * objects go through makeZip into an archive, Zipit extracts it, and filesBelow lists what landed
 * on disk. For packing, Zipit writes the archive and readZip reports what it holds. The tests
 * share one temporary folder and one catalogue archive, which initTestCase has to make first. The
 * expected times hold only in the Europe/London zone.
 */
#include "filesizelimit.h"
#include "testsupport.h"
#include "utils.h"
#include "zipit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Archives are made by python3's zipfile module, independently of libzip:
// argv[1] the archive, argv[2] a JSON list of entries
// {name, text | zeros, time: [y, m, d, h, mi, s], level, stored}, argv[3] a comment.
const char *pythonMakeZip = R"PY(
import sys, json, zipfile
entries = json.loads(sys.argv[2])
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for e in entries:
        info = zipfile.ZipInfo(e['name'], tuple(e.get('time', [2020, 1, 15, 9, 0, 0])))
        info.compress_type = zipfile.ZIP_STORED if e.get('stored') else zipfile.ZIP_DEFLATED
        if e['name'].endswith('/'):
            info.external_attr = (0o40755 << 16) | 0x10
            z.writestr(info, b'')
            continue
        info.external_attr = 0o644 << 16
        data = b'\0' * e['zeros'] if 'zeros' in e else e.get('text', '').encode('utf-8')
        z.writestr(info, data, compresslevel=e.get('level', 6))
    z.comment = sys.argv[3].encode('ascii') if len(sys.argv) > 3 else b''
)PY";

// Reads an archive with python3's zipfile: names, local DOS times, methods,
// contents, and whether every CRC checks out.
const char *pythonReadZip = R"PY(
import sys, json, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    out = {'bad': z.testzip(), 'entries': [
        {'name': i.filename, 'time': list(i.date_time), 'method': i.compress_type,
         'text': z.read(i).decode('utf-8')} for i in z.infolist()]}
print(json.dumps(out))
)PY";

// Builds one element of the list that pythonMakeZip reads. The text of a name ending in '/' is
// ignored there, since such an entry becomes a folder. Without a valid t no "time" is sent and the
// script falls back to 15 January 2020, 09:00:00, the same wall-clock time as winter.
QJsonObject entry(const QString &name, const QString &text = QString(), const QDateTime &t = QDateTime())
{
    QJsonObject e{{"name", name}, {"text", text}};
    if (t.isValid()) {
        // The fields go over as they read on the clock, with no conversion to UTC, because a zip
        // entry's DOS time carries no zone.
        e.insert("time", QJsonArray{t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                    t.time().minute(), t.time().second()});
    }
    return e;
}

// Returns false when Python fails, with its error output in the test log. The script opens the
// archive with 'w', so a file already at that path is replaced; loops and data rows that reuse one
// archive name depend on this.
bool makeZip(const QString &path, const QJsonArray &entries, const QString &comment = QString())
{
    QByteArray err;
    // The whole list travels as a single command-line argument, so large contents must be given as
    // a "zeros" count for the script to expand, not as text.
    QStringList args{path, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact))};
    if (!comment.isEmpty())
        args << comment;
    const int rc = TestSupport::runPython(QString::fromUtf8(pythonMakeZip), args, nullptr, 120000, &err);
    if (rc != 0)
        qWarning() << "making zip failed" << err;
    return rc == 0;
}

// A failed read gives an empty object, not an error. Callers can tell: "bad" is then undefined,
// whereas a good archive gives null there, and "entries" is missing instead of being an empty
// array.
QJsonObject readZip(const QString &path)
{
    QByteArray out, err;
    if (TestSupport::runPython(QString::fromUtf8(pythonReadZip), {path}, &out, 60000, &err) != 0)
        qWarning() << "reading zip failed" << err;
    return QJsonDocument::fromJson(out).object();
}

// Lists files as paths relative to the folder, plus empty folders with a trailing '/'. Empty
// folders are looked for only directly below the folder: with only/folders/ on disk nothing is
// listed, because "only" is not empty and "folders" is one level too deep.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    // The slash is part of the prefix so that mid() drops it too: with "/t/ex1/", 7 characters
    // long, "/t/ex1/readme.txt" becomes "readme.txt".
    const QString root = QDir(folder).absolutePath() + '/';
    for (const QString &f : Utils::fileListRecursive(folder))
        out << f.mid(root.size());
    for (const QString &d : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QDir(folder + '/' + d).isEmpty())
            out << d + '/';
    }
    // The order is by character code, capitals first, so "Products/..." comes before "img/...".
    // Expected lists in the tests must be written in that order.
    out.sort();
    return out;
}

// London is one hour ahead of UTC in July and level with it in January, so a slip in summer time
// handling shows in one and not in the other. Seconds must be even in times that go through an
// archive: DOS times count in steps of two, and an odd second would not come back equal.
const QDateTime summer(QDate(2020, 7, 15), QTime(12, 30, 0), Qt::LocalTime);
const QDateTime winter(QDate(2020, 1, 15), QTime(9, 0, 0), Qt::LocalTime);

} // namespace

// Qt Test runs initTestCase first and then the slots in order of declaration; a slot ending in
// _data supplies the rows for the slot of the same name. The temporary folder lives as long as the
// object, so what one test leaves there is still present for the next.
class TestZipit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // After initTestCase it is only read. A test that needs a changed or damaged archive has to
    // make its own.
    QString m_catalogue; // a catalogue-style archive, made once

    // Clears the folder but does not create it, so the returned path does not exist yet. Tests
    // that need it present call mkpath, and the others check that Zipit creates it. With a nested
    // name such as "jail/dest" only the last folder is cleared.
    QString freshFolder(const QString &name)
    {
        const QString path = m_tmp.filePath(name);
        QDir(path).removeRecursively();
        return path;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/London")); // summer time must show
        QVERIFY(m_tmp.isValid());
        m_catalogue = m_tmp.filePath("catalogue.zip");
        // Products/Roller/Prices has no folder entries of its own, so extraction must derive those
        // folders from the file's path. The 200-character archive comment moves the end record
        // away from the end of the file, so a reader has to search backwards for it.
        QVERIFY(makeZip(m_catalogue,
                        {entry("img/"), entry("img/logo.txt", "logo", summer),
                         entry("Products/Roller/Prices/grid.csv", "Width,Drop,Price\n1000,1000,10.00\n", winter),
                         entry("readme.txt", QString::fromUtf8("caf\xc3\xa9"), summer)},
                        QString(200, 'c')));
    }

    void extractsWithEntryTimes()
    {
        const QString dest = freshFolder("ex1");
        QString error;
        QStringList written;
        QVERIFY(Zipit::unzip(m_catalogue, dest, &written, true, nullptr, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(filesBelow(dest), QStringList({"Products/Roller/Prices/grid.csv", "img/logo.txt", "readme.txt"}));
        QCOMPARE(TestSupport::readFile(dest + "/readme.txt"), QByteArray("caf\xc3\xa9"));
        // Four entries but three files written: the folder entry "img/" is not reported.
        QCOMPARE(written.size(), 3);
        QVERIFY(written.contains(QDir(dest).absolutePath() + "/img/logo.txt"));
        // The entry's wall-clock time, through the zone's rules: 12:30 in
        // July is 11:30 UTC, not 12:30 or 13:30.
        QCOMPARE(QFileInfo(dest + "/img/logo.txt").lastModified(), summer);
        // Compared in UTC as well, because the check above takes both sides through the same local
        // zone rules.
        QCOMPARE(QFileInfo(dest + "/img/logo.txt").lastModified().toUTC().time(), QTime(11, 30));
        QCOMPARE(QFileInfo(dest + "/Products/Roller/Prices/grid.csv").lastModified(), winter);
    }

    // Sets up the three cases that matter when file times are kept: a file newer than its entry,
    // one older, and one missing. Only the last two may be written.
    void keepTimesLeavesNewerFiles()
    {
        const QString dest = freshFolder("ex2");
        QVERIFY(Zipit::unzip(m_catalogue, dest));
        const QDateTime later = summer.addDays(30);
        QVERIFY(TestSupport::writeFile(dest + "/readme.txt", "edited here"));
        // The stamp has to follow the write. Writing sets the time to now, which is later than any
        // entry of 2020, so without it "older copy" below would count as newer and be left alone.
        QVERIFY(Utils::setModified(dest + "/readme.txt", later));
        QVERIFY(TestSupport::writeFile(dest + "/img/logo.txt", "older copy"));
        QVERIFY(Utils::setModified(dest + "/img/logo.txt", summer.addDays(-1)));
        QVERIFY(QFile::remove(dest + "/Products/Roller/Prices/grid.csv"));

        QStringList written;
        QString error;
        QVERIFY(Zipit::unzip(m_catalogue, dest, &written, true, nullptr, &error));
        const QString root = QDir(dest).absolutePath();
        // The list is compared unsorted, so this also fixes that written files are reported in
        // archive order: img before Products, the reverse of filesBelow's order.
        QCOMPARE(written, QStringList({root + "/img/logo.txt", root + "/Products/Roller/Prices/grid.csv"}));
        QCOMPARE(TestSupport::readFile(dest + "/readme.txt"), QByteArray("edited here"));
        QCOMPARE(QFileInfo(dest + "/readme.txt").lastModified(), later);
        QCOMPARE(TestSupport::readFile(dest + "/img/logo.txt"), QByteArray("logo"));
        QCOMPARE(QFileInfo(dest + "/Products/Roller/Prices/grid.csv").lastModified(), winter);

        // Without file times everything is written again and stamped now.
        QVERIFY(Zipit::unzipNoFileTime(m_catalogue, dest, &error));
        QCOMPARE(TestSupport::readFile(dest + "/readme.txt"), QByteArray("caf\xc3\xa9"));
        for (const char *f : {"/readme.txt", "/img/logo.txt"})
            QVERIFY(qAbs(QFileInfo(dest + f).lastModified().secsTo(QDateTime::currentDateTime())) < 60);
    }

    // Folders to skip are named as in the archive, with the trailing slash. "ad_data/" shows that
    // other empty folders are still made; "keep/" is not listed by itself because it holds a file.
    void foldersNotToCreate()
    {
        const QString dest = freshFolder("ex3");
        const QString zip = m_tmp.filePath("folders.zip");
        QVERIFY(makeZip(zip, {entry("ad_data/"), entry("empty/"), entry("keep/"), entry("keep/a.txt", "a")}));
        const QStringList skip{"empty/"};
        QVERIFY(Zipit::unzip(zip, dest, nullptr, false, &skip, nullptr));
        QCOMPARE(filesBelow(dest), QStringList({"ad_data/", "keep/a.txt"}));
    }

    // An archive without entries is a success, not a bad zip, and the destination folder is still
    // created.
    void emptyArchive()
    {
        const QString zip = m_tmp.filePath("nothing.zip");
        QVERIFY(makeZip(zip, {}));
        const QString dest = freshFolder("ex4");
        QString error;
        QVERIFY(Zipit::unzip(zip, dest, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(QFileInfo(dest).isDir());
        QVERIFY(filesBelow(dest).isEmpty());
    }

    void badArchives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // QByteArray() is null while QByteArray("") in the next row is only empty. badArchives
        // writes no file for a null value, which is how this row gets a missing archive.
        QTest::newRow("missing") << QByteArray() << "exception: bad zip";
        QTest::newRow("empty file") << QByteArray("") << "exception: bad zip";
        QTest::newRow("not a zip") << QByteArray("Width,Drop,Price\n").repeated(20)
                                   << "exception: didn't find end of central directory signature";
        QByteArray broken("garbage before a bare end record ");
        // The length must be given because the record contains zero bytes; without it the array
        // would end after the first four.
        broken += QByteArray("PK\x05\x06\x00\x00\x00\x00\x05\x00\x05\x00\x40\x00\x00\x00\x10\x00\x00\x00\x00\x00", 22);
        QTest::newRow("damaged directory") << broken << "exception: bad zip";
    }
    void badArchives()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // Each row has its own file, such as bad-not_a_zip.zip, so the archive of one row cannot
        // turn up as the missing one of another.
        const QString zip = m_tmp.filePath(QStringLiteral("bad-%1.zip").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
        if (!bytes.isNull())
            QVERIFY(TestSupport::writeFile(zip, bytes));
        const QString dest = freshFolder("bad");
        QString text;
        // Qt Test fails a test when an announced message does not arrive, so this checks the log
        // line as well as silencing it. It must come before the call that logs.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(error));
        QVERIFY(!Zipit::unzip(zip, dest, &text));
        QCOMPARE(text, error);
        QVERIFY(filesBelow(dest).isEmpty());
    }

    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("absolute") << "/tmp/evil.txt";
        QTest::newRow("parent") << "../evil.txt";
        QTest::newRow("parent inside") << "img/../../evil.txt";
        QTest::newRow("dot dot folder entry") << "../outside/";
        // On Linux a backslash or a drive letter is an ordinary part of a file name. These rows
        // demand refusal there too.
        QTest::newRow("backslash") << "img\\..\\..\\evil.txt";
        QTest::newRow("drive") << "C:/evil.txt";
        QTest::newRow("drive relative") << "c:evil.txt";
        QTest::newRow("empty element") << "img//evil.txt";
        // No file name on Windows, and a folder holding one could not be packed.
        QTest::newRow("control character") << "img/tab\tname.txt";
        QTest::newRow("control character folder") << "back\bspace/";
    }
    void hostileNames()
    {
        QFETCH(QString, name);
        const QString zip = m_tmp.filePath("hostile.zip");
        // A harmless entry first: nothing at all is written from such an archive.
        QVERIFY(makeZip(zip, {entry("fine.txt", "fine"), entry(name, "evil")}));
        // The destination sits one level down so that an escape by ".." lands in "jail", which is
        // listed below: "../outside/" would show up there as "outside/".
        const QString dest = freshFolder("jail/dest");
        QVERIFY(QDir().mkpath(dest));
        QString error;
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Failed to extract " + name));
        QVERIFY(!Zipit::unzipNoFileTime(zip, dest, &error));
        QCOMPARE(error, "Failed to extract " + name);
        QCOMPARE(filesBelow(m_tmp.filePath("jail")), QStringList({"dest/"}));
        // An unrelated file of that name may exist on the machine, so only one with this test's
        // content counts as a failure.
        QVERIFY(!QFile::exists("/tmp/evil.txt") || TestSupport::readFile("/tmp/evil.txt") != "evil");
    }

    // The names cover three ways through a link: a file inside a linked folder, a new folder
    // inside it, and a linked file that would be overwritten at its target. The links stay in
    // place for all three rounds.
    void linkInDestinationCannotLeadOut()
    {
        const QString outside = freshFolder("outside");
        QVERIFY(QDir().mkpath(outside));
        const QString dest = freshFolder("ex5");
        QVERIFY(QDir().mkpath(dest));
        QVERIFY(QFile::link(outside, dest + "/ads"));
        QVERIFY(TestSupport::writeFile(outside + "/target.txt", "outside"));
        QVERIFY(QFile::link(outside + "/target.txt", dest + "/linked.txt"));
        for (const QString name : {"ads/evil.txt", "ads/sub/", "linked.txt"}) {
            const QString zip = m_tmp.filePath("links.zip");
            QVERIFY(makeZip(zip, {entry(name, "evil")}));
            QString error;
            QTest::ignoreMessage(QtDebugMsg, qPrintable("Failed to extract " + name));
            QVERIFY(!Zipit::unzipNoFileTime(zip, dest, &error));
            QCOMPARE(error, "Failed to extract " + name);
            QCOMPARE(filesBelow(outside), QStringList({"target.txt"}));
            QCOMPARE(TestSupport::readFile(outside + "/target.txt"), QByteArray("outside"));
        }
    }

    void oversizedEntriesRefused_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("mib");
        QTest::addColumn<QString>("refused");
        // The rows bracket both limits. 65 MiB is too much for one entry, while 60 MiB passes;
        // eight of those, 480 MiB, still fit the total, and the ninth, bomb8.bin, brings it to 540
        // MiB and is refused.
        QTest::newRow("one entry over the limit") << 1 << 65 << "bomb0.bin";
        QTest::newRow("entries over the total") << 9 << 60 << "bomb8.bin";
    }
    void oversizedEntriesRefused()
    {
        QFETCH(int, entries);
        QFETCH(int, mib);
        QFETCH(QString, refused);
        QJsonArray list{entry("first.txt", "first")};
        for (int i = 0; i < entries; ++i)
            list.append(QJsonObject{{"name", QStringLiteral("bomb%1.bin").arg(i)}, {"zeros", mib << 20}, {"level", 1}});
        const QString zip = m_tmp.filePath("bomb.zip");
        QVERIFY(makeZip(zip, list));
        // Makes sure the archive really is a tiny file with huge contents: for one entry of 65 MiB
        // it must stay below 68157440 / 50 = 1363148 bytes.
        QVERIFY(QFileInfo(zip).size() < (qint64(mib) * entries << 20) / 50); // small on disk
        const QString dest = freshFolder("ex6");
        QString error;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^zip entry too large:"));
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Failed to extract " + refused));
        QVERIFY(!Zipit::unzip(zip, dest, &error));
        QCOMPARE(error, "Failed to extract " + refused);
        // Not even first.txt may be there, although it comes before the refused entry and is
        // small.
        QVERIFY(filesBelow(dest).isEmpty());
    }

    void unwritableOrDamagedEntries()
    {
        // A folder where a file should go: that file fails, earlier ones stay.
        const QString dest = freshFolder("ex7");
        QVERIFY(QDir().mkpath(dest + "/readme.txt"));
        QString error;
        // A failed write is reported with the full path on disk, unlike a refused entry, which is
        // reported by its name in the archive.
        const QString target = QDir(dest).absolutePath() + "/readme.txt";
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Failed to extract " + target));
        QVERIFY(!Zipit::unzipNoFileTime(m_catalogue, dest, &error));
        QCOMPARE(error, "Failed to extract " + target);
        QVERIFY(QFile::exists(dest + "/img/logo.txt"));

        // A stored entry whose bytes no longer match its CRC.
        const QString zip = m_tmp.filePath("damaged.zip");
        // Stored, not deflated, so the text lies in the archive as it is and can be found and
        // altered.
        QVERIFY(makeZip(zip, {QJsonObject{{"name", "prices.csv"}, {"text", "Width,Drop,Price"}, {"stored", true}}}));
        QByteArray bytes = TestSupport::readFile(zip);
        QVERIFY(bytes.contains("Width,Drop,Price"));
        // The replacement has the same length, so all offsets and sizes stay right and only the
        // CRC disagrees.
        QVERIFY(TestSupport::writeFile(zip, bytes.replace("Width,Drop,Price", "Width;Drop,Price")));
        QTest::ignoreMessage(QtDebugMsg, "exception: file couldn't be read");
        QVERIFY(!Zipit::unzipNoFileTime(zip, freshFolder("ex8"), &error));
        QCOMPARE(error, QString("exception: file couldn't be read"));
        QVERIFY(!QFile::exists(m_tmp.filePath("ex8/prices.csv")));
    }

    // Only the last folder of the destination is tried at first, which fails here because "deep"
    // and "deep/a" do not exist. Each file's own folders are made with their parents, so the call
    // returns true with a text in error: callers must go by the return value, not by whether the
    // text is empty.
    void destinationCreatedWithParents()
    {
        const QString dest = freshFolder("deep") + "/a/b";
        QString error;
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Failed to mkdir \"" + dest + "\""));
        QVERIFY(Zipit::unzip(m_catalogue, dest, &error));
        // The folder could not be made as one new folder; the files still are.
        QCOMPARE(error, QString("Failed to create folder for b"));
        QVERIFY(QFile::exists(dest + "/readme.txt"));
    }

    // Leaving out "LOGS" ignores case and applies to names at any depth, to files as well as
    // folders: both Logs/app.log and the file sub/logs are missing from the archive. The hidden
    // file and the empty folder are not packed either, without being named.
    void packsFolder()
    {
        const QString src = freshFolder("pack");
        QVERIFY(TestSupport::writeFile(src + "/order.json", "{\"id\":1}"));
        QVERIFY(TestSupport::writeFile(src + "/sub/deeper/print.txt", "print"));
        QVERIFY(TestSupport::writeFile(src + "/Logs/app.log", "log"));
        QVERIFY(TestSupport::writeFile(src + "/sub/logs", "a file named like the folder"));
        QVERIFY(TestSupport::writeFile(src + "/.hidden", "hidden"));
        QVERIFY(QDir().mkpath(src + "/emptyfolder"));
        const QDateTime july(QDate(2021, 7, 1), QTime(10, 0, 0), Qt::LocalTime);
        const QDateTime december(QDate(2021, 12, 24), QTime(16, 45, 30), Qt::LocalTime);
        QVERIFY(Utils::setModified(src + "/order.json", july));
        QVERIFY(Utils::setModified(src + "/sub/deeper/print.txt", december));

        const QString zip = m_tmp.filePath("packed.zip");
        QString error;
        QVERIFY(Zipit::zipDir(src, zip, {"LOGS"}, &error));
        const QJsonObject read = readZip(zip);
        QVERIFY(read.value("bad").isNull());
        // A map sorts by name, so the test does not depend on the order in which the folder was
        // walked.
        QMap<QString, QJsonObject> byName;
        for (const QJsonValue &v : read.value("entries").toArray())
            byName.insert(v.toObject().value("name").toString(), v.toObject());
        QCOMPARE(byName.keys(), QStringList({"order.json", "sub/deeper/print.txt"}));
        QCOMPARE(byName["order.json"].value("text").toString(), QString("{\"id\":1}"));
        QCOMPARE(byName["order.json"].value("method").toInt(), 8); // deflated
        // Entry times are the files' local wall-clock times, summer or not.
        QCOMPARE(byName["order.json"].value("time").toArray(), QJsonArray({2021, 7, 1, 10, 0, 0}));
        QCOMPARE(byName["sub/deeper/print.txt"].value("time").toArray(), QJsonArray({2021, 12, 24, 16, 45, 30}));

        // The unzip program is a second independent reader and must be installed. Its date order
        // varies between builds, so two forms are accepted below.
        QProcess unzip;
        unzip.start("unzip", {"-l", zip});
        QVERIFY(unzip.waitForFinished(30000));
        QCOMPARE(unzip.exitCode(), 0);
        const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(listing.contains("sub/deeper/print.txt"));
        QVERIFY(listing.contains("2021-07-01 10:00") || listing.contains("07-01-2021 10:00"));
        QVERIFY(listing.contains("2 files"));

        // The wrapper leaves nothing out, and what it packs comes back whole.
        QVERIFY(Utils::zipDir(src, zip, &error));
        const QString back = freshFolder("unpacked");
        QVERIFY(Zipit::unzip(zip, back, &error));
        QCOMPARE(filesBelow(back), QStringList({"Logs/app.log", "order.json", "sub/deeper/print.txt", "sub/logs"}));
        QCOMPARE(QFileInfo(back + "/order.json").lastModified(), july);
        QCOMPARE(TestSupport::readFile(back + "/sub/logs"), QByteArray("a file named like the folder"));
    }

    void packsEmptyFolder()
    {
        const QString src = freshFolder("packempty");
        QVERIFY(QDir().mkpath(src + "/only/folders"));
        const QString zip = m_tmp.filePath("empty.zip");
        // What was at the target path before, here not even a zip, must be replaced by a readable
        // archive without entries.
        QVERIFY(TestSupport::writeFile(zip, "an older archive"));
        QVERIFY(Zipit::zipDir(src, zip));
        const QJsonObject read = readZip(zip);
        // A failed read would also give zero entries below, so the key has to be there first.
        QVERIFY(read.contains("entries"));
        QCOMPARE(read.value("entries").toArray().size(), 0);
        QString error;
        QVERIFY(Zipit::unzip(zip, freshFolder("fromempty"), &error));
    }

    // On a full disk an archive or an extraction that cannot be written
    // fails with a text, leaves the archive or the files there as they were
    // and no scrap beside them; with room again the same call is done whole.
    void fullDisk_data()
    {
        QTest::addColumn<bool>("pack");
        QTest::addColumn<bool>("empty"); // packing: a folder without files
        QTest::addColumn<int>("limit");

        QTest::newRow("pack, no byte") << true << false << 0;
        QTest::newRow("pack, a few bytes") << true << false << 10;
        // The limit counts bytes per file. The fixed headers of two entries and the end record
        // alone take 30 + 30 + 46 + 46 + 22 = 174 bytes, so the archive cannot fit in 150 however
        // well the contents shrink.
        QTest::newRow("pack, most of it") << true << false << 150;
        QTest::newRow("pack an empty folder, a few bytes") << true << true << 10;
        QTest::newRow("unpack, no byte") << false << false << 0;
        QTest::newRow("unpack, a few bytes") << false << false << 10;
        // grid.csv is 3007 bytes long, so writing stops partway through it.
        QTest::newRow("unpack, most of a file") << false << false << 2000;
    }
    void fullDisk()
    {
        QFETCH(bool, pack);
        QFETCH(bool, empty);
        QFETCH(int, limit);

        const QString folder = freshFolder(QStringLiteral("full"));
        // Packed into the folder, so that no scrap may stay beside it.
        const QString zip = pack ? folder + QStringLiteral("/out.zip") : m_tmp.filePath(QStringLiteral("full.zip"));
        const QString source = freshFolder(QStringLiteral("fullsource"));
        const QByteArray bigger = "prices " + QByteArray(3000, '7');
        const QByteArray before = "the archive before, " + QByteArray(300, 'a');
        if (pack) {
            QVERIFY(TestSupport::writeFile(zip, before));
            if (empty)
                QVERIFY(QDir().mkpath(source + QStringLiteral("/only/folders")));
            else
                QVERIFY(TestSupport::writeFile(source + QStringLiteral("/Products/grid.csv"), bigger)
                        && TestSupport::writeFile(source + QStringLiteral("/readme.txt"), "read me"));
        } else {
            // The entries are dated summer and the files on disk winter. Stamped with the present
            // time instead, the files would be newer than their entries and could be left alone,
            // and the failing write would never be tried.
            QVERIFY(makeZip(zip, {entry("Products/grid.csv", QString::fromLatin1(bigger), summer),
                                  entry("readme.txt", "read me", summer)}));
            QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/Products/grid.csv"), before));
            QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/readme.txt"), "old"));
            QVERIFY(Utils::setModified(folder + QStringLiteral("/Products/grid.csv"), winter));
            QVERIFY(Utils::setModified(folder + QStringLiteral("/readme.txt"), winter));
        }
        // For packing this list includes out.zip itself. A temporary file left behind by the
        // failed call would make the later list differ.
        const QStringList filesBefore = filesBelow(folder);
        QString error;
        bool ok = true;
        {
            // The limit ends with this block. The archive is made before it and the second attempt
            // comes after it, as both need to write in full.
            FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isSet());
            ok = pack ? Zipit::zipDir(source, zip, &error) : Zipit::unzip(zip, folder, &error);
        }
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(pack ? QStringLiteral("Failed to write zip") : QStringLiteral("Failed to extract")),
                 qPrintable(error));
        QCOMPARE(filesBelow(folder), filesBefore);
        if (pack) {
            QCOMPARE(TestSupport::readFile(zip), before);
        } else {
            QCOMPARE(TestSupport::readFile(folder + QStringLiteral("/Products/grid.csv")), before);
            // With a limit of 10 the 7 bytes of "read me" would have fitted. That the old text is
            // still here shows that extraction stops at the first file it cannot write.
            QCOMPARE(TestSupport::readFile(folder + QStringLiteral("/readme.txt")), QByteArray("old"));
        }

        error.clear();
        if (pack) {
            QVERIFY2(Zipit::zipDir(source, zip, &error), qPrintable(error));
            const QJsonObject read = readZip(zip);
            // Null means that every CRC was right; had the archive been unreadable the value would
            // be undefined, which does not compare equal.
            QCOMPARE(read.value("bad"), QJsonValue());
            QCOMPARE(read.value("entries").toArray().size(), empty ? 0 : 2);
            return;
        }
        QVERIFY2(Zipit::unzip(zip, folder, &error), qPrintable(error));
        QCOMPARE(TestSupport::readFile(folder + QStringLiteral("/Products/grid.csv")), bigger);
        QCOMPARE(TestSupport::readFile(folder + QStringLiteral("/readme.txt")), QByteArray("read me"));
    }

    // Unlike the destination of an extraction, the folder meant to hold a new archive is not
    // created.
    void packIntoMissingFolderFails()
    {
        const QString src = freshFolder("pack2");
        QVERIFY(TestSupport::writeFile(src + "/a.txt", "a"));
        QString error;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^zipDir failed:"));
        QVERIFY(!Zipit::zipDir(src, m_tmp.filePath("no/such/folder/out.zip"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(m_tmp.filePath("no/such/folder/out.zip")));
        // freshFolder leaves pack3 absent, so there is nothing to pack; that must not pass for
        // success when the archive has nowhere to go.
        QVERIFY(!Zipit::zipDir(freshFolder("pack3"), m_tmp.filePath("no/such/folder/empty.zip"), &error));
    }

    void setModified()
    {
        const QString f = m_tmp.filePath("stamp.txt");
        QVERIFY(TestSupport::writeFile(f, "x"));
        QVERIFY(Zipit::setModified(f, summer));
        QCOMPARE(QFileInfo(f).lastModified(), summer);
        // A missing file gives false.
        QVERIFY(!Zipit::setModified(m_tmp.filePath("missing.txt"), summer));
    }

    // The log shows only the last two parts of the destination, "Orders/in" out of the full path,
    // and a trailing slash does not change that. The messages are matched exactly, so a new
    // wording has to be changed here too.
    void utilsWrappersLog()
    {
        const QString dest = freshFolder("wrap/Orders/in");
        QVERIFY(QDir().mkpath(dest));
        QTest::ignoreMessage(QtInfoMsg, "unZipIng: \"Orders/in\"");
        QVERIFY(Utils::unzip(m_catalogue, dest));
        QTest::ignoreMessage(QtInfoMsg, "unzipNoFileTime: \"Orders/in\"");
        QVERIFY(Utils::unzipNoFileTime(m_catalogue, dest + "/"));
    }
};

// The moc include after this must stay, because the Q_OBJECT class is declared in a .cpp file and
// not in a header.
VELA_TEST_MAIN(TestZipit)
#include "tst_zipit.moc"
