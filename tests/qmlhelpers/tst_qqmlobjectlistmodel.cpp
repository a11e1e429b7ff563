/*
 * Checks QQmlObjectListModel, a list model over QObject items whose properties become roles. The
 * cases cover the role table, the signals sent when the list or a listed item changes, the lookups
 * by row, object and uid, and who frees an item. newModel builds a model of TestBlind items with a
 * model tester attached; signal spies or recorded events then show what a view would be told.
 * Items without a parent are adopted by the model they are appended to, so a case that needs an
 * item to outlive its row gives it a parent.
 */
#include "testsupport.h"

#include "qqmlobjectlistmodel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>

// A listed item with a uid, a text shown as display and two more properties.
class TestBlind : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(double price READ price CONSTANT)

public:
    explicit TestBlind(const QString &room = QString(), QObject *parent = nullptr)
        : QObject(parent)
        , m_room(room)
    {
        setObjectName(room);
    }

    QString room() const { return m_room; }
    void setRoom(const QString &v)
    {
        // Setting the same value stays silent. The cases that expect exactly one dataChanged rely
        // on this, and on passing a value that differs from the old one.
        if (v != m_room) {
            m_room = v;
            emit roomChanged();
        }
    }
    int width() const { return m_width; }
    void setWidth(int v)
    {
        if (v != m_width) {
            m_width = v;
            emit widthChanged(v);
        }
    }
    QString uid() const { return m_uid; }
    void setUid(const QString &v)
    {
        if (v != m_uid) {
            m_uid = v;
            emit uidChanged();
        }
    }
    // It has neither a setter nor a notify signal: the model can read it, but setData must refuse
    // it.
    double price() const { return 12.5; }

signals:
    void roomChanged();
    // This signal has an argument and the other two have none, so the model's reaction is tried
    // with both kinds.
    void widthChanged(int width);
    void uidChanged();

private:
    QString m_room;
    int m_width = 0;
    QString m_uid;
};

// Properties whose names QML delegates keep for themselves.
class TestReserved : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString first READ first CONSTANT)
    Q_PROPERTY(QString model READ first CONSTANT)
    Q_PROPERTY(QString after READ first CONSTANT)
    Q_PROPERTY(int index READ number CONSTANT)
    Q_PROPERTY(int id READ number CONSTANT)
    Q_PROPERTY(int last READ number CONSTANT)

public:
    // One value for three names is enough, as the reserved case looks at the role table and not at
    // the data.
    QString first() const { return QStringLiteral("f"); }
    int number() const { return 1; }
};

// Two properties announced by one signal.
class TestShared : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int width READ size NOTIFY sizeChanged)
    Q_PROPERTY(int drop READ size NOTIFY sizeChanged)

public:
    int size() const { return m_size; }
    // Signals even when the value stays the same, unlike TestBlind's setters.
    void setSize(int v)
    {
        m_size = v;
        emit sizeChanged();
    }

signals:
    void sizeChanged();

private:
    int m_size = 0;
};

// A QObject that is not a TestBlind, for the calls that take a QObject pointer and must turn away
// the wrong type.
class TestOther : public QObject
{
    Q_OBJECT

public:
    explicit TestOther(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};

using BlindModel = QQmlObjectListModel<TestBlind>;

class TestQQmlObjectListModel : public QObject
{
    Q_OBJECT

private:
    // display names the property shown under Qt::DisplayRole and uid the one used as the lookup
    // key; left empty, the model has neither. The tester is a child of the model, so it watches
    // the list through the whole case and fails the running test when the item model rules are
    // broken.
    static BlindModel *newModel(QObject *parent, const QByteArray &display = QByteArray(),
                                const QByteArray &uid = QByteArray())
    {
        auto *model = new BlindModel(parent, display, uid);
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
        return model;
    }

    static QStringList rooms(const BlindModel *model)
    {
        QStringList out;
        for (TestBlind *b : *model)
            out << b->room();
        return out;
    }

