/*
 * Runs csvParser over fixture files and over files written into a temporary directory, and
 * compares the header, rows, file name, query results and log lines with fixed expectations. Slots
 * ending in "_data" fill a table, and the slot of the same name then runs once per table row and
 * fetches its columns. A MessageLog placed in a scope takes over Qt's message handler, so the test
 * can check what was logged while it lived. The temporary directory is shared by the whole run, so
 * files stay there from one test to the next and need distinct names. The prefixes set in
 * initTestCase must be in place before the partner tree tests.
 */
#include "csvparser.h"
#include "testsupport.h"
#include "typednames.h"
#include "utils.h"

#include <QDir>
#include <QFile>

namespace {

// Collects what the reader writes to the log, so that a message can be
// required, or required to be absent.
class MessageLog
{
public:
    // Recording starts here and ends with the object's scope. Two logs must not be alive together,
    // because the destructor clears s_current instead of handing back to an outer log; the tests
    // therefore close an inner block before they declare the next log.
    MessageLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageLog::handler);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;
    bool contains(const QString &start) const
    {
        for (const QString &l : lines) {
            if (l.startsWith(start))
                return true;
        }
        return false;
    }

private:
    // Static because Qt accepts a plain function pointer as handler; s_current is the way back to
    // the object. Messages are stored and not passed on to the previous handler.
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Indexed by QtMsgType, whose values run debug 0, warning 1, critical 2, fatal 3, info 4,
        // which is why "info" stands last. The word becomes the start of the stored line, so
        // expectations read like "debug Failed to open ...".
        static const char *const names[] = {"debug", "warning", "critical", "fatal", "info"};
        if (s_current)
            s_current->lines.append(QString::fromLatin1(names[type]) + QLatin1Char(' ') + text);
    }
    static MessageLog *s_current;
    QtMessageHandler m_previous = nullptr;
};
MessageLog *MessageLog::s_current = nullptr;

QString fixture(const QString &name)
{
    return TestSupport::dataPath(QStringLiteral("csv/") + name);
}

} // namespace

class TestCsvParser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

