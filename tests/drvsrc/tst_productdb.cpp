// The database of manually added products and the editor's element over it:
// the rows each edit leaves, read back with the sqlite3 tool as a reader of
// its own; names that look like SQL stored as they are; the feature switch;
// the upload flag; and a file replaced beneath the open connection.

#include "appsettings.h"
#include "filesizelimit.h"
#include "productdb.h"
#include "productdb_if.h"
#include "sqlitecli.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>

namespace {

using Rows = QList<QStringList>;

// Reads through the sqlite3 tool, so a test sees what is in the file and not what ProductDb
// believes it wrote. The order is by all four columns, so expected rows must be written sorted
// ("Ash" before "Oak"), not in the order they were added. prodID is left out because its value
// depends on the history of inserts.
Rows tableRows()
{
    return SqliteCli::rows(ProductDb::filePath(),
                           QStringLiteral("SELECT product, supplier, range, colour FROM Products "
                                          "ORDER BY product, supplier, range, colour"));
}

// Left-out arguments are null strings, which compare equal to the empty strings the tool reads
// back. row("P") and row("P", "", "", "") therefore both stand for a product's placeholder.
QStringList row(const QString &p, const QString &s = QString(), const QString &r = QString(),
                const QString &c = QString())
{
    return {p, s, r, c};
}

// Rows put in by another writer, as a file from another device would hold.
void insertRows(const Rows &rows)
{
    // One statement is built per row and the whole script goes to the tool in one run. ProductDb
    // takes no part in it, so rows put in this way do not set the upload flag.
    QByteArray sql;
    for (const QStringList &r : rows) {
        // Values become SQL literals here, so an apostrophe is doubled: O'Brien is written as
        // 'O''Brien'. The loop takes a copy of the string because replace() changes it in place.
        QStringList quoted;
        for (QString v : r)
            quoted << QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        sql += "INSERT INTO Products (product, supplier, range, colour) VALUES (" + quoted.join(", ").toUtf8() + ");\n";
    }
    // A failed comparison returns from this helper only. The calling test is marked as failed but
    // runs on.
    QCOMPARE(SqliteCli::run(ProductDb::filePath(), sql), 0);
}

// An absent key reads as false, so tests reset the flag by removing the key.
bool modified()
{
    return Utils::settings->boolValue(QStringLiteral("dbmod"), false);
}

} // namespace

// The tests share one database path, one connection that the static close() ends, and the
// application settings. init() puts all three back to a known state before a test function or data
// row runs, so tests can run alone or in any order. Most tests edit through ProductDb, then check
// three things: the rows in the file, the lists ProductDb returns, and whether "dbmod" was set.
class TestProductDb : public QObject
{
    Q_OBJECT

    void setEnabled(bool on) { Utils::settings->setValue(QStringLiteral("prodDB_b"), on); }

private slots:
    // Qt Test calls this once, ahead of the first init(), which already reaches into
    // Utils::settings.
    void initTestCase() { Utils::init(); }

    // Runs before each test function and again before each data row, so no row sees what another
    // left behind.
    void init()
    {
        // The connection is closed before the file goes. A connection left open could keep working
        // on the deleted file while the sqlite3 tool looks at a new one.
        ProductDb::close();
        QFile::remove(ProductDb::filePath());
        // Set anew each time because editorElementWhileOff() leaves the switch off.
        setEnabled(true);
        Utils::settings->remove(QStringLiteral("dbmod"));
    }

    // The file and its one table, as the other devices' copies have it.
    void createsTheTable()
    {
        ProductDb db;
        QVERIFY(db.createTables());
        QVERIFY(db.enabled);
        // The third column is pk: "1" marks prodID as the primary key and "0" the plain columns.
        // The uniqueness rule does not show here; the tests with duplicates cover it.
        QCOMPARE(SqliteCli::rows(ProductDb::filePath(), QStringLiteral("SELECT name, type, pk FROM pragma_table_info('Products')")),
                 (Rows{{"prodID", "INTEGER", "1"},
                       {"product", "TEXT", "0"},
                       {"supplier", "TEXT", "0"},
                       {"range", "TEXT", "0"},
                       {"colour", "TEXT", "0"}}));
        QCOMPARE(tableRows(), Rows());
        // Making the table is no edit, so nothing is marked for upload. Later tests rely on this
        // when they call createTables() and then check the flag.
        QVERIFY(!modified());
    }