    // A QHash has no fixed order, so the keys are sorted to give lines such as "256=qtObject" that
    // can be compared with a written list.
    static QStringList roleList(const QHash<int, QByteArray> &roles)
    {
        QList<int> keys = roles.keys();
        std::sort(keys.begin(), keys.end());
        QStringList out;
        for (int k : keys)
            out << QStringLiteral("%1=%2").arg(k).arg(QString::fromLatin1(roles.value(k)));
        return out;
    }

private slots:
    // The numbers start at 256, which is Qt::UserRole, with the item itself. objectName follows at
    // 257 as QObject's own property, then the class's properties in the order they are declared.
    // Role 0 is added when a display property is named. For TestReserved, first gets 258 and after
    // 260, since model stood at 259; last gets 263, behind index and id.
    void roleTable_data()
    {
        QTest::addColumn<bool>("reserved");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("item with display role")
            << false << QByteArray("room")
            << QStringList{"0=display", "256=qtObject", "257=objectName", "258=room", "259=width", "260=uid",
                           "261=price"};
        QTest::newRow("item without display role")
            << false << QByteArray()
            << QStringList{"256=qtObject", "257=objectName", "258=room", "259=width", "260=uid", "261=price"};
        // "model", "index" and "id" take no role and leave their numbers unused.
        QTest::newRow("reserved names skipped")
            << true << QByteArray()
            << QStringList{"256=qtObject", "257=objectName", "258=first", "260=after", "263=last"};
    }

    void roleTable()
    {
        QFETCH(bool, reserved);
        QFETCH(QByteArray, display);
        QFETCH(QStringList, expected);

        QObject owner;
        // The two item types give two unrelated template classes, so the case holds either one by
        // their common Qt base.
        QAbstractItemModel *model = nullptr;
        if (reserved) {
            // The warnings come while the model is being made, so they must be announced before
            // that. An announced warning that does not come fails the test.
            for (const char *name : {"model", "index", "id"})
                QTest::ignoreMessage(QtWarningMsg,
                                     qPrintable(QStringLiteral("Can't have %1 as a role name in "
                                                               "QQmlObjectListModel<TestReserved>")
                                                    .arg(QLatin1String(name))));
            model = new QQmlObjectListModel<TestReserved>(&owner, display);
        } else {
            model = newModel(&owner, display);
        }
        QCOMPARE(roleList(model->roleNames()), expected);
    }

    void dataByRole()
    {
        QObject owner;
        BlindModel *withDisplay = newModel(&owner, "room");
        BlindModel *plain = newModel(&owner);
        // The parent keeps both models from adopting the item, so it can be listed in the two of
        // them.
        auto *b = new TestBlind(QStringLiteral("Kitchen"), &owner);
        b->setWidth(900);
        withDisplay->append(b);
        plain->append(b);

        const QModelIndex i = withDisplay->index(0);
        QCOMPARE(i.data(Qt::DisplayRole).toString(), QStringLiteral("Kitchen"));
        // Qt::UserRole is 256, the role of the item itself.
        QCOMPARE(i.data(Qt::UserRole).value<QObject *>(), b);
        QCOMPARE(i.data(withDisplay->roleForName("width")).toInt(), 900);
        QCOMPARE(i.data(withDisplay->roleForName("price")).toDouble(), 12.5);
        // A role outside the table and a row past the end both give an invalid QVariant.
        QVERIFY(!i.data(Qt::ToolTipRole).isValid());
        QVERIFY(!withDisplay->index(1).data(Qt::UserRole).isValid());

        // Without a display role name role 0 has no value.
        QVERIFY(!plain->index(0).data(Qt::DisplayRole).isValid());
        QVERIFY(!plain->roleNames().contains(Qt::DisplayRole));
        // -1 is the answer for a name without a role, and here "display" is such a name.
        QCOMPARE(plain->roleForName("display"), -1);
        QCOMPARE(plain->roleForName("nothing"), -1);
        QCOMPARE(plain->roleForName("room"), 258);
    }