private slots:
    // QtTest runs this once before the other slots and skips them if it fails, so no later test
    // has to check the directory again.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        Utils::setPromotedPrefix(QStringLiteral("Acme"));
        Utils::setUnpromotedPrefix(QStringLiteral("acme"));
    }

    void parsesGridFile()
    {
        // The path is given without extension; fileName then reports the file that was really
        // opened, extension included.
        const csvParser csv(fixture("grid"));
        QCOMPARE(csv.fileName, fixture("grid.csv"));
        QCOMPARE(csv.header, QStringList({"width", "drop", "price", "colour", "note"}));
        // The header has five names, so the short row is filled up to five cells, while the row
        // with extra cells keeps all seven of them.
        const QList<QStringList> expected{
            {"1000", "1200", "45.50", "White", ""},
            {"1000", "1200", "99.00", "Black", "second match"},
            {"1000", "1400", "1,050.00", "White", " spaced "}, // quoted comma; spaces kept
            {"1200", "1200", "say hi", "Cream", ""}, // doubled quotes leave no quote
            {"800", "900", "", "", ""}, // short row padded; CR alone ends a line
            {"1100", "1300", "52.00", "", "x", "", ""}, // two trailing commas, extra cells kept
            {"1200", "1400", "60.00", "White", ""},
            {"1300", "1400", "60.00", "Black", ""},
        };
        QCOMPARE(csv.rows, expected);
    }

    void extension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::newRow("without extension") << "grid" << true;
        QTest::newRow("with extension") << "grid.csv" << true;
        // The extension test is case-sensitive: "grid.CSV" is taken as a bare name and gets
        // another ".csv", so the reader looks for "grid.CSV.csv", as the expected message shows.
        QTest::newRow("upper-case extension is not one") << "grid.CSV" << false;
    }
    void extension()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        // Has to exist before the parser, since loading and its messages happen in the
        // constructor.
        MessageLog log;
        const csvParser csv(fixture(path));
        QCOMPARE(!csv.rows.isEmpty(), found);
        QCOMPARE(csv.fileName.isEmpty(), !found);
        if (!found) {
            QVERIFY(log.contains("debug Failed to open csv file: \"" + fixture(path) + ".csv\""));
            QVERIFY(csv.header.isEmpty());
        }
    }

    void missingFileMessages()
    {
        {
            MessageLog log;
            const csvParser csv(m_tmp.filePath("none"));
            // Exactly one line: a failed open is reported once, not once for each place that was
            // tried.
            QCOMPARE(log.lines.size(), 1);
            QVERIFY(log.contains("debug Failed to open csv file: \"" + m_tmp.filePath("none.csv") + "\""));
            QVERIFY(csv.rows.isEmpty() && csv.header.isEmpty());
            // Queries on a parser that loaded nothing must give empty results and not index into
            // missing rows.
            QCOMPARE(csv.lookup("width", "1000", "price"), QString());
            QCOMPARE(csv.cell(0, 0), QString());
        }
        MessageLog log;
        // The second argument set to true silences the message about a missing file.
        const csvParser quiet(m_tmp.filePath("none"), true);
        QVERIFY(log.lines.isEmpty());
    }

    void headerOnlyAndEmpty()
    {
        {
            MessageLog log;
            // Under "_templates" a file with a header and no rows is expected: the header is kept
            // and nothing is logged. The next block has the same kind of file elsewhere, where the
            // header is dropped too and an info line is written.
            const csvParser bare(fixture("_templates/rooms"));
            QCOMPARE(bare.header, QStringList({"room", "window"}));
            QVERIFY(bare.rows.isEmpty());
            QVERIFY(log.lines.isEmpty());
        }
        {
            MessageLog log;
            const csvParser elsewhere(fixture("headeronly"));
            QVERIFY(elsewhere.header.isEmpty());
            QVERIFY(elsewhere.rows.isEmpty());
            QVERIFY(log.contains("info No data in csv file: \"" + fixture("headeronly.csv") + "\""));
        }
        {
            MessageLog log;
            const csvParser empty(fixture("empty"));
            QVERIFY(empty.header.isEmpty() && empty.rows.isEmpty());
            // An empty file was still found and opened, so fileName is set although header and
            // rows are empty. That separates it from a missing file, which leaves fileName empty.
            QCOMPARE(empty.fileName, fixture("empty.csv"));
            QVERIFY(log.contains("critical csv file: \"" + fixture("empty") + "\" is empty or invalid"));
            QVERIFY(log.contains("critical Empty csv file: \"" + fixture("empty.csv") + "\""));
        }
        // Below the catalogue tree only the part after "Products/" is named.
        MessageLog log;
        // The quiet flag only keeps the missing file "x" from being logged. loadData then gets its
        // text and path directly, so no such file needs to exist, and its own info line still
        // appears.
        csvParser parsed(QStringLiteral("x"), true);
        parsed.loadData(QStringLiteral("A,B\n"), QStringLiteral("/d/V3VelaData/Products/Roller/Prices/grid.csv"));
        QVERIFY(log.contains("info No data in csv file: \"Roller/Prices/grid.csv\""));
    }

    void selectWhere_data()
    {
        QTest::addColumn<QStringList>("select");
        QTest::addColumn<QStringList>("where");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QString>("message");
        const QStringList wd{"width", "drop"};
        // Two rows have width 1000 and drop 1200, priced 45.50 and 99.00; the result holds the
        // cells of the first one only.
        QTest::newRow("first match only") << QStringList{"price"} << wd << QStringList{"1000", "1200"} << QStringList{"45.50"} << "";
        QTest::newRow("select order kept, missing select is empty")
            << QStringList{"note", "nosuch", "price"} << wd << QStringList{"1000", "1400"}
            << QStringList{" spaced ", "", "1,050.00"} << "";
        // The where columns may come in any order as long as the values follow the same order;
        // here just the 1300 by 1400 Black row fits all three.
        QTest::newRow("three where columns") << QStringList{"price"} << QStringList{"drop", "colour", "width"}
                                             << QStringList{"1400", "Black", "1300"} << QStringList{"60.00"} << "";
        QTest::newRow("no match") << QStringList{"price"} << wd << QStringList{"1000", "9999"} << QStringList() << "";
        QTest::newRow("exact, case-sensitive") << QStringList{"price"} << QStringList{"colour"} << QStringList{"white"} << QStringList() << "";
        QTest::newRow("values are not trimmed") << QStringList{"price"} << QStringList{"note"} << QStringList{"spaced"} << QStringList() << "";
        // An empty condition list matches nothing, rather than matching the first row.
        QTest::newRow("empty where list") << QStringList{"price"} << QStringList() << QStringList() << QStringList() << "";
        QTest::newRow("fewer values than columns") << QStringList{"price"} << wd << QStringList{"1000"} << QStringList() << "";
        // A missing "colour" column gives no result and no message, unlike the missing "fabric"
        // column below, which is logged.
        QTest::newRow("missing colour is quiet") << QStringList{"price"} << QStringList{"width", "colour"}
                                                 << QStringList{"1000", "White"} << QStringList() << "";
        QTest::newRow("colour where it exists") << QStringList{"price"} << QStringList{"width", "colour"}
                                                << QStringList{"1000", "Black"} << QStringList{"99.00"} << "";
        QTest::newRow("missing column logged") << QStringList{"price"} << QStringList{"width", "fabric"}
                                               << QStringList{"1000", "Oak"} << QStringList()
                                               << "debug selectWhere. No such column: \"fabric\"";
    }
    void selectWhere()
    {
        QFETCH(QStringList, select);
        QFETCH(QStringList, where);
        QFETCH(QStringList, values);
        QFETCH(QStringList, result);
        QFETCH(QString, message);
        // Many grids have no colour column at all.
        const csvParser csv(fixture(QTest::currentDataTag() == QByteArray("missing colour is quiet") ? "nocolour" : "grid"));
        // Created after the parser, so loading is not recorded and the list holds only what
        // selectWhere wrote.
        MessageLog log;
        QCOMPARE(csv.selectWhere(select, where, values), result);
        // The whole list is compared, so an unexpected extra message fails the row as well.
        QCOMPARE(log.lines, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void queries()
    {
        const csvParser csv(fixture("grid"));
        // Three rows have drop 1400, priced 1,050.00, 60.00 and 60.00; lookup returns the first in
        // file order.
        QCOMPARE(csv.lookup("drop", "1400", "price"), QString("1,050.00"));
        QCOMPARE(csv.lookup("drop", "1400", "nosuch"), QString());
        QCOMPARE(csv.lookup("nosuch", "1400", "price"), QString());
        QCOMPARE(csv.lookup("drop", "1500", "price"), QString());

        // The matching rows hold White, White and Black; the repeat is dropped and the order of
        // first appearance is kept.
        QCOMPARE(csv.distinctWhere("drop", "1400", "colour"), QStringList({"White", "Black"}));
        // The three rows of width 1000 have the notes "", "second match" and " spaced ": the empty
        // one is left out, the others keep their blanks.
        QCOMPARE(csv.distinctWhere("width", "1000", "note"), QStringList({"second match", " spaced "}));
        QCOMPARE(csv.distinctWhere("drop", "1300", "colour"), QStringList()); // empty cells never returned
        QCOMPARE(csv.distinctWhere("note", "  ", "price"), QStringList());
        // An empty value matches no row, although several rows do have an empty note.
        QCOMPARE(csv.distinctWhere("note", "", "price"), QStringList());
        QCOMPARE(csv.distinctWhere("drop", "1400", "nosuch"), QStringList());

        // Unlike distinctWhere, a whole column keeps its repeats and has one entry per row, in
        // file order. Names are matched exactly, and the header is stored in lower case, so
        // "Width" finds nothing.
        QCOMPARE(csv.columnByName("width"), QStringList({"1000", "1000", "1000", "1200", "800", "1100", "1200", "1300"}));
        QCOMPARE(csv.columnByName("Width"), QStringList());
        QCOMPARE(csv.column(5), QStringList({""})); // only the row with extra cells has one
        QCOMPARE(csv.column(-1), QStringList());
        QCOMPARE(csv.column(99), QStringList());

        QCOMPARE(csv.cell(1, 4), QString("second match"));
        // Row 4 was padded to five cells, so index 5 lies just past its end; row 8 below is
        // likewise one past the last of the eight rows. Both give an empty string.
        QCOMPARE(csv.cell(4, 5), QString());
        QCOMPARE(csv.cell(5, 4), QString("x"));
        QCOMPARE(csv.cell(-1, 0), QString());
        QCOMPARE(csv.cell(0, -1), QString());
        QCOMPARE(csv.cell(8, 0), QString());
    }

    void encoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fabric");
        QTest::addColumn<QString>("price");
        const QString creme = QString::fromUtf8("Cr\xc3\xa8me \xc3\xa9t\xc3\xa9");
        // The literal is split because a hex escape takes every hex digit that follows; written in
        // one piece, the "12" of the price would be read into the escape.
        const QString pounds = QString::fromUtf8("\xc2\xa3" "12.50");
        QTest::newRow("windows-1252") << QByteArray("Fabric,Price\r\nCr\xe8me \xe9t\xe9,\xa3" "12.50\r\n") << creme << pounds;
        QTest::newRow("utf-8") << QByteArray("Fabric,Price\nCr\xc3\xa8me \xc3\xa9t\xc3\xa9,\xc2\xa3" "12.50\n") << creme << pounds;
        QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbf" "Fabric,Price\nCr\xc3\xa8me \xc3\xa9t\xc3\xa9,\xc2\xa3" "12.50\n") << creme << pounds;
        QByteArray utf16("\xff\xfe", 2);
        const QString text = "Fabric,Price\n" + creme + "," + pounds + "\n";
        // size() counts UTF-16 units, hence two bytes for each. The units are copied in the byte
        // order of the machine, which agrees with the little-endian mark FF FE on little-endian
        // hosts.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("utf-16 with mark") << utf16 << creme << pounds;
        // Euro sign and curly quotes are where Windows-1252 differs from Latin-1.
        QTest::newRow("windows-1252 only letters") << QByteArray("Fabric,Price\n\x93Oak\x94,\x80" "5\n")
                                                   << QString::fromUtf8("\xe2\x80\x9cOak\xe2\x80\x9d")
                                                   << QString::fromUtf8("\xe2\x82\xac" "5");
    }
    void encoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fabric);
        QFETCH(QString, price);
        // Each table row gets its own file named after its tag, for example
        // "enc-utf-8_with_mark.csv", so that no row reads the file of another.
        const QString path = m_tmp.filePath(QStringLiteral("enc-%1.csv").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
        QVERIFY(TestSupport::writeFile(path, bytes));
        const csvParser csv(path);
        QCOMPARE(csv.header, QStringList({"fabric", "price"})); // the mark is not part of the first name
        QCOMPARE(csv.lookup("fabric", fabric, "price"), price);
    }

    // A range or colour name of any script in a UTF-8 file is one cell as
    // typed: a line separator or no-break space inside it is no line end
    // and no blank to trim, a mark stays with its letter.
    void typedNamesInUtf8_data() { TypedNames::addRows("name"); }

    void typedNamesInUtf8()
    {
        QFETCH(QString, name);
        const QString path = m_tmp.filePath(QStringLiteral("names-%1.csv").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
        // The name is written twice: bare in the first row, and in quotes with a comma after it in
        // the second, so both ways of reading a cell are covered.
        QVERIFY(TestSupport::writeFile(path, (QStringLiteral("Range,Price\n") + name + QStringLiteral(",9.50\n\"") + name
                                              + QStringLiteral(", Ltd\",3\n")).toUtf8()));
        const csvParser csv(path);
        // More than two rows would mean that a character inside the name was taken as a line end.
        QCOMPARE(csv.rows.size(), 2);
        QCOMPARE(csv.lookup("range", name, "price"), QStringLiteral("9.50"));
        QCOMPARE(csv.cell(1, 0), name + QStringLiteral(", Ltd"));
    }

    void partnerTree_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<bool>("found");
        // The file is asked for in the V3VelaData tree but exists only under "Vela Partners",
        // where the promoted prefix "Acme " of the product folder is replaced by "__". The next
        // row shows that a product without the prefix gets "__" put in front.
        QTest::newRow("prefixed product") << "V3VelaData/Products/Acme Roller/Prices/grid" << "Vela Partners/Products/__Roller/Prices/grid.csv" << true;
        QTest::newRow("unprefixed product") << "V3VelaData/Products/Vertical/Prices/grid.csv" << "Vela Partners/Products/__Vertical/Prices/grid.csv" << true;
        QTest::newRow("other case on disk") << "V3VelaData/Products/Acme Venetian/prices/GRID" << "Vela Partners/Products/__venetian/Prices/Grid.csv" << true;
        QTest::newRow("missing in both") << "V3VelaData/Products/Acme Pleated/Prices/grid" << "" << false;
        // The file does exist in the partner tree, but the path has no "Products/" part, and the
        // expected result is still that nothing is loaded.
        QTest::newRow("no products part") << "V3VelaData/Config/users" << "Vela Partners/Config/users.csv" << false;
    }
    void partnerTree()
    {
        QFETCH(QString, asked);
        QFETCH(QString, onDisk);
        QFETCH(bool, found);
        if (!onDisk.isEmpty())
            QVERIFY(TestSupport::writeFile(m_tmp.filePath(onDisk), "Width,Drop,Price\n1000,1000,10.00\n"));
        MessageLog log;
        const csvParser csv(m_tmp.filePath(asked));
        if (found) {
            QCOMPARE(csv.fileName, m_tmp.filePath(onDisk));
            QCOMPARE(csv.lookup("width", "1000", "price"), QString("10.00"));
            QVERIFY(log.lines.isEmpty());
        } else {
            QVERIFY(csv.fileName.isEmpty());
            QVERIFY(csv.rows.isEmpty());
            // Rebuilds the path the message must name, which is the partner path and not the one
            // asked for: "Products/Acme Pleated" becomes "Products/__Pleated".
            QString partner = m_tmp.filePath(asked).replace("V3VelaData", "Vela Partners");
            if (partner.contains("Products/"))
                partner.replace("Products/Acme ", "Products/__");
            QVERIFY2(log.contains("debug Failed to open csv file: \"" + partner + ".csv\""), qPrintable(log.lines.join('\n')));
        }
    }

    void caseAwareLookup()
    {
        QVERIFY(TestSupport::writeFile(m_tmp.filePath("cat/V3VelaData/Products/Roman/Ranges.CSV"), "Fabric\nLinen\nSilk\n"));
        // A decoy: it would be read if the extension were appended twice, or if this name were
        // preferred over the differently cased "Ranges.CSV".
        QVERIFY(TestSupport::writeFile(m_tmp.filePath("cat/V3VelaData/Products/Roman/ranges.csv.csv"), "Fabric\nWrong\nFile\n"));
        // Folders and file name all differ in case from the disk; fileName must come back in the
        // spelling found on disk.
        const csvParser csv(m_tmp.filePath("cat/V3VelaData/products/roman/ranges"));
        QCOMPARE(csv.fileName, m_tmp.filePath("cat/V3VelaData/Products/Roman/Ranges.CSV"));
        QCOMPARE(csv.columnByName("fabric"), QStringList({"Linen", "Silk"}));
        // The exact name wins over another spelling.
        QVERIFY(TestSupport::writeFile(m_tmp.filePath("cat/V3VelaData/Products/Roman/ranges.csv"), "Fabric\nExact\nName\n"));
        QCOMPARE(csvParser(m_tmp.filePath("cat/V3VelaData/Products/Roman/ranges")).cell(0, 0), QString("Exact"));
    }

    void oversizedFileRefused()
    {
        const QString path = m_tmp.filePath("huge.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("Width,Drop,Price\n1000,1000,10.00\n") > 0);
        // Extends the file to 32 MiB behind a valid header and row, so the refusal can only come
        // from the size and not from the content at its start.
        QVERIFY(f.resize(32 * 1024 * 1024));
        f.close();
        {
            MessageLog log;
            const csvParser csv(path);
            QVERIFY(csv.rows.isEmpty() && csv.header.isEmpty() && csv.fileName.isEmpty());
            QVERIFY(log.contains("debug Failed to open csv file: \"" + path + "\""));
        }
        MessageLog log;
        // The quiet flag covers a refused file just as it covers a missing one.
        const csvParser quiet(path, true);
        QVERIFY(quiet.rows.isEmpty());
        QVERIFY(log.lines.isEmpty());
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a source
// file and not in a header; it has to come after the class.
VELA_TEST_MAIN(TestCsvParser)
#include "tst_csvparser.moc"
