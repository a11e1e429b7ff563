#include "appsettings.h"
#include "crashpoints.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

// Each step that writes an order file, killed at each of its changes: what
// the next start finds is the order whole, before or after the step, in
// one list; and the step done again then ends as it would have.

namespace {

const QString notes = QString(2000, QLatin1Char('n'));

QString orders()
{
    return Utils::ordersFolder;
}

// The step in the child: the application opens the order as the screens
// have it and does one thing with it.
int orderStep(const QStringList &args)
{
    Utils::init();
    const QString op = args.value(0);
    QObject modelsParent;
    VelaOrder o;
    o.createModels(nullptr, &modelsParent);
    o.set_orderID(QStringLiteral("X"));
    o.set_orderNotes(notes);
    o.set_changed(true);
    bool done = false;
    if (op == "save")
        done = o.saveOrder(0);
    else if (op == "queue")
        done = o.saveOrder(1);
    else if (op == "unpost")
        done = o.saveOrder(2);
    else if (op == "xfer")
        done = o.xferOrderTo(QStringLiteral("Other One"));
    else if (op == "open")
        done = o.loadOrder(QStringLiteral("X"), VelaOrder::Received, true);
    else if (op == "delete")
        done = o.deleteOrder(QStringLiteral("X"), VelaOrder::Posted);
    else if (op == "posted")
        done = o.posted(QStringLiteral("X"));
    else if (op == "saveJson")
        done = o.saveJson(QStringLiteral("note"), QStringLiteral("kept"), true);
    else if (op == "import") {
        // As the screens do it: a file handed over, and "replace" answered
        // when an order of its ID is already saved.
        QObject::connect(&o, &VelaOrder::openOrderExist, &o,
                         [&](const QString &id, const QString &staged, int state, const QString &) {
                             o.replaceWithImport(id, staged, state);
                         });
        o.incomingOrderFile(args.value(1));
        done = !o.changed() && o.orderID() == "X";
    }
    else if (op == "copy") {
        o.copyOrder();
        done = !o.changed();
    }
    return done ? 0 : 1;
}

} // namespace

class TestOrderFilesCrash : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

    static void resetOrders(const QStringList &before)
    {
        QDir(orders()).removeRecursively();
        for (const char *sub : {"in", "post", "posted", "xfer", "b"})
            QDir().mkpath(orders() + QLatin1String(sub));
        for (const QString &f : before) {
            QJsonObject doc{{"orderID", "X"}, {"custName", f}, {"orderNotes", QString(1500, QLatin1Char('d'))}};
            QVERIFY(TestSupport::writeFile(orders() + f, QJsonDocument(doc).toJson(QJsonDocument::Compact)));
        }
    }

