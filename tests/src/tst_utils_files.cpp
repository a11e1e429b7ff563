/*
 * Runs the Utils file helpers against real files in a temporary data folder and checks both what
 * they report and what is left on disk. The set-up step points the stored data path at that
 * folder, so the order paths in the cases lie below it. A case typically writes its own files,
 * calls one helper, then compares the return value, the shared Utils::lastError and the bytes,
 * times or listings afterwards. Functions ending in _data supply rows to the case of the same
 * name, and Qt Test runs that case once per row. Failure cases matter as much as successes here:
 * they check that the files already there survive.
 */
#include "appsettings.h"
#include "filesizelimit.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The cases share one temporary folder and the static state of Utils, and files are not cleared
// between them. A new case therefore needs file names that no other case uses, or must remove its
// files first as fullDisk does.
class TestUtilsFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Read at each call because Utils::init sets the folder. The value ends in a slash, so callers
    // append "post/A123" or a bare ID directly.
    QString orders() const { return Utils::ordersFolder; }

private slots:
    // Qt Test calls this once, before the first case.
    void initTestCase()
    {
        // The first init creates the settings store, which the next line dereferences. The second
        // init reads the data path just stored and moves the folders, ordersFolder among them,
        // into the temporary folder. Without it the cases would work in the default data folder.
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
    }

    void backupReplacesOlderBackup()
    {
        // The backup of an order goes to "b/" under the order's name with "-b" added, so post/A123
        // is kept as b/A123-b.
        const QString order = orders() + "post/A123";
        const QString backup = orders() + "b/A123-b";
        QVERIFY(TestSupport::writeFile(backup, "old backup"));
        // The old backup is dated 2020 so that the check on its time below can only pass if the
        // backup carries a fresh time, not the one it had before.
        QVERIFY(Utils::setModified(backup, QDateTime(QDate(2020, 1, 1), QTime(12, 0))));
        QVERIFY(TestSupport::writeFile(order, "{\"orderID\":\"A123\"}"));
        QVERIFY(Utils::backupFile(order));
        QCOMPARE(TestSupport::readFile(backup), QByteArray("{\"orderID\":\"A123\"}"));
        QVERIFY(qAbs(QFileInfo(backup).lastModified().secsTo(QDateTime::currentDateTime())) < 60);
        QVERIFY(Utils::lastError.isEmpty());
        // The name decides the backup's name, up to its first dot.
        QVERIFY(Utils::backupFile(order, "/elsewhere/B7.vela.json"));
        // The folder part of the name is dropped as well: "/elsewhere/B7.vela.json" leaves "B7",
        // hence b/B7-b. The bytes still come from the first argument.
        QVERIFY(QFile::exists(orders() + "b/B7-b"));
    }

    // A backup that fails must not cost the one already there, so the old file may not be removed
    // before the new copy is complete.
    void failedBackupKeepsTheOldOne()
    {
        const QString order = orders() + "post/C1";
        QVERIFY(TestSupport::writeFile(order, "new"));
        // A folder where the backup's temporary file would go cannot be
        // written even by root: force the failure through a missing source.
        QVERIFY(TestSupport::writeFile(orders() + "b/C1-b", "previous"));
        QVERIFY(!Utils::backupFile(orders() + "post/missing", "C1"));
        QVERIFY(Utils::lastError.startsWith("Failed to copy backup" + orders() + "b/C1-b"));
        QCOMPARE(TestSupport::readFile(orders() + "b/C1-b"), QByteArray("previous"));
    }

    // An empty errorStart goes with the rows that succeed. The other rows give only the beginning
    // of the message, since paths or system reasons may follow it.
    void moveFile_data()
    {
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("targetIsFolder");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("plain") << true << false << false << false << true << "";
        QTest::newRow("replaces target") << true << true << false << false << true << "";
        QTest::newRow("with backup") << true << false << false << true << true << "";
        QTest::newRow("missing source") << false << false << false << false << false << "moveFile: src does not exist";
        QTest::newRow("missing source keeps target") << false << true << false << false << false << "moveFile: src does not exist";
        // The target becomes a folder with another folder inside it, which can neither be removed
        // as a file nor as an empty folder, so the move has to give up and keep the source.
        QTest::newRow("folder in the way") << true << true << true << false << false << "moveFile: Failed to remove";
    }
    void moveFile()
    {
        QFETCH(bool, sourceExists);
        QFETCH(bool, targetExists);
        QFETCH(bool, targetIsFolder);
        QFETCH(bool, backup);
        QFETCH(bool, result);
        QFETCH(QString, errorStart);
        // The row's name becomes part of the file names, so "with backup" works on M-with_backup
        // and rows do not meet each other's files.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        const QString src = orders() + "M-" + tag;
        const QString dst = orders() + "posted/M-" + tag;
        // Clears any backup of this name, so that its presence after the move tells only whether
        // this move made one.
        QFile::remove(orders() + "b/M-" + tag + "-b");
        if (sourceExists)
            QVERIFY(TestSupport::writeFile(src, "order"));
        if (targetExists) {
            if (targetIsFolder)
                QVERIFY(QDir().mkpath(dst + "/inner"));
            else
                QVERIFY(TestSupport::writeFile(dst, "stale"));
        }
        QCOMPARE(Utils::moveFile(src, dst, backup), result);
        // A success must also leave lastError empty. The failed backup case runs earlier and
        // leaves a message behind, so the first row here also shows that an old message does not
        // outlive a successful move.
        if (errorStart.isEmpty())
            QVERIFY2(Utils::lastError.isEmpty(), qPrintable(Utils::lastError));
        else
            QVERIFY2(Utils::lastError.startsWith(errorStart), qPrintable(Utils::lastError));
        if (result) {
            QCOMPARE(TestSupport::readFile(dst), QByteArray("order"));
            QVERIFY(!QFile::exists(src));
            // The backup must exist exactly when it was asked for, so an unrequested one fails the
            // row too.
            QCOMPARE(QFile::exists(orders() + "b/M-" + tag + "-b"), backup);
        } else if (sourceExists) {
            QCOMPARE(TestSupport::readFile(src), QByteArray("order")); // the source is intact
        }
        // The folder row is left out because its target has no bytes to compare.
        if (!result && targetExists && !targetIsFolder)
            QCOMPARE(TestSupport::readFile(dst), QByteArray("stale")); // nothing replaced it
    }

    // A full disk: the backup and the move that backs up first fail with the
    // system's reason, leave the order and the previous backup as they were
    // and no half copy beside them; once space is back the same step works.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("result");
        // Three operations with four limits give twelve rows. The order is 2000 bytes long, so 0
        // stops the first byte, 3 and 1000 leave a partial write to clean up, and 2000 is the
        // exact boundary at which the write must still succeed.
        for (const char *op : {"backup", "move", "copy"}) {
            QTest::addRow("%s, nothing fits", op) << op << 0 << false;
            QTest::addRow("%s, a few bytes", op) << op << 3 << false;
            QTest::addRow("%s, half the order", op) << op << 1000 << false;
            QTest::addRow("%s, the whole order", op) << op << 2000 << true;
        }
    }
    void fullDisk()
    {
        QFETCH(QString, op);
        QFETCH(int, limit);
        QFETCH(bool, result);
        // The fixed text around the notes takes 32 bytes, 30 before them and 2 after, so 1968
        // letters bring the order to exactly 2000. Changing the ID or a key means changing the 32,
        // and the next line catches a mismatch.
        const QByteArray order = "{\"orderID\":\"F1\",\"orderNotes\":\"" + QByteArray(2000 - 32, 'n') + "\"}";
        QCOMPARE(order.size(), 2000);
        const QString src = orders() + "F1";
        const QString dst = orders() + "post/F1";
        const QString backup = orders() + "b/F1-b";
        const QString copy = orders() + "xfer/F1";
        // The rows reuse the same four names, so whatever the previous row left has to go first.
        for (const QString &f : {src, dst, backup, copy})
            QFile::remove(f);
        QVERIFY(TestSupport::writeFile(src, order));
        QVERIFY(TestSupport::writeFile(backup, "previous backup"));
        QVERIFY(TestSupport::writeFile(copy, "previous copy"));
        // Lists the files of the four folders involved, with hidden ones included so that a
        // temporary file with a leading dot is noticed too. Sorting makes two lists comparable
        // whatever order the folders are read in.
        auto folders = [this] {
            QStringList all;
            for (const char *sub : {"", "b/", "post/", "xfer/"})
                for (const QString &n : QDir(orders() + sub).entryList(QDir::Files | QDir::Hidden))
                    all << sub + n;
            all.sort();
            return all;
        };
        // Taken after the set-up files are written. Earlier cases have left files in these
        // folders, so only a comparison with this list can show that a failed step added or
        // removed something.
        const QStringList before = folders();

        // Runs the row's operation and returns its result with its message. backupFile and
        // moveFile report through the shared lastError, which is copied at once, while
        // copyFileAtomic fills the string passed to it.
        auto step = [&] {
            QString err;
            bool ok = false;
            if (op == "backup") {
                ok = Utils::backupFile(src);
                err = Utils::lastError;
            } else if (op == "move") {
                ok = Utils::moveFile(src, dst, true);
                err = Utils::lastError;
            } else {
                ok = Utils::copyFileAtomic(src, copy, &err);
            }
            return qMakePair(ok, err);
        };
        {
            // The limit belongs to this block. The object goes out of scope at the closing brace,
            // so the second attempt below runs without it.
            FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isSet());
            const auto got = step();
            QCOMPARE(got.first, result);
            if (!result) {
                // "File too large" is the system's text for a write beyond the file size limit, so
                // finding it shows that the real reason reaches the caller rather than a general
                // message.
                QVERIFY2(got.second.contains("File too large"), qPrintable(got.second));
                QCOMPARE(folders(), before);
                QCOMPARE(TestSupport::readFile(src), order);
                QCOMPARE(TestSupport::readFile(backup), QByteArray("previous backup"));
                QCOMPARE(TestSupport::readFile(copy), QByteArray("previous copy"));
            }
        }
        // The retry uses the same files with no new set-up, so it can only work if the failed
        // attempt left the source in place.
        if (!result)
            QVERIFY(step().first);
        // Both backup and move write b/F1-b, the move because it was asked to back up first. Only
        // copy replaces xfer/F1.
        QCOMPARE(TestSupport::readFile(op == "copy" ? copy : backup), order);
        QCOMPARE(TestSupport::readFile(op == "move" ? dst : src), order);
        // After a move the source must be gone. The other two operations have no business with
        // post/F1, so it must not exist.
        QVERIFY(!QFile::exists(op == "move" ? src : dst));
    }

    // With source and target the same path, removing the target first would destroy the only copy.
    // The move reports success, and neither the old time nor the "b/" folder may show any sign of
    // work, even though a backup was requested.
    void moveOntoItselfTouchesNothing()
    {
        const QString f = orders() + "same";
        QVERIFY(TestSupport::writeFile(f, "x"));
        const QDateTime old(QDate(2021, 3, 4), QTime(5, 6, 7));
        QVERIFY(Utils::setModified(f, old));
        QVERIFY(Utils::moveFile(f, f, true));
        QCOMPARE(QFileInfo(f).lastModified(), old);
        QVERIFY(!QFile::exists(orders() + "b/same-b"));
    }

    // File times go through the zone's rules: a summer time must come back
    // as set, not an hour off (the tests run under TZ=Europe/London).
    void setModifiedKeepsSummerTime_data()
    {
        // In London 10:30 on 15 July is 09:30 UTC, while 10:30 on 15 January is 10:30 UTC. A
        // conversion that ignores summer time passes the winter row and misses the summer one by
        // an hour.
        QTest::addColumn<QDateTime>("time");
        QTest::newRow("summer") << QDateTime(QDate(2024, 7, 15), QTime(10, 30, 0));
        QTest::newRow("winter") << QDateTime(QDate(2024, 1, 15), QTime(10, 30, 0));
    }
    void setModifiedKeepsSummerTime()
    {
        QFETCH(QDateTime, time);
        const QString f = m_data.path() + "/stamp.txt";
        QVERIFY(TestSupport::writeFile(f, "x"));
        QVERIFY(Utils::setModified(f, time));
        QCOMPARE(Utils::fileLastModified(f), time);
        // A missing file gives false when its time is set and an invalid QDateTime when it is
        // read, so callers can tell it from a real time.
        QVERIFY(!Utils::setModified(m_data.path() + "/nope", time));
        QVERIFY(!Utils::fileLastModified(m_data.path() + "/nope").isValid());
    }

    void dataToJsonObject()
    {
        // Starts with a member in it, so the checks can tell an output left alone from one that
        // was replaced.
        QJsonObject out{{"keep", 1}};
        QVERIFY(!Utils::dataToJsonObject("{not json", out));
        QCOMPARE(out.value("keep").toInt(), 1); // untouched on failure
        // An array is valid JSON but has no members: the call succeeds and the output becomes an
        // empty object, losing "keep". Success therefore does not promise that the data held an
        // object.
        QVERIFY(Utils::dataToJsonObject("[1,2]", out));
        QVERIFY(out.isEmpty());
        // toBinaryData is deprecated in Qt 5, and its warning is silenced for this one call. The
        // data begins with the tag "qbjs", which marks Qt's binary JSON.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QByteArray binary = QJsonDocument(QJsonObject{{"orderID", "Q1"}}).toBinaryData();
        QT_WARNING_POP
        QVERIFY(binary.startsWith("qbjs"));
        QVERIFY(Utils::dataToJsonObject(binary, out));
        QCOMPARE(out.value("orderID").toString(), QStringLiteral("Q1"));
        QVERIFY(!Utils::dataToJsonObject(binary.left(binary.size() - 4), out)); // damaged binary
    }

    // A raw NUL inside a string is read as the character it stands for; keys
    // alike up to one stay apart, and each can be looked up.
    void dataToJsonObjectRawNul_data()
    {
        using TestSupport::literalBytes;
        // The test data contains NUL bytes, and building a QByteArray from a plain C string would
        // stop at the first of them, hence literalBytes.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariantMap>("expected");
        // Built from a QChar because a "\0" literal would turn into an empty string.
        const QString nul(QChar(0));
        QTest::newRow("keys alike up to a NUL") << literalBytes("{\"q\0b\":1,\"q\0a\":2}") << true
                                                << QVariantMap{{"q" + nul + "b", 1}, {"q" + nul + "a", 2}};
        QTest::newRow("beside a plain key")
            << literalBytes("{\"it\0\0m\":true,\"it\0\0\0ems\":1,\"items\":[1]}") << true
            << QVariantMap{{"it" + nul + nul + "m", true}, {"it" + nul + nul + nul + "ems", 1}, {"items", QVariantList{1}}};
        // The quote after the backslash belongs to the value, so the string goes on to the next
        // quote. Code that took it for the end would have inside and outside swapped when it
        // reaches the NUL in the next key.
        QTest::newRow("after an escaped quote")
            << literalBytes("{\"v\":\"x\\\"\",\"q\0b\":1,\"q\0a\":\"x\0\"}") << true
            << QVariantMap{{"v", "x\""}, {"q" + nul + "b", 1}, {"q" + nul + "a", "x" + nul}};
        // The reverse of the row above: the second backslash is itself escaped, so the quote after
        // it does end the string. Looking only at the one character before a quote would get this
        // wrong.
        QTest::newRow("after an escaped backslash")
            << literalBytes("{\"v\":\"x\\\\\",\"q\0b\":1,\"q\0a\":\"x\0\"}") << true
            << QVariantMap{{"v", "x\\"}, {"q" + nul + "b", 1}, {"q" + nul + "a", "x" + nul}};
        // A NUL is accepted inside strings only. Here and between members it makes the document
        // invalid, and the output stays empty.
        QTest::newRow("after the document") << literalBytes("{\"a\":1}\0\0") << false << QVariantMap{};
        QTest::newRow("between members") << literalBytes("{\"a\":1\0,\"b\":2}") << false << QVariantMap{};
    }
    void dataToJsonObjectRawNul()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, ok);
        QFETCH(QVariantMap, expected);
        QJsonObject out;
        QCOMPARE(Utils::dataToJsonObject(data, out), ok);
        QCOMPARE(out.toVariantMap(), expected);
        // Comparing the maps goes through the members one by one, while contains looks a key up,
        // so both ways are checked. The key is percent-encoded for the message because a printed C
        // string would end at its NUL.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(out.contains(it.key()), qPrintable(it.key().toUtf8().toPercentEncoding()));
        // Written and read again, the document is the same.
        QJsonObject again;
        // Rows that fail to parse pass through here too: their output is the empty object, written
        // as "{}".
        const QByteArray written = QJsonDocument(out).toJson(QJsonDocument::Compact);
        QVERIFY(Utils::dataToJsonObject(written, again));
        QCOMPARE(QJsonDocument(again).toJson(QJsonDocument::Compact), written);
    }

    void fileJsonValue()
    {
        QVERIFY(TestSupport::writeFile(orders() + "in/R9", "{\"custName\":\"Ann\",\"n\":2}"));
        // State 1 is the "in/" folder, so the ID R9 leads to the file just written.
        QCOMPARE(Utils::orderFileValue("R9", 1, "custName").toString(), QStringLiteral("Ann"));
        QVERIFY(!Utils::orderFileValue("R9", 1, "absent").isValid());
        QVERIFY(!Utils::fileJsonValue(orders() + "in/none", "custName").isValid());
        // Joined to the folder, this ID would lead back to the very file that was read above. An
        // invalid result therefore shows that the ID was refused, not that the file was missing.
        QVERIFY(!Utils::orderFileValue("../in/R9", 1, "custName").isValid());
    }

    void copyFilesToDirKeepsExisting()
    {
        const QString src = m_data.path() + "/copysrc", dst = m_data.path() + "/copydst";
        QVERIFY(TestSupport::writeFile(src + "/a.csv", "a"));
        QVERIFY(TestSupport::writeFile(src + "/b.csv", "b"));
        QVERIFY(TestSupport::writeFile(src + "/c.txt", "c"));
        QVERIFY(TestSupport::writeFile(dst + "/p_b.csv", "old"));
        // The result is false because p_b.csv already exists, yet a.csv is still copied. False
        // means that not everything was copied, not that nothing was.
        QVERIFY(!Utils::copyFilesToDir(src, dst, "*.csv", "p_"));
        QCOMPARE(TestSupport::readFile(dst + "/p_a.csv"), QByteArray("a"));
        QCOMPARE(TestSupport::readFile(dst + "/p_b.csv"), QByteArray("old"));
        QVERIFY(!QFile::exists(dst + "/p_c.txt"));
    }

    void listingsAndRemovalDoNotFollowLinks()
    {
        const QString tree = m_data.path() + "/tree", outside = m_data.path() + "/outside";
        QVERIFY(TestSupport::writeFile(tree + "/b.txt", "1"));
        QVERIFY(TestSupport::writeFile(tree + "/.hidden", "1"));
        QVERIFY(TestSupport::writeFile(tree + "/sub/a.txt", "1"));
        QVERIFY(TestSupport::writeFile(tree + "/skipme/x.txt", "1"));
        QVERIFY(TestSupport::writeFile(outside + "/precious.txt", "keep"));
        // The link sits inside the tree and points to a folder beside it. Following it would list
        // precious.txt, and would delete it when the tree is removed.
        QVERIFY(QFile::link(outside, tree + "/link"));

        // The order is part of the check: files of subfolders come before the folder's own, and
        // hidden files are included. Neither the skipped folder nor the link contributes an entry.
        QCOMPARE(Utils::fileListRecursive(tree, "skipme"),
                 (QStringList{tree + "/sub/a.txt", tree + "/.hidden", tree + "/b.txt"}));
        QVERIFY(Utils::fileListRecursive(m_data.path() + "/missing").isEmpty());

        QVERIFY(Utils::removeDir(tree));
        QVERIFY(!QFileInfo::exists(tree));
        QCOMPARE(TestSupport::readFile(outside + "/precious.txt"), QByteArray("keep"));
        // A folder that does not exist counts as removed, so the call can be repeated.
        QVERIFY(Utils::removeDir(tree)); // already gone
    }

    void dirEntriesIgnoreCase()
    {
        const QString d = m_data.path() + "/entries";
        for (const char *n : {"b", "A", "c", "a2"})
            QVERIFY(TestSupport::writeFile(d + "/" + n, "x"));
        QCOMPARE(Utils::dirEntries(d, QDir::Files), (QStringList{"A", "a2", "b", "c"}));
    }

    void csvTableNamesFallsBackToPartnerTree()
    {
        Utils::setPromotedPrefix("[P]");
        Utils::setUnpromotedPrefix("[N]");
        const QString own = m_data.path() + "/V3VelaData/Products/Roller";
        QVERIFY(TestSupport::writeFile(own + "/Zeta.csv", "x"));
        // This name contains ".CSV" but ends in ".bak", so it is no table. The names returned have
        // lost their ".csv".
        QVERIFY(TestSupport::writeFile(own + "/alpha.CSV.bak", "x"));
        QVERIFY(TestSupport::writeFile(own + "/Beta.csv", "x"));
        QCOMPARE(Utils::csvTableNames(own), (QStringList{"Beta", "Zeta"}));

        const QString partner = m_data.path() + "/Vela Partners/Products/__Shutter";
        QVERIFY(TestSupport::writeFile(partner + "/Oak.csv", "x"));
        // No folder "[P] Shutter" was made. The promoted prefix and its space are exchanged for
        // "__" and the table is found in the partner tree, under Vela Partners/Products/__Shutter.
        QCOMPARE(Utils::csvTableNames(m_data.path() + "/V3VelaData/Products/[P] Shutter"), QStringList{"Oak"});
        QVERIFY(Utils::csvTableNames(m_data.path() + "/V3VelaData/Other").isEmpty());
    }

    void safePathElements_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "Roller Blinds" << true;
        QTest::newRow("partner") << "__Shutter" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dotdot") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        // Windows reads "C:x" as a path on drive C, so a colon is refused although the name has no
        // slash.
        QTest::newRow("drive") << "C:x" << false;
        // Refused although it would not leave the folder: here the two leading dots are enough.
        QTest::newRow("climb") << "..hidden" << false;
    }
    void safePathElements()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(Utils::isSafePathElement(name), safe);
    }

    // Every order file is its state's folder and the ID; an ID that is no
    // single name gives no path at all.
    void orderFilePath_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("relative"); // below the orders folder; null: no path
        QTest::newRow("in progress") << 2 << "240101-jo-1" << "240101-jo-1";
        QTest::newRow("received") << 1 << "R9" << "in/R9";
        QTest::newRow("for posting") << 3 << "R9" << "post/R9";
        QTest::newRow("to supplier") << 8 << "R9" << "posted/R9";
        QTest::newRow("backup") << 7 << "R9-b" << "b/R9-b";
        QTest::newRow("climbs out") << 1 << "../R9" << QString();
        // State 2 keeps its files directly in the orders folder, so this ID would otherwise reach
        // post/R9, which is the file of R9 in state 3.
        QTest::newRow("into another state") << 2 << "post/R9" << QString();
        // An empty ID must not yield the bare folder "post/", which a caller could take for a
        // file.
        QTest::newRow("empty") << 3 << "" << QString();
    }
    void orderFilePath()
    {
        QFETCH(int, state);
        QFETCH(QString, id);
        QFETCH(QString, relative);
        QCOMPARE(Utils::orderFilePath(state, id), relative.isNull() ? QString() : orders() + relative);
    }

    // Three states share the orders folder and two "posted/".
    void distinctStateFolders()
    {
        // The nine states map to six folders, each listed once in the order in which the states
        // first name it.
        QCOMPARE(Utils::distinctStateFolders(),
                 (QStringList{orders(), orders() + "in/", orders() + "post/", orders() + "posted/", orders() + "xfer/",
                              orders() + "b/"}));
    }

    void findCaseAware()
    {
        const QString d = m_data.path() + "/case";
        QVERIFY(TestSupport::writeFile(d + "/Prices.CSV", "x"));
        QCOMPARE(Utils::findCaseAware(d, "prices.csv"), d + "/Prices.CSV");
        QCOMPARE(Utils::findCaseAware(d, "Prices.CSV"), d + "/Prices.CSV");
        // When nothing matches, the path comes back with the spelling asked for, so a non-empty
        // result does not mean that the file exists.
        QCOMPARE(Utils::findCaseAware(d, "none.csv"), d + "/none.csv");
        // "../case" leads back to the folder itself, which exists, but a name with a path in it
        // gives an empty string.
        QCOMPARE(Utils::findCaseAware(d, "../case"), QString());
    }

    // Catalogue folder listings are kept between look-ups; a file added or
    // removed by a sync is seen by the next one, whether the folder changed
    // just now or its times were set back since (as a copy keeping times
    // does).
    void keptListingsSeeEveryChange()
    {
        const QString d = m_data.path() + "/kept";
        QVERIFY(TestSupport::writeFile(d + "/Beta.csv", "x"));
        int hoursBack = 0;
        // Sets the folder's access and modification times, each call an hour further back than the
        // last: 3600 seconds, then 7200, then 10800. The times thus change at every call but never
        // move forward, so a check for a newer time alone would miss the change. Braced
        // initializers are evaluated from left to right, so both entries use the raised hoursBack.
        auto age = [&] {
            const timespec old[2] = {{time(nullptr) - 3600 * ++hoursBack, 0}, {time(nullptr) - 3600 * hoursBack, 0}};
            return ::utimensat(AT_FDCWD, QFile::encodeName(d).constData(), old, 0) == 0;
        };
        // The first round leaves the times as the changes make them, all within moments of each
        // other. The second sets them back after each change. Gamma.csv is removed at the end of a
        // round, so both start from the same folder.
        for (bool aged : {false, true}) {
            if (aged)
                QVERIFY(age());
            // These two look-ups come before the change on purpose: they give Utils a listing to
            // keep, which the look-ups after it must not answer from.
            QCOMPARE(Utils::csvTableNames(d), QStringList{"Beta"});
            QCOMPARE(Utils::findCaseAware(d, "gamma.csv"), d + "/gamma.csv");
            QVERIFY(TestSupport::writeFile(d + "/Gamma.csv", "x"));
            if (aged)
                QVERIFY(age());
            QCOMPARE(Utils::csvTableNames(d), (QStringList{"Beta", "Gamma"}));
            QCOMPARE(Utils::findCaseAware(d, "gamma.csv"), d + "/Gamma.csv");
            QVERIFY(QFile::remove(d + "/Gamma.csv"));
            if (aged)
                QVERIFY(age());
            QCOMPARE(Utils::csvTableNames(d), QStringList{"Beta"});
        }
    }
};

VELA_TEST_MAIN(TestUtilsFiles)
#include "tst_utils_files.moc"