    // A name without children is held by a placeholder row, which gives way
    // to the first child; the lists never show the placeholder.
    void placeholdersGiveWayToChildren()
    {
        ProductDb db;
        QVERIFY(db.addProduct("Shutters"));
        QCOMPARE(tableRows(), Rows{row("Shutters", "", "", "")});
        QVERIFY(modified());
        QStringList list;
        db.suppliers("Shutters", list);
        // The product has a row, but its supplier is empty, and that must not come out as a
        // supplier named "".
        QCOMPARE(list, QStringList());

        QVERIFY(db.addSupplier("Shutters", "Wood Co"));
        // Still one row: the supplier has taken the place of the placeholder. The same happens one
        // level down with the range and then with the first colour.
        QCOMPARE(tableRows(), Rows{row("Shutters", "Wood Co", "", "")});
        QCOMPARE(db.products(), QStringList{"Shutters"});

        QVERIFY(db.addRange("Shutters", "Wood Co", "Plantation"));
        QCOMPARE(tableRows(), Rows{row("Shutters", "Wood Co", "Plantation", "")});
        QVERIFY(db.addColour("Shutters", "Wood Co", "Plantation", "Oak"));
        QVERIFY(db.addColour("Shutters", "Wood Co", "Plantation", "Ash"));
        // "Oak" used up the range's placeholder, so "Ash" had none to replace and became a second
        // row.
        QCOMPARE(tableRows(), (Rows{row("Shutters", "Wood Co", "Plantation", "Ash"), row("Shutters", "Wood Co", "Plantation", "Oak")}));

        QVERIFY(db.addSupplier("Shutters", "Timber Ltd"));
        // Three rows now name Shutters (Ash, Oak and the Timber Ltd placeholder), yet the product
        // is listed once.
        QCOMPARE(db.products(), QStringList{"Shutters"});
        // The readers append to the list they are given, so it is emptied before it is used again.
        list.clear();
        db.suppliers("Shutters", list);
        QCOMPARE(list.size(), 2);
        // Membership is checked rather than position, so the test does not depend on the order the
        // reader returns.
        QVERIFY(list.contains("Wood Co") && list.contains("Timber Ltd"));
        list.clear();
        db.colours("Shutters", "Wood Co", "Plantation", list);
        QCOMPARE(list.size(), 2);
        QVERIFY(list.contains("Oak") && list.contains("Ash"));
    }

    // The readers add to the caller's list only what it lacks, in any case.
    void readersAppendWhatTheListLacks()
    {
        ProductDb db;
        QVERIFY(db.addSupplier("Blinds", "Acme"));
        // This add succeeds because the uniqueness rule tells upper from lower case. The file now
        // holds both "Acme" and "ACME".
        QVERIFY(db.addSupplier("Blinds", "ACME"));
        QVERIFY(db.addSupplier("Blinds", "Other"));
        QStringList list{"", "acme"};
        db.suppliers("Blinds", list);
        // "Acme" and "ACME" both match the "acme" already in the list and are skipped, "Other" is
        // appended, and the entries that were there keep their spelling and place.
        QCOMPARE(list, (QStringList{"", "acme", "Other"}));
        // Products come back as stored, even when two differ only in case.
        QVERIFY(db.addProduct("blinds"));
        // "Blinds" came with the suppliers and "blinds" with the last add. Products are not folded
        // by case as suppliers are.
        QCOMPARE(db.products().size(), 2);
    }

    // Removing the only supplier takes the product off the lists as well.
    void removingTheLastChild()
    {
        ProductDb db;
        QVERIFY(db.addSupplier("Awning", "Sun Co"));
        db.removeSupplier("Awning", "Sun Co");
        // No placeholder is written back for Awning, which is why the product goes as well.
        QCOMPARE(tableRows(), Rows());
        QCOMPARE(db.products(), QStringList());
    }