private slots:
    void initTestCase()
    {
        VELA_SKIP_UNLESS_WATCHABLE();
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("me"));
        Utils::settings->setValue(QStringLiteral("userName_s"), QStringLiteral("Me Myself"));
        Utils::settings->setValue(QStringLiteral("users"), QStringList{QStringLiteral("Other One")});
        Utils::settings->setValue(QStringLiteral("uidList"), QStringList{QStringLiteral("oth")});
        Utils::settings->sync();
    }

    void killedAtEachChange_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        using L = QStringList;
        QTest::newRow("save new") << "save" << L{} << L{"X"};
        QTest::newRow("save") << "save" << L{"X"} << L{"X"};
        QTest::newRow("save queued") << "save" << L{"post/X"} << L{"X", "b/X-b"};
        QTest::newRow("queue") << "queue" << L{"X"} << L{"b/X-b", "post/X"};
        QTest::newRow("queue queued") << "queue" << L{"post/X"} << L{"post/X"};
        QTest::newRow("unpost") << "unpost" << L{"posted/X"} << L{"b/X-b", "post/X"};
        QTest::newRow("xfer") << "xfer" << L{"X"} << L{"b/X-b", "xfer/X"};
        QTest::newRow("open") << "open" << L{"in/X"} << L{"X", "b/X-b"};
        QTest::newRow("delete") << "delete" << L{"posted/X"} << L{"b/X-b"};
        QTest::newRow("posted") << "posted" << L{"post/X"} << L{"b/X-b", "posted/X"};
        QTest::newRow("saveJson") << "saveJson" << L{"X"} << L{"X"};
        QTest::newRow("import") << "import" << L{"X"} << L{"X", "b/X-b"};
        QTest::newRow("copy") << "copy" << L{"X"} << L{"X", "COPY"};
    }

    void killedAtEachChange()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        after.sort();
        const QStringList step{op, m_data.filePath("import.json")};
        QJsonObject imported{{"orderID", "X"}, {"custName", "imported"}, {"orderNotes", notes}};
        QVERIFY(TestSupport::writeFile(step.last(), QJsonDocument(imported).toJson()));

        resetOrders(before);
        const CrashPoints::Run whole = CrashPoints::runStep(step, m_data.path(), 0);
        QVERIFY(whole.started);
        QCOMPARE(whole.exitCode, 0);
        QCOMPARE(listed(), after);
        QVERIFY(whole.changes > 0);

        for (int n = 1; n <= whole.changes; ++n) {
            resetOrders(before);
            const CrashPoints::Run cut = CrashPoints::runStep(step, m_data.path(), n);
            const QString where = QStringLiteral("killed at change %1 of %2 (%3); files: %4")
                                      .arg(n)
                                      .arg(whole.changes)
                                      .arg(cut.lastChange, TestSupport::orderFiles().join(' '));
            QVERIFY2(cut.killed, qPrintable(where));

            // Each order is in one list, whole, as before or after the step;
            // for a deletion or an import it may be in its backup alone.
            QMap<QString, int> lists;
            for (const QString &f : TestSupport::orderFiles()) {
                const QJsonObject doc = QJsonDocument::fromJson(TestSupport::readFile(orders() + f)).object();
                QString id = f.section('/', -1);
                if (f.startsWith("b/"))
                    id.chop(2);
                QVERIFY2(doc.value("orderID").toString() == id, qPrintable(f + ": not an order; " + where));
                const bool old = before.contains(doc.value("custName").toString());
                const bool updated = doc.value("orderNotes").toString().endsWith(notes);
                QVERIFY2(old || updated, qPrintable(f + ": neither before nor after; " + where));
                lists[id] += f.startsWith("b/") ? 0 : 1;
            }
            for (auto it = lists.cbegin(); it != lists.cend(); ++it)
                QVERIFY2(it.value() <= 1, qPrintable(it.key() + " in two lists; " + where));
            const bool inBackupAlone = (op == "delete" || op == "import") && TestSupport::orderFiles() == QStringList{"b/X-b"};
            QVERIFY2(lists.value("X") == 1 || inBackupAlone || (before.isEmpty() && TestSupport::orderFiles().isEmpty()),
                     qPrintable("lost; " + where));

            // Done again, the step ends as it ends when nothing stopped it
            // (opening, deleting and filing as posted find nothing to do
            // when the kill came after their last move; a copy done again is
            // a second copy).
            const bool doneBefore = listed() == after;
            const CrashPoints::Run again = CrashPoints::runStep(step, m_data.path(), 0);
            QVERIFY2(again.exitCode == 0 || doneBefore, qPrintable("again: " + where));
            QStringList twice = after + QStringList{"COPY"};
            twice.sort();
            QVERIFY2(listed() == after || (op == "copy" && doneBefore && listed() == twice),
                     qPrintable("again: " + TestSupport::orderFiles().join(' ') + "; " + where));
        }
    }

    // The files, a copy's new ID shown as "COPY".
    static QStringList listed()
    {
        QStringList files = TestSupport::orderFiles();
        files.replaceInStrings(QRegularExpression("^\\d{6}-me-\\d+$"), "COPY");
        files.sort();
        return files;
    }
};

VELA_CRASH_TEST_MAIN(TestOrderFilesCrash, orderStep)
#include "tst_orderfilescrash.moc"
