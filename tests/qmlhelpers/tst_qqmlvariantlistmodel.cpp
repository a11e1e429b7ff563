/*
 * Exercises a list model of QVariant values through its public calls and checks both the resulting
 * rows and the signals emitted on the way. Most tests build a fresh model under a stack-allocated
 * owner, with a model tester attached that turns a breach of the item-model contract into a test
 * failure. The table in listChanges_data drives listChanges, which applies one operation per table
 * row and compares contents, count and signal numbers. Where signals are counted, spies start or
 * are cleared after the setup rows are added, so setup noise stays out of the totals.
 */
#include "testsupport.h"

#include "qqmlvariantlistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class TestQQmlVariantListModel : public QObject
{
    Q_OBJECT

private:
    // The parent owns the model, so callers must keep the owner alive and never delete the result.
    // The helpers sit outside the private slots section because QtTest runs the slots there as
    // tests.
    static QQmlVariantListModel *newModel(QObject *parent, const QStringList &values = {})
    {
        auto *model = new QQmlVariantListModel(parent);
        // Attached before the values are appended, so the seeding is checked too. As a child of
        // the model, the tester is destroyed with it.
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
        for (const QString &v : values)
            model->append(v);
        return model;
    }

    // Reads through index() and data(), the path a view takes, rather than through list().
    // Qt::UserRole is 256, the role that roles() checks by number.
    static QStringList values(const QQmlVariantListModel *model)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row).data(Qt::UserRole).toString();
        return out;
    }

    static QVariantList variants(const QStringList &list)
    {
        QVariantList out;
        for (const QString &s : list)
            out << s;
        return out;
    }