    void setDataWritesProperty()
    {
        QObject owner;
        BlindModel *model = newModel(&owner, "room");
        auto *b = new TestBlind(QStringLiteral("Hall"));
        model->append(b);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        // setData writes the property and leaves the announcement to the item's notify signal. If
        // it sent dataChanged as well, the count below would be 2.
        QVERIFY(model->setData(model->index(0), 1200, model->roleForName("width")));
        QCOMPARE(b->width(), 1200);
        QCOMPARE(changed.count(), 1); // from the item's notify signal only
        // Role 0 leads to the display property, so this write changes the room.
        QVERIFY(model->setData(model->index(0), QStringLiteral("Loft"), Qt::DisplayRole));
        QCOMPARE(b->room(), QStringLiteral("Loft"));
        // Refused in turn: replacing the item itself, a role outside the table, a property without
        // a setter, and a row that does not exist.
        QVERIFY(!model->setData(model->index(0), QVariant::fromValue<QObject *>(nullptr), Qt::UserRole));
        QVERIFY(!model->setData(model->index(0), 1, Qt::ToolTipRole));
        QVERIFY(!model->setData(model->index(0), 1, model->roleForName("price"))); // read-only
        QVERIFY(!model->setData(model->index(3), 1, model->roleForName("width")));
    }

    // A property change refreshes exactly its role (and role 0 when it is
    // the display property), once.
    void propertyChangeRefreshesRow_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVector<int>>("roles");

        // The expected roles are compared unsorted, so their order counts: the property's own role
        // comes first, then 0.
        QTest::newRow("display property") << QByteArray("room") << QByteArray("room") << QVector<int>{258, 0};
        QTest::newRow("other property") << QByteArray("room") << QByteArray("width") << QVector<int>{259};
        QTest::newRow("no display role") << QByteArray() << QByteArray("room") << QVector<int>{258};
    }