    void removals_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<Rows>("expected");
        // The expected rows shrink level by level from the five that removals() inserts: removing
        // product P leaves one, supplier S under P leaves two, range R leaves three and colour C
        // leaves four. Q's row repeats the names S, R and C, so a delete that ignored the parent
        // names would take it too and fail the comparison.
        QTest::newRow("product") << "product" << Rows{row("Q", "S", "R", "C")};
        QTest::newRow("supplier") << "supplier"
                                  << Rows{row("P", "T", "R", "C"), row("Q", "S", "R", "C")};
        QTest::newRow("range") << "range"
                               << Rows{row("P", "S", "U", "C"), row("P", "T", "R", "C"), row("Q", "S", "R", "C")};
        QTest::newRow("colour") << "colour"
                                << Rows{row("P", "S", "R", "D"), row("P", "S", "U", "C"), row("P", "T", "R", "C"),
                                        row("Q", "S", "R", "C")};
    }
    void removals()
    {
        QFETCH(QString, level);
        QFETCH(Rows, expected);
        ProductDb db;
        QVERIFY(db.createTables());
        // Put in by the tool, which leaves the flag unset, so the check at the end shows that the
        // removal itself set it.
        insertRows({row("P", "S", "R", "C"), row("P", "S", "R", "D"), row("P", "S", "U", "C"), row("P", "T", "R", "C"),
                    row("Q", "S", "R", "C")});
        if (level == "product")
            db.removeProduct("P");
        else if (level == "supplier")
            db.removeSupplier("P", "S");
        else if (level == "range")
            db.removeRange("P", "S", "R");
        else
            db.removeColour("P", "S", "R", "C");
        QCOMPARE(tableRows(), expected);
        QVERIFY(modified());
    }

    // A rename moves every row of the name at its level only; onto a name
    // that would make two rows one it fails and changes nothing.
    void renames_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("now");
        QTest::addColumn<Rows>("expected");
        // Already in the order tableRows() returns, since the failing rows compare against it
        // unchanged. It must stay the same set that renames() inserts.
        const Rows before{row("P", "S", "R", "C"), row("P", "S", "R", "D"), row("P", "T", "R", "C"), row("Q", "S", "R", "C")};
        QTest::newRow("product") << "product" << "N"
                                 << Rows{row("N", "S", "R", "C"), row("N", "S", "R", "D"), row("N", "T", "R", "C"),
                                         row("Q", "S", "R", "C")};
        QTest::newRow("supplier") << "supplier" << "N"
                                  << Rows{row("P", "N", "R", "C"), row("P", "N", "R", "D"), row("P", "T", "R", "C"),
                                          row("Q", "S", "R", "C")};
        QTest::newRow("range") << "range" << "N"
                               << Rows{row("P", "S", "N", "C"), row("P", "S", "N", "D"), row("P", "T", "R", "C"),
                                       row("Q", "S", "R", "C")};
        QTest::newRow("colour") << "colour" << "N"
                                << Rows{row("P", "S", "R", "D"), row("P", "S", "R", "N"), row("P", "T", "R", "C"),
                                        row("Q", "S", "R", "C")};
        // P,S,R,C would become Q,S,R,C, which exists. The other two rows of P could have moved
        // without a clash, so an unchanged table also shows that a rename is made whole or not at
        // all.
        QTest::newRow("product onto one that has the rows") << "product" << "Q" << before;
        QTest::newRow("supplier onto one that has the rows") << "supplier" << "T" << before;
        QTest::newRow("colour onto one that has the row") << "colour" << "D" << before;
    }
    void renames()
    {
        QFETCH(QString, level);
        QFETCH(QString, now);
        QFETCH(Rows, expected);
        ProductDb db;
        QVERIFY(db.createTables());
        insertRows({row("P", "S", "R", "C"), row("P", "S", "R", "D"), row("P", "T", "R", "C"), row("Q", "S", "R", "C")});
        // The row's tag decides the outcome: a tag containing "onto" is expected to fail. A new
        // row must be named with that in mind.
        const bool fails = QTest::currentDataTag() && QByteArray(QTest::currentDataTag()).contains("onto");
        // Must be set up before the edit. Qt Test also fails the test if the announced message
        // never comes, so this checks that the failure is logged.
        if (fails)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("UNIQUE constraint failed"));
        if (level == "product")
            db.updateProduct("P", now);
        else if (level == "supplier")
            db.updateSupplier("P", "S", now);
        else if (level == "range")
            db.updateRange("P", "S", "R", now);
        else
            db.updateColour("P", "S", "R", "C", now);
        QCOMPARE(tableRows(), expected);
        // The flag follows the outcome: set by a rename that was made, untouched by one that
        // failed.
        QCOMPARE(modified(), !fails);
    }

    // The same colour twice: the second insert breaks the uniqueness rule,
    // is logged, and the placeholder beside it stays.
    void duplicateChildChangesNothing()
    {
        ProductDb db;
        QVERIFY(db.addColour("P", "S", "R", "C"));
        // Added by the tool because addColour() would not leave a placeholder beside a colour. An
        // add normally removes the placeholder, so this row shows whether a failing insert takes
        // it away all the same.
        insertRows({row("P", "S", "R", "")});
        // The first addColour() set the flag. It is reset so that the last check speaks for the
        // duplicate alone.
        Utils::settings->remove(QStringLiteral("dbmod"));
        // The log entry is the SQLite error, a line break, then the statement that failed.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("UNIQUE constraint failed.*\r\nINSERT into Products"));
        QVERIFY(!db.addColour("P", "S", "R", "C"));
        QCOMPARE(tableRows(), (Rows{row("P", "S", "R", ""), row("P", "S", "R", "C")}));
        QVERIFY(!modified());
    }

    // An empty or blank name is no name: a supplier '' would be the
    // product's own placeholder, and its delete would take the product.
    void emptyNamesAreRefused_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        // Twelve operations with two names each give 24 data rows.
        for (const char *op : {"addProduct", "addSupplier", "addRange", "addColour", "updateProduct", "updateSupplier",
                               "updateRange", "updateColour", "removeProduct", "removeSupplier", "removeRange", "removeColour"}) {
            QTest::addRow("%s, empty", op) << op << QString();
            QTest::addRow("%s, blank", op) << op << QStringLiteral("  ");
        }
    }
    void emptyNamesAreRefused()
    {
        QFETCH(QString, operation);
        QFETCH(QString, name);
        ProductDb db;
        QVERIFY(db.createTables());
        // These rows are bait. An empty name would match a real placeholder: supplier '' under P,
        // range '' under Q and S, colour '' under Q, T and R. A remove that let the name through
        // would delete that row.
        const Rows before{row("P", "", "", ""), row("Q", "S", "", ""), row("Q", "T", "R", ""), row("Q", "T", "U", "C")};
        insertRows(before);
        bool added = false;
        if (operation == "addProduct")
            added = db.addProduct(name);
        else if (operation == "addSupplier")
            added = db.addSupplier("P", name);
        else if (operation == "addRange")
            added = db.addRange("Q", "S", name);
        else if (operation == "addColour")
            added = db.addColour("Q", "T", "R", name);
        else if (operation == "updateProduct")
            db.updateProduct("P", name);
        else if (operation == "updateSupplier")
            db.updateSupplier("Q", "S", name);
        else if (operation == "updateRange")
            db.updateRange("Q", "T", "R", name);
        else if (operation == "updateColour")
            db.updateColour("Q", "T", "U", "C", name);
        else if (operation == "removeProduct")
            db.removeProduct(name);
        else if (operation == "removeSupplier")
            db.removeSupplier("P", name);
        else if (operation == "removeRange")
            db.removeRange("Q", "S", name);
        else
            db.removeColour("Q", "T", "R", name);
        // The updates and removes return nothing, so for them this stays false from the start and
        // the two checks below decide.
        QVERIFY(!added);
        QCOMPARE(tableRows(), before);
        QVERIFY(!modified());
    }

    // Every name travels as a bound value: quotes, SQL text, column names
    // and separators are stored and found like any other name.
    void namesAreStoredLiterally_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien's Blinds");
        QTest::newRow("double quotes") << QStringLiteral("The \"Best\" Range");
        // If this were pasted into an insert, it would close the string and the bracket and then
        // drop the table. Bound, it is just a name.
        QTest::newRow("statement") << QStringLiteral("x'); DROP TABLE Products; --");
        QTest::newRow("column name") << QStringLiteral("range");
        // Pasted into a WHERE clause this would be true for any row, so the final removeProduct()
        // would take "Other" along with it.
        QTest::newRow("condition") << QStringLiteral("' OR '1'='1");
        QTest::newRow("placeholder mark") << QStringLiteral("?");
        QTest::newRow("accents") << QStringLiteral("Crème Brûlée");
    }
    void namesAreStoredLiterally()
    {
        QFETCH(QString, name);
        ProductDb db;
        // The same name is used at all four levels, so each column has to carry it unchanged.
        QVERIFY(db.addColour(name, name, name, name));
        QVERIFY(db.addColour("Other", "S", "R", "C"));
        Rows expected{row(name, name, name, name), row("Other", "S", "R", "C")};
        // Where the name falls relative to "Other" depends on the data row: one starting with an
        // apostrophe comes before it, "x'); ..." after it. Sorting here matches the order
        // tableRows() uses.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(tableRows(), expected);
        QVERIFY(db.products().contains(name));
        QStringList list;
        db.colours(name, name, name, list);
        QCOMPARE(list, QStringList{name});

        db.updateColour(name, name, name, name, name + "2");
        list.clear();
        db.colours(name, name, name, list);
        QCOMPARE(list, QStringList{name + "2"});
        db.removeProduct(name);
        // The "Other" row is the witness that the delete matched the name and nothing more.
        QCOMPARE(tableRows(), Rows{row("Other", "S", "R", "C")});
    }

    // A character the file cannot give back as it was is stored as the
    // replacement character, so the name listed is the one found again.
    void namesComeBackAsListed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("listed");
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("U+FFFF") << QStringLiteral("Bay") + QChar(0xFFFF) << QStringLiteral("Bay") + r;
        QTest::newRow("U+FFFE") << QChar(0xFFFE) + QStringLiteral("Bay") << r + QStringLiteral("Bay");
        // Half of a surrogate pair on its own is no valid character and has no UTF-8 form, so it
        // cannot pass through the file unchanged.
        QTest::newRow("lone high half") << QStringLiteral("Ba") + QChar(0xD800) + QStringLiteral("y")
                                        << QStringLiteral("Ba") + r + QStringLiteral("y");
        QTest::newRow("lone low half") << QChar(0xDC00) + QStringLiteral("Bay") << r + QStringLiteral("Bay");
        // The counter-example: both halves are present, so the name must come back as it went in.
        QTest::newRow("a pair stays") << QStringLiteral("Bay ") + QString::fromUtf8("\xf0\x9f\xaa\x9f")
                                      << QStringLiteral("Bay ") + QString::fromUtf8("\xf0\x9f\xaa\x9f");
    }
    void namesComeBackAsListed()
    {
        QFETCH(QString, name);
        QFETCH(QString, listed);
        ProductDb db;
        QVERIFY(db.addSupplier("P", name));
        QVERIFY(db.addSupplier("P", "Other"));
        QStringList list;
        db.suppliers("P", list);
        QVERIFY(list.contains(listed));
        // The listed form is refused because the first add already stored exactly that name.
        QVERIFY(!db.addSupplier("P", listed));

        // The editor only has the listed form to work with, so rename and remove must find the row
        // by it.
        db.updateSupplier("P", listed, "Renamed");
        QCOMPARE(tableRows(), (Rows{row("P", "Other", "", ""), row("P", "Renamed", "", "")}));
        // A rename has to convert the new name as an add does, otherwise the remove that follows
        // would not find it by its listed form.
        db.updateSupplier("P", "Renamed", name);
        db.removeSupplier("P", listed);
        QCOMPARE(tableRows(), Rows{row("P", "Other", "", "")});
    }

    // "Clear all" leaves an empty table in a new file, is sent to the cloud
    // like any other edit, and the open editor goes on adding.
    void clearEmptiesTheFile()
    {
        ProductDb db;
        QVERIFY(db.addColour("P", "S", "R", "C"));
        Utils::settings->remove(QStringLiteral("dbmod"));
        db.clear();
        QVERIFY(QFile::exists(ProductDb::filePath()));
        QCOMPARE(tableRows(), Rows());
        QVERIFY(modified());
        // The same object goes on being used after clear(), without a call to createTables() in
        // between.
        QVERIFY(db.addProduct("After"));
        QCOMPARE(tableRows(), Rows{row("After", "", "", "")});
    }

    // The account sync closes the database and puts another device's copy
    // in its place; the next operation reads the new file.
    void replacedFileIsReadNext()
    {
        ProductDb db;
        QVERIFY(db.addProduct("Mine"));
        // Closing before the swap is what lets the next call open the new file. The object itself
        // is older than the swap and stays in use.
        ProductDb::close();
        QVERIFY(SqliteCli::build(ProductDb::filePath(),
                                 "CREATE TABLE Products (prodID INTEGER PRIMARY KEY, product TEXT, supplier TEXT, range TEXT, "
                                 "colour TEXT, UNIQUE(product, supplier, range, colour));\n"
                                 "INSERT INTO Products (product, supplier, range, colour) VALUES ('Theirs', 'S', '', '');\n"));
        // "Mine" is gone, so the list comes from the new file and not from anything kept in
        // memory.
        QCOMPARE(db.products(), QStringList{"Theirs"});
        QVERIFY(db.addSupplier("Theirs", "T"));
        QCOMPARE(tableRows(), (Rows{row("Theirs", "S", "", ""), row("Theirs", "T", "", "")}));
    }

    // A file that cannot be opened is logged; nothing is listed or added.
    void unopenableFile()
    {
        // A folder at the database's path makes opening fail.
        QVERIFY(QDir().mkpath(ProductDb::filePath()));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Failed to open products db"));
        ProductDb db;
        // One ignored message covers one log entry. The constructor, products() and addProduct()
        // each try to open the file again, so each needs its own.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Failed to open products db"));
        QCOMPARE(db.products(), QStringList());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Failed to open products db"));
        QVERIFY(!db.addProduct("P"));
        QVERIFY(!modified());
        // init() removes the path with QFile::remove(), which does not delete a folder, so this
        // one must go here or later tests would meet it.
        QVERIFY(QDir(ProductDb::filePath()).removeRecursively());
    }

    // A downloaded file whose Products is no plain table is not used: a view
    // could list without end, a trigger could take other names with an add.
    // The file stays as it came, and "Clear all" gives a working one again.
    void filesWithoutAPlainTableAreRefused_data()
    {
        QTest::addColumn<QByteArray>("sql");
        // The view has the four column names the queries use, so a plain SELECT would work on it.
        // The refusal has to come from looking at what kind of object Products is.
        QTest::newRow("view") << QByteArray("CREATE TABLE t (a TEXT, b TEXT, c TEXT, d TEXT);\n"
                                            "INSERT INTO t VALUES ('V', 'S', 'R', 'C');\n"
                                            "CREATE VIEW Products AS SELECT a AS product, b AS supplier, c AS range, "
                                            "d AS colour FROM t;\n");
        // SQLite matches table and view names without regard to case, so this view would also
        // answer to "Products".
        QTest::newRow("view in another case") << QByteArray("CREATE VIEW products AS SELECT 'V' AS product, 'S' AS supplier, "
                                                            "'' AS range, '' AS colour;\n");
        // The table itself has the right form and the trigger alone is the reason to refuse. With
        // it, adding "New" would delete "Kept".
        QTest::newRow("trigger") << QByteArray(
            "CREATE TABLE Products (prodID INTEGER PRIMARY KEY, product TEXT, supplier TEXT, range TEXT, colour TEXT, "
            "UNIQUE(product, supplier, range, colour));\n"
            "INSERT INTO Products (product, supplier, range, colour) VALUES ('Kept', '', '', '');\n"
            "CREATE TRIGGER t AFTER INSERT ON Products BEGIN DELETE FROM Products WHERE prodID <> new.prodID; END;\n");
    }
    void filesWithoutAPlainTableAreRefused()
    {
        QFETCH(QByteArray, sql);
        QVERIFY(SqliteCli::build(ProductDb::filePath(), sql));
        // Taken before ProductDb first touches the file, so that even a change made while opening
        // would show.
        const QByteArray before = TestSupport::readFile(ProductDb::filePath());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Failed to open products db"));
        ProductDb db;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Failed to open products db"));
        QCOMPARE(db.products(), QStringList());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Failed to open products db"));
        QVERIFY(!db.addProduct("New"));
        QVERIFY(!modified());
        // Closed before the bytes are compared, so the file is read with no connection left on it.
        ProductDb::close();
        QCOMPARE(TestSupport::readFile(ProductDb::filePath()), before);

        // clear() has to work although the file was just refused, and the same object must then be
        // able to add.
        db.clear();
        QVERIFY(db.addProduct("After"));
        QCOMPARE(db.products(), QStringList{"After"});
    }

    // A damaged file whose index fails part way through a read: the read is
    // logged as failed and lists nothing, rather than some of the names.
    void readFailingPartWayListsNothing()
    {
        // The damaged file is copied into place, so the test data itself is never opened by
        // ProductDb.
        QVERIFY(TestSupport::writeFile(ProductDb::filePath(),
                                       TestSupport::readFile(TestSupport::dataPath("productdb/damaged_index.db3"))));
        ProductDb db;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("malformed.*\r\nSELECT DISTINCT product from Products"));
        QCOMPARE(db.products(), QStringList());
        // The entry already in the list must survive the failed read, and no supplier read before
        // the failure may follow it.
        QStringList list{"Catalogue"};
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("malformed.*\r\nSELECT DISTINCT supplier from Products"));
        db.suppliers("P08", list);
        QCOMPARE(list, QStringList{"Catalogue"});
    }

    // The editor's element: adds trim the new name; while the feature is
    // off it lists and adds nothing, but renames, removes and "Clear all"
    // still tidy the file.
    void editorElement()
    {
        ProductDb_if editor;
        // A new element starts out disabled, even though init() has turned the setting on.
        QVERIFY(!editor.enabled());
        QSignalSpy enabledSpy(&editor, &ProductDb_if::enabledChanged);
        QVERIFY(editor.set_enabled(true));
        // Setting the value it already has returns false and sends no signal, so the spy counts
        // one change for the two calls.
        QVERIFY(!editor.set_enabled(true));
        QCOMPARE(enabledSpy.count(), 1);

        editor.addProduct("  Shutters ");
        editor.addSupplier("Shutters", " Wood Co ");
        editor.addRange("Shutters", "Wood Co", " Plantation");
        // The parent name carries a blank as well. Were it not trimmed, this would start a second
        // product named " Shutters" and the table would hold two rows.
        editor.addColour(" Shutters", "Wood Co", "Plantation", "Oak ");
        QCOMPARE(tableRows(), Rows{row("Shutters", "Wood Co", "Plantation", "Oak")});
        QCOMPARE(editor.products(), QStringList{"Shutters"});
        QCOMPARE(editor.suppliers("Shutters"), QStringList{"Wood Co"});
        QCOMPARE(editor.ranges("Shutters", "Wood Co"), QStringList{"Plantation"});
        QCOMPARE(editor.colours("Shutters", "Wood Co", "Plantation"), QStringList{"Oak"});
        editor.updateColour("Shutters", "Wood Co", "Plantation", "Oak", " Ash ");
        QCOMPARE(editor.colours("Shutters", "Wood Co", "Plantation"), QStringList{"Ash"});
    }
    void editorElementWhileOff()
    {
        {
            // Filled while the switch is still on, by an object that is gone before the editor is
            // made.
            ProductDb db;
            QVERIFY(db.addColour("P", "S", "R", "C"));
            QVERIFY(db.addProduct("Q"));
        }
        setEnabled(false);
        Utils::settings->remove(QStringLiteral("dbmod"));
        ProductDb_if editor;
        QCOMPARE(editor.products(), QStringList());
        QCOMPARE(editor.suppliers("P"), QStringList());
        QCOMPARE(editor.ranges("P", "S"), QStringList());
        QCOMPARE(editor.colours("P", "S", "R"), QStringList());
        editor.addProduct("New");
        editor.addColour("P", "S", "R", "D");
        QCOMPARE(tableRows(), (Rows{row("P", "S", "R", "C"), row("Q", "", "", "")}));
        // The refused adds must not mark an upload either. The flag is checked here, before the
        // rename sets it.
        QVERIFY(!modified());

        editor.updateRange("P", "S", "R", "R2");
        QCOMPARE(tableRows(), (Rows{row("P", "S", "R2", "C"), row("Q", "", "", "")}));
        QVERIFY(modified());
        editor.removeProduct("Q");
        QCOMPARE(tableRows(), Rows{row("P", "S", "R2", "C")});
        editor.clear();
        QCOMPARE(tableRows(), Rows());
    }

    // An edit the disk has no room for fails, changes nothing in the file
    // (which stays sound) and marks nothing to upload; with room again the
    // same edit is made.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("edit");
        // The largest file size, in bytes, that a write may reach while the limit is in force.
        QTest::addColumn<int>("limit"); // -1: the journal fits, the database's pages do not

        for (const char *edit : {"add", "rename", "remove"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, no byte").arg(edit))) << edit << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1, a few bytes").arg(edit))) << edit << 100;
            QTest::newRow(qPrintable(QStringLiteral("%1, inside the database").arg(edit))) << edit << -1;
        }
    }
    void fullDisk()
    {
        QFETCH(QString, edit);
        QFETCH(int, limit);

        Rows rows;
        // 300 rows make the file several pages long, and each has a product name of its own, so
        // the number of products equals the number of rows.
        for (int i = 0; i < 300; ++i)
            rows << row(QStringLiteral("Product %1").arg(i), QStringLiteral("Supplier"), QStringLiteral("Range"),
                        QStringLiteral("Colour %1").arg(i));
        {
            ProductDb db;
            QVERIFY(db.createTables());
        }
        // The connection is given up before the tool writes to the same file.
        ProductDb::close();
        insertRows(rows);
        Utils::settings->remove(QStringLiteral("dbmod"));
        const Rows before = tableRows();
        const qint64 size = QFileInfo(ProductDb::filePath()).size();
        // Makes sure the -1 case has room: with more than 12288 bytes, the limit of size - 2048
        // lies above 10240, which leaves space for the journal of a small edit.
        QVERIFY(size > 3 * 4096);

        ProductDb db;
        // Opens the database before the limit applies, so the edit is what runs out of room and
        // not the opening.
        QVERIFY(db.createTables());
        // Used twice, once under the limit and once without. Rename and remove report no result,
        // so the lambda returns true for them and the result counts for "add" alone.
        const auto run = [&]() {
            if (edit == QLatin1String("add"))
                return db.addColour(QStringLiteral("Product 7"), QStringLiteral("Supplier"), QStringLiteral("Range"),
                                    QStringLiteral("New colour"));
            if (edit == QLatin1String("rename"))
                db.updateSupplier(QStringLiteral("Product 7"), QStringLiteral("Supplier"), QStringLiteral("Other"));
            else
                db.removeProduct(QStringLiteral("Product 7"));
            return true;
        };
        bool added = true;
        {
            // In force until the end of this block, so the checks below run with room again. For
            // -1 it ends 2048 bytes short of the file's present size, where a write to the last
            // page no longer fits.
            FileSizeLimit full{rlim_t(limit < 0 ? size - 2048 : limit)};
            QVERIFY(full.isSet());
            added = run();
        }
        if (edit == QLatin1String("add"))
            QVERIFY(!added);
        QVERIFY(!modified());
        // Asked through the connection that has just failed, which must still be usable and show
        // the old rows.
        QStringList products = db.products();
        QCOMPARE(products.size(), rows.size());
        // Closed so that the tool judges the file as it is on disk.
        ProductDb::close();
        QCOMPARE(SqliteCli::rows(ProductDb::filePath(), QStringLiteral("PRAGMA integrity_check")), Rows{{"ok"}});
        QCOMPARE(tableRows(), before);

        QVERIFY(db.createTables());
        QVERIFY(run());
        QVERIFY(modified());
        ProductDb::close();
        Rows after = before;
        // Looked up by content because the sort is by text: "Product 10" comes before "Product 7",
        // so the row is not at index 7.
        const int seven = after.indexOf(rows.at(7));
        if (edit == QLatin1String("add"))
            after.insert(seven + 1, row("Product 7", "Supplier", "Range", "New colour"));
        else if (edit == QLatin1String("rename"))
            after[seven] = row("Product 7", "Other", "Range", "Colour 7");
        else
            after.removeAt(seven);
        QCOMPARE(tableRows(), after);
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated moc code has to be included after the
// class.
VELA_TEST_MAIN(TestProductDb)
#include "tst_productdb.moc"