private slots:
    void roles()
    {
        QObject owner;
        QQmlVariantListModel *model = newModel(&owner, {"Kitchen"});
        // The literal number and name pin what delegates and callers depend on; changing either
        // one fails here.
        QCOMPARE(model->roleNames(), (QHash<int, QByteArray>{{256, "qtVariant"}}));
        QCOMPARE(model->index(0).data(256).toString(), QStringLiteral("Kitchen"));
        QVERIFY(!model->index(0).data(Qt::DisplayRole).isValid());
        QVERIFY(!model->index(0).data(257).isValid());
        // With one row, 0 is the sole valid position, so -1 and 1 test just outside each end.
        QVERIFY(!model->get(-1).isValid());
        QVERIFY(!model->get(1).isValid());
        QCOMPARE(model->get(0).toString(), QStringLiteral("Kitchen"));

        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // Two refusals, first a wrong role on a valid row, then the right role on a row past the
        // end. Neither may emit dataChanged.
        QVERIFY(!model->setData(model->index(0), QStringLiteral("Hall"), Qt::DisplayRole));
        QVERIFY(!model->setData(model->index(1), QStringLiteral("Hall"), 256));
        QCOMPARE(changed.count(), 0);
        QVERIFY(model->setData(model->index(0), QStringLiteral("Hall"), 256));
        QCOMPARE(changed.count(), 1);
        // Argument 2 of dataChanged is the list of roles. An empty list would tell views that
        // everything may have changed, so exactly the one role is expected.
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{256});
        QCOMPARE(model->list(), QVariantList{QStringLiteral("Hall")});
    }

    void countNotifications()
    {
        QObject owner;
        QQmlVariantListModel *model = newModel(&owner);
        QSignalSpy count(model, &QQmlVariantListModel::countChanged);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);

        // Clearing a model that has no rows must stay silent.
        model->clear();
        QCOMPARE(count.count(), 0);
        QCOMPARE(removed.count(), 0);

        model->append(QStringLiteral("Kitchen"));
        model->remove(0);
        // One signal per change, each carrying the new count: 1 after the append, then 0 after the
        // remove.
        QCOMPARE(count.count(), 2);
        QCOMPARE(count.at(0).at(0).toInt(), 1);
        QCOMPARE(count.at(1).at(0).toInt(), 0);
        QVERIFY(model->isEmpty());
        QCOMPARE(model->property("count").toInt(), 0);

        // Changes that leave the number of rows alone announce no count.
        model->appendList(variants({"a", "b", "c"}));
        // Empties the spy, not the model, dropping the signal caused by appendList.
        count.clear();
        model->replace(1, QStringLiteral("B"));
        model->replace(5, QStringLiteral("x"));
        model->move(0, 2);
        QCOMPARE(count.count(), 0);

        count.clear();
        model->clear();
        // Three rows go in one step, so a single signal reports 0 instead of counting down 2, 1,
        // 0.
        QCOMPARE(count.count(), 1);
        QCOMPARE(count.at(0).at(0).toInt(), 0);
    }

    // Operations that ignore idx, pos or items get 0 or an empty list there. Only move reads pos.
    void listChanges_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("idx");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("inserted"); // rowsInserted signals

        QTest::newRow("append") << QStringList{"x"} << "append" << 0 << 0 << QStringList{"a"}
                                << QStringList{"x", "a"} << 1;
        QTest::newRow("prepend") << QStringList{"x"} << "prepend" << 0 << 0 << QStringList{"a"}
                                 << QStringList{"a", "x"} << 1;
        QTest::newRow("insert middle") << QStringList{"x", "y"} << "insert" << 1 << 0 << QStringList{"a"}
                                       << QStringList{"x", "a", "y"} << 1;
        // An index equal to the row count is accepted and appends: 2 works with two rows, 3 does
        // not.
        QTest::newRow("insert at end") << QStringList{"x", "y"} << "insert" << 2 << 0 << QStringList{"a"}
                                       << QStringList{"x", "y", "a"} << 1;
        QTest::newRow("insert out of range") << QStringList{"x", "y"} << "insert" << 3 << 0 << QStringList{"a"}
                                             << QStringList{"x", "y"} << 0;
        QTest::newRow("insert negative") << QStringList{"x"} << "insert" << -1 << 0 << QStringList{"a"}
                                         << QStringList{"x"} << 0;
        // The list keeps its own order in front of the rows.
        QTest::newRow("prependList") << QStringList{"x"} << "prependList" << 0 << 0 << QStringList{"a", "b", "c"}
                                     << QStringList{"a", "b", "c", "x"} << 1;
        // A batch is announced by one rowsInserted signal, however many items it holds.
        QTest::newRow("insertList") << QStringList{"x", "y"} << "insertList" << 1 << 0 << QStringList{"a", "b"}
                                    << QStringList{"x", "a", "b", "y"} << 1;
        QTest::newRow("insertList out of range") << QStringList{"x"} << "insertList" << 2 << 0
                                                 << QStringList{"a"} << QStringList{"x"} << 0;
        QTest::newRow("appendList") << QStringList{"x"} << "appendList" << 0 << 0 << QStringList{"a", "b"}
                                    << QStringList{"x", "a", "b"} << 1;
        QTest::newRow("appendList empty") << QStringList{"x"} << "appendList" << 0 << 0 << QStringList{}
                                          << QStringList{"x"} << 0;
        // pos is the row's final index, not the "insert before" position of beginMoveRows: moving
        // a from 0 to 2 gives b, c, a.
        QTest::newRow("move down") << QStringList{"a", "b", "c"} << "move" << 0 << 2 << QStringList{}
                                   << QStringList{"b", "c", "a"} << 0;
        QTest::newRow("move up") << QStringList{"a", "b", "c"} << "move" << 2 << 0 << QStringList{}
                                 << QStringList{"c", "a", "b"} << 0;
        // Unlike insert, move rejects a target equal to the row count.
        QTest::newRow("move out of range") << QStringList{"a", "b", "c"} << "move" << 0 << 3 << QStringList{}
                                           << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("replace") << QStringList{"a", "b", "c"} << "replace" << 1 << 0 << QStringList{"B"}
                                 << QStringList{"a", "B", "c"} << 0;
        QTest::newRow("replace out of range") << QStringList{"a", "b", "c"} << "replace" << 5 << 0
                                              << QStringList{"B"} << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("remove") << QStringList{"a", "b", "c"} << "remove" << 1 << 0 << QStringList{}
                                << QStringList{"a", "c"} << 0;
        QTest::newRow("remove out of range") << QStringList{"a"} << "remove" << 1 << 0 << QStringList{}
                                             << QStringList{"a"} << 0;
    }

    // An op that matches no branch changes nothing, so a new operation name in the table needs a
    // branch here as well.
    void listChanges()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, op);
        QFETCH(int, idx);
        QFETCH(int, pos);
        QFETCH(QStringList, items);
        QFETCH(QStringList, expected);
        QFETCH(int, inserted);

        QObject owner;
        QQmlVariantListModel *model = newModel(&owner, start);
        QSignalSpy insertedSpy(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // value(0) yields an empty string when items is empty, which keeps the move and remove
        // rows from reading out of bounds.
        const QVariant item = items.value(0);
        if (op == "append")
            model->append(item);
        else if (op == "prepend")
            model->prepend(item);
        else if (op == "insert")
            model->insert(idx, item);
        else if (op == "appendList")
            model->appendList(variants(items));
        else if (op == "prependList")
            model->prependList(variants(items));
        else if (op == "insertList")
            model->insertList(idx, variants(items));
        else if (op == "move")
            model->move(idx, pos);
        else if (op == "replace")
            model->replace(idx, item);
        else if (op == "remove")
            model->remove(idx);
        QCOMPARE(values(model), expected);
        QCOMPARE(insertedSpy.count(), inserted);
        QCOMPARE(model->count(), expected.count());
        if (op == "replace") {
            // An unchanged list stands for a rejected replace, which must emit nothing. A table
            // row replacing a value with itself would therefore also expect 0 signals.
            QCOMPARE(changed.count(), start == expected ? 0 : 1);
            if (!changed.isEmpty())
                QCOMPARE(changed.at(0).at(0).toModelIndex().row(), idx);
        }
    }

    // Views bound to the model see it empty before it goes.
    void destructorClears()
    {
        // Created without a parent because the test deletes it by hand.
        auto *model = new QQmlVariantListModel;
        model->append(QStringLiteral("Kitchen"));
        // The spies are separate objects that outlive the model, so they can still be read after
        // the delete.
        QSignalSpy count(model, &QQmlVariantListModel::countChanged);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        delete model;
        QCOMPARE(removed.count(), 1);
        QCOMPARE(count.count(), 1);
        QCOMPARE(count.at(0).at(0).toInt(), 0);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included after
// it.
VELA_TEST_MAIN(TestQQmlVariantListModel)
#include "tst_qqmlvariantlistmodel.moc"