    void propertyChangeRefreshesRow()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, property);
        QFETCH(QVector<int>, roles);

        QObject owner;
        BlindModel *model = newModel(&owner, display);
        // This item takes row 0, so that the changed item sits in row 1 and a row left at zero
        // would be noticed.
        model->append(new TestBlind(QStringLiteral("A")));
        auto *b = new TestBlind(QStringLiteral("B"));
        model->append(b);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        // Both new values differ from the old ones, "B" and 0, or the setters would not signal.
        if (property == "room")
            b->setRoom(QStringLiteral("Bedroom"));
        else
            b->setWidth(600);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), roles);
    }

    void sharedNotifySignal()
    {
        QObject owner;
        // width has role 258 and drop 259; drop is also the display property, which adds role 0.
        // One notify signal for both properties must give one dataChanged with the three roles,
        // not one per property.
        auto *model = new QQmlObjectListModel<TestShared>(&owner, "drop");
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
        auto *item = new TestShared;
        model->append(item);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        item->setSize(3);
        QCOMPARE(changed.count(), 1);
        // Sorted because the case asks which roles are named and not in what order.
        QVector<int> roles = changed.at(0).at(2).value<QVector<int>>();
        std::sort(roles.begin(), roles.end());
        QCOMPARE(roles, (QVector<int>{0, 258, 259}));
    }

    void displayRoleNameReplaced()
    {
        QObject owner;
        BlindModel *model = newModel(&owner, "room");
        auto *b = new TestBlind(QStringLiteral("Kitchen"));
        b->setWidth(700);
        model->append(b);

        // The name changes while an item is already listed, so what was set up at appending has to
        // follow: from here on width brings role 0 along and room no longer does.
        model->setDisplayRoleName("width");
        QCOMPARE(model->index(0).data(Qt::DisplayRole).toInt(), 700);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        b->setWidth(701);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), (QVector<int>{259, 0}));
        b->setRoom(QStringLiteral("Hall"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(2).value<QVector<int>>(), QVector<int>{258});

        // An empty name: the rows keep their list order under a sort proxy.
        model->setDisplayRoleName(QByteArray());
        QVERIFY(!model->index(0).data(Qt::DisplayRole).isValid());
    }

    void countAndNotifications()
    {
        QObject owner;
        BlindModel *model = newModel(&owner);
        QSignalSpy count(model, &QQmlObjectListModelBase::countChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);

        // Nothing on an empty model or with nothing to add.
        model->clear();
        // The casts pick the overload: the null goes to the typed one, the TestOther to the one
        // for QObject, where the type can be checked at run time only.
        model->append(static_cast<TestBlind *>(nullptr));
        model->append(static_cast<QObject *>(new TestOther(&owner)));
        model->append(QList<TestBlind *>{});
        model->remove(0);
        model->remove(static_cast<QObject *>(&owner));
        // In an empty list 0 is the one valid place, so row 1 is refused. The item has a parent
        // that frees it, as the model does not take it over.
        model->insert(1, new TestBlind(QStringLiteral("out of range"), &owner));
        QCOMPARE(count.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(model->count(), 0);
        QVERIFY(model->isEmpty());
        QCOMPARE(model->get(0), nullptr);
        QCOMPARE(model->getFirst(), nullptr);
        QCOMPARE(model->getLast(), nullptr);

        // B comes first, A goes in front of it, D goes to the end because 2 equals the count, and
        // C at 2 then pushes D to row 3.
        model->append(new TestBlind(QStringLiteral("B")));
        model->prepend(new TestBlind(QStringLiteral("A")));
        model->insert(2, new TestBlind(QStringLiteral("D")));
        model->insert(2, static_cast<QObject *>(new TestBlind(QStringLiteral("C"))));
        QCOMPARE(count.count(), 4);
        QCOMPARE(model->count(), 4);
        QCOMPARE(model->size(), 4);
        QCOMPARE(model->property("count").toInt(), 4);
        QCOMPARE(rooms(model), (QStringList{"A", "B", "C", "D"}));

        // Several items, one notification.
        inserted.clear();
        count.clear();
        model->append(QList<TestBlind *>{new TestBlind(QStringLiteral("E")), new TestBlind(QStringLiteral("F"))});
        QCOMPARE(inserted.count(), 1);
        // The arguments of rowsInserted are the parent, the first and the last row. E and F take
        // rows 4 and 5 behind the four already there.
        QCOMPARE(inserted.at(0).at(1).toInt(), 4);
        QCOMPARE(inserted.at(0).at(2).toInt(), 5);
        QCOMPARE(count.count(), 1);
        QCOMPARE(qobject_cast<TestBlind *>(model->getFirst())->room(), QStringLiteral("A"));
        QCOMPARE(qobject_cast<TestBlind *>(model->getLast())->room(), QStringLiteral("F"));

        count.clear();
        model->clear();
        QCOMPARE(removed.count(), 1);
        // The six rows go in one removal, so its last row is 5.
        QCOMPARE(removed.at(0).at(2).toInt(), 5);
        QCOMPARE(count.count(), 1);
        QCOMPARE(model->count(), 0);
    }

    void lookups()
    {
        QObject owner;
        BlindModel *model = newModel(&owner);
        auto *a = new TestBlind(QStringLiteral("A"), &owner);
        auto *b = new TestBlind(QStringLiteral("B"), &owner);
        auto *other = new TestOther(&owner);
        model->append(a);
        model->append(b);

        QVERIFY(model->contains(b));
        // An object of another type and a null pointer are simply not found: the answer is false,
        // or -1 from indexOf.
        QVERIFY(!model->contains(other));
        QVERIFY(!model->contains(nullptr));
        QCOMPARE(model->indexOf(b), 1);
        QCOMPARE(model->indexOf(other), -1);
        QCOMPARE(model->get(1), b);
        // Two items fill rows 0 and 1, so 2 is the first row past the end.
        QCOMPARE(model->get(2), nullptr);
        QCOMPARE(model->get(-1), nullptr);
        QCOMPARE(model->at(0), a);
        QCOMPARE(model->get(QStringLiteral("x")), nullptr); // no uid role

        const QVariantList values = model->toVarArray();
        QCOMPARE(values.count(), 2);
        QCOMPARE(values.at(0).value<TestBlind *>(), a);
        QCOMPARE(values.at(1).value<TestBlind *>(), b);
    }

    void moveRows_data()
    {
        // pos is the row the item has after the move: taking B from 1 to 4 puts it last and shifts
        // C, D and E one row up. Qt's beginMoveRows counts differently, naming the row in front of
        // which the item goes before anything moves, which would be 5 here.
        QTest::addColumn<int>("idx");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("moved");

        QTest::newRow("down") << 1 << 4 << QStringList{"A", "C", "D", "E", "B"} << true;
        QTest::newRow("up") << 4 << 1 << QStringList{"A", "E", "B", "C", "D"} << true;
        QTest::newRow("next row") << 0 << 1 << QStringList{"B", "A", "C", "D", "E"} << true;
        QTest::newRow("same row") << 2 << 2 << QStringList{"A", "B", "C", "D", "E"} << false;
        // 5 equals the count and is no row. Such a move is ignored as a whole and not cut back to
        // the last row.
        QTest::newRow("target past end") << 2 << 5 << QStringList{"A", "B", "C", "D", "E"} << false;
        QTest::newRow("negative") << -1 << 2 << QStringList{"A", "B", "C", "D", "E"} << false;
    }

    void moveRows()
    {
        QFETCH(int, idx);
        QFETCH(int, pos);
        QFETCH(QStringList, expected);
        QFETCH(bool, moved);

        QObject owner;
        BlindModel *model = newModel(&owner, "room");
        for (const char *r : {"A", "B", "C", "D", "E"})
            model->append(new TestBlind(r));
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy count(model, &QQmlObjectListModelBase::countChanged);
        model->move(idx, pos);
        QCOMPARE(rooms(model), expected);
        QCOMPARE(moves.count(), moved ? 1 : 0);
        // A move changes the order and not the number of items, so the count stays silent.
        QCOMPARE(count.count(), 0);
    }

    // A property change names the row the item holds now, whatever list
    // changes came before it (a stale row index would refresh another row).
    void changedRowFollowsListChanges_data()
    {
        // change is a small command that the test splits at the blanks: "insert 2 X" puts a new
        // item X at row 2, and "delete 1" frees the item itself without asking the model. expected
        // lists the rooms afterwards.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("insert in front") << "insert 0 X" << QStringList{"X", "A", "B", "C", "D", "E"};
        QTest::newRow("insert in the middle") << "insert 2 X" << QStringList{"A", "B", "X", "C", "D", "E"};
        QTest::newRow("prepend") << "prepend X" << QStringList{"X", "A", "B", "C", "D", "E"};
        QTest::newRow("remove first") << "remove 0" << QStringList{"B", "C", "D", "E"};
        QTest::newRow("remove middle") << "remove 2" << QStringList{"A", "B", "D", "E"};
        QTest::newRow("move down") << "move 1 4" << QStringList{"A", "C", "D", "E", "B"};
        QTest::newRow("move up") << "move 4 0" << QStringList{"E", "A", "B", "C", "D"};
        QTest::newRow("delete elsewhere") << "delete 1" << QStringList{"A", "C", "D", "E"};
        QTest::newRow("clear and refill") << "refill" << QStringList{"E", "D", "C", "B", "A"};
    }

    void changedRowFollowsListChanges()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);

        QObject owner;
        BlindModel *model = newModel(&owner, "room");
        QList<TestBlind *> items;
        // The parent keeps the items alive when a row is removed or the list is cleared; refill
        // needs them to append them again.
        for (const char *r : {"A", "B", "C", "D", "E"})
            items << new TestBlind(QString::fromLatin1(r), &owner);
        model->append(items);
        // The rows are numbered before the change, so the change must
        // renumber them.
        for (TestBlind *b : qAsConst(items))
            QCOMPARE(model->indexOf(b), items.indexOf(b));

        const QStringList words = change.split(QLatin1Char(' '));
        if (words.at(0) == "insert")
            model->insert(words.at(1).toInt(), new TestBlind(words.at(2), &owner));
        else if (words.at(0) == "prepend")
            model->prepend(new TestBlind(words.at(1), &owner));
        else if (words.at(0) == "remove")
            model->remove(words.at(1).toInt());
        else if (words.at(0) == "move")
            model->move(words.at(1).toInt(), words.at(2).toInt());
        else if (words.at(0) == "delete")
            delete items.at(words.at(1).toInt());
        else if (words.at(0) == "refill") {
            // Refilling in reverse gives each item but C a different row, from A at 4 to E at 0,
            // so a row number kept from before the clear would show.
            model->clear();
            for (int i = items.size() - 1; i >= 0; --i)
                model->append(items.at(i));
        }
        QCOMPARE(rooms(model), expected);

        // Each row is checked from row to item and back, and then by the row its change signal
        // names. The new width of 100 plus the row differs from the initial 0, so the setter is
        // sure to signal.
        for (int row = 0; row < model->count(); ++row) {
            TestBlind *b = model->at(row);
            QCOMPARE(model->indexOf(b), row);
            QVERIFY(model->contains(b));
            // Made inside the loop, so that the count starts at zero for each row.
            QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
            b->setWidth(100 + row);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toModelIndex().row(), row);
            QCOMPARE(changed.at(0).at(1).toModelIndex().row(), row);
        }
    }

    // Bulk work sends its property changes as one range at the end, with
    // the roles of all of them.
    void bulkChangeSendsOneRange()
    {
        QObject owner;
        BlindModel *model = newModel(&owner, "room");
        for (const char *r : {"A", "B", "C", "D", "E"})
            model->append(new TestBlind(r));
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        {
            // Changes made while this object lives are gathered and sent when the outermost one is
            // destroyed. The end of inner below must not send the width change yet, which the
            // count of 0 after it proves.
            BlindModel::BulkChange bulk(model);
            {
                BlindModel::BulkChange inner(model);
                model->at(3)->setWidth(30);
            }
            model->at(1)->setRoom(QStringLiteral("B2"));
            model->at(3)->setWidth(31);
            QCOMPARE(changed.count(), 0);
        }
        QCOMPARE(changed.count(), 1);
        // The range runs from the lowest to the highest changed row and takes in row 2, though
        // nothing changed there. The room gives roles 258 and 0, the width 259, which is named
        // once despite two changes.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 3);
        QVector<int> roles = changed.at(0).at(2).value<QVector<int>>();
        std::sort(roles.begin(), roles.end());
        QCOMPARE(roles, (QVector<int>{0, 258, 259}));

        // Nothing was gathered: nothing is sent.
        { BlindModel::BulkChange idle(model); }
        QCOMPARE(changed.count(), 1);
    }

    // A change of the list during bulk work first sends what was gathered,
    // while its rows still mean what they meant.
    void bulkChangeSendsBeforeListChanges()
    {
        QObject owner;
        BlindModel *model = newModel(&owner, "room");
        for (const char *r : {"A", "B", "C"})
            model->append(new TestBlind(r));
        // One list for both signals keeps their order relative to each other, which two separate
        // spies would not show.
        QStringList events;
        // The text is read while the signal is being sent, so it tells what the row holds at that
        // moment.
        connect(model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &first, const QModelIndex &last) {
            events << QStringLiteral("changed %1-%2 %3").arg(first.row()).arg(last.row()).arg(first.data().toString());
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first) { events << QStringLiteral("removed %1").arg(first); });
        {
            BlindModel::BulkChange bulk(model);
            // This change waits as row 2. Removing row 0 must send it first, since C2 sits in row
            // 1 afterwards. B is then row 0, and its width change goes out when bulk ends.
            model->at(2)->setRoom(QStringLiteral("C2"));
            model->remove(0);
            model->at(0)->setWidth(7);
        }
        QCOMPARE(events, (QStringList{"changed 2-2 C2", "removed 0", "changed 0-0 B"}));
    }

    // Parentless items belong to the model; items with a parent never do.
    void ownership()
    {
        QObject owner;
        BlindModel *model = newModel(&owner);
        // A QPointer becomes null when its object is freed, so the test can tell freed items from
        // living ones without touching them.
        QPointer<TestBlind> adopted = new TestBlind(QStringLiteral("A"));
        QPointer<TestBlind> kept = new TestBlind(QStringLiteral("B"), &owner);
        model->append(adopted.data());
        model->append(kept.data());
        // Appending gave the parentless item the model as its parent, while the other one stays
        // with owner.
        QCOMPARE(adopted->parent(), model);
        QCOMPARE(kept->parent(), &owner);

        model->remove(adopted.data());
        QVERIFY(adopted); // freed only once control is back in the event loop
        model->remove(kept.data());
        // Carries out the pending deletions by hand, as no event loop runs inside a test function.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!adopted);
        QVERIFY(kept);

        // A released item no longer refreshes the model.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        kept->setWidth(5);
        QCOMPARE(changed.count(), 0);

        // The model takes its adopted items with it and leaves the others.
        QPointer<TestBlind> child = new TestBlind(QStringLiteral("C"));
        model->append(child.data());
        model->append(kept.data());
        // Deleted at once while both items are still listed. owner forgets the model by itself, as
        // a QObject does when a child is destroyed.
        delete model;
        QVERIFY(!child);
        QVERIFY(kept);
        kept->setWidth(6); // nothing connected any more
    }

    // An item freed elsewhere leaves the list at once instead of dangling.
    void itemDeletedWhileListed()
    {
        // One model owns the items and the other lists some of them too. The second must not be
        // left with a pointer to an item that the first one lets go.
        QObject owner;
        BlindModel *all = newModel(&owner, "room");
        BlindModel *room = newModel(&owner, "room");
        auto *a = new TestBlind(QStringLiteral("A"));
        auto *b = new TestBlind(QStringLiteral("B"));
        auto *c = new TestBlind(QStringLiteral("C"));
        all->append(QList<TestBlind *>{a, b, c}); // adopted by `all`
        room->append(b);
        room->append(c);

        QSignalSpy count(room, &QQmlObjectListModelBase::countChanged);
        QSignalSpy removed(room, &QAbstractItemModel::rowsRemoved);
        all->remove(1); // b goes from the order, freed later
        // b is scheduled for deletion but still alive here, so this model keeps both rows until
        // the deletion is carried out.
        QCOMPARE(room->count(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(room->count(), 1);
        QCOMPARE(rooms(room), QStringList{"C"});
        QCOMPARE(count.count(), 1);
        QCOMPARE(removed.count(), 1);
        // b was row 1 of the owning model but row 0 of this one, and each model reports its own
        // number.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);

        // A direct delete takes c out of both models at once, with no event to wait for.
        delete c;
        QCOMPARE(all->count(), 1);
        QCOMPARE(room->count(), 0);
        QCOMPARE(rooms(all), QStringList{"A"});
    }

    // The same object in two rows stays alive and connected until its last
    // row goes; freeing it removes every row.
    void itemInTwoRows()
    {
        QObject owner;
        BlindModel *model = newModel(&owner, "room");
        QPointer<TestBlind> a = new TestBlind(QStringLiteral("A"));
        model->append(a.data());
        model->append(new TestBlind(QStringLiteral("B")));
        model->append(a.data());

        // The rows are A, B, A. With row 0 gone the object still holds the last row, now row 1, so
        // it may be neither scheduled for deletion nor disconnected.
        model->remove(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(a);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        a->setRoom(QStringLiteral("A2"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);

        // The object is listed twice again, in rows 1 and 2; one delete must clear both and leave
        // B.
        model->append(a.data());
        delete a.data();
        QCOMPARE(rooms(model), QStringList{"B"});
    }

    void uidLookup()
    {
        QObject owner;
        // Naming uid as the key property is what lets get find an item by a string.
        BlindModel *model = newModel(&owner, QByteArray(), "uid");
        auto *a = new TestBlind(QStringLiteral("A"));
        a->setUid(QStringLiteral("u1"));
        auto *b = new TestBlind(QStringLiteral("B"));
        auto *c = new TestBlind(QStringLiteral("C"));
        c->setUid(QStringLiteral("u3"));
        model->append(QList<TestBlind *>{a, b, c});

        QCOMPARE(model->get(QStringLiteral("u1")), a);
        // b has no uid yet, and an empty uid is not used as a key, so the empty string does not
        // find it.
        QCOMPARE(model->get(QString()), nullptr);
        QCOMPARE(model->get(QStringLiteral("u3")), c);

        // A renamed uid is re-keyed; a later item with the same uid wins.
        a->setUid(QStringLiteral("u9"));
        // The old key has to go with the change, or u1 would still lead to this item.
        QCOMPARE(model->get(QStringLiteral("u1")), nullptr);
        QCOMPARE(model->get(QStringLiteral("u9")), a);
        b->setUid(QStringLiteral("u9"));
        QCOMPARE(model->get(QStringLiteral("u9")), b);

        model->remove(c);
        QCOMPARE(model->get(QStringLiteral("u3")), nullptr);
        delete b;
        // The key went with b. The first item still has u9 as its uid, but the lookup does not
        // return to it.
        QCOMPARE(model->get(QStringLiteral("u9")), nullptr);
        QCOMPARE(model->count(), 1);
    }

    // QML reaches every instance through the base's meta-object.
    void slotsThroughMetaObject()
    {
        QObject owner;
        BlindModel *model = newModel(&owner);
        // A class template cannot have Q_OBJECT, so the typed model has no slots of its own. Calls
        // by name are resolved in the base's meta-object, where items are passed as plain QObject
        // pointers.
        QQmlObjectListModelBase *base = model;
        auto *b = new TestBlind(QStringLiteral("A"));
        // invokeMethod answers false when no method fits the name and the argument types, so each
        // QVERIFY checks the signature as well as the call.
        QVERIFY(QMetaObject::invokeMethod(base, "append", Q_ARG(QObject *, b)));
        // Starts at a value that no count can have, so a call that returned nothing would be
        // noticed.
        int n = -1;
        QVERIFY(QMetaObject::invokeMethod(base, "count", Q_RETURN_ARG(int, n)));
        QCOMPARE(n, 1);
        QObject *got = nullptr;
        QVERIFY(QMetaObject::invokeMethod(base, "get", Q_RETURN_ARG(QObject *, got), Q_ARG(int, 0)));
        QCOMPARE(got, b);
        QVERIFY(QMetaObject::invokeMethod(base, "remove", Q_ARG(int, 0)));
        QCOMPARE(base->count(), 0);
    }
};

// The Q_OBJECT classes above are declared in a source file, so their moc output has to be included
// after them.
VELA_TEST_MAIN(TestQQmlObjectListModel)
#include "tst_qqmlobjectlistmodel.moc"
