/*
 * Drives a sorting and filtering proxy over a small list of order items and compares the rooms it
 * shows, row by row, with the expected order. Before each test a new list and proxy are built
 * under one owner object, a model tester is attached to both, and five items are appended. Tests
 * then change the proxy's settings or rename rooms in the source list, and read the outcome
 * through the proxy. Teardown runs in the reverse direction, testers before models.
 */
#include "ordersortfilterproxymodel.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "velaorderitem.h"

#include <QAbstractItemModelTester>

#include <memory>

class TestOrderSortFilterProxyModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QObject> m_owner;
    // Both models are children of m_owner, so these pointers are valid only between init() and
    // cleanup().
    QQmlObjectListModel<VelaOrderItem> *m_items = nullptr;
    OrderSortFilterProxyModel *m_proxy = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_sourceTester;
    std::unique_ptr<QAbstractItemModelTester> m_proxyTester;

    VelaOrderItem *addItem(const QString &room, int width, double price = 0)
    {
        auto *item = new VelaOrderItem(nullptr);
        // Parenting to m_owner ties the item's lifetime to the fixture: resetting the owner frees
        // it.
        item->setParent(m_owner.get());
        item->set_room(room);
        item->set_bl_width(width);
        item->set_item_price(price);
        m_items->append(item);
        return item;
    }

    // Reads the proxy's rows from top to bottom. A negative role gives the room of the object held
    // under role 256 (Qt::UserRole); any other role gives that role's data as text.
    QStringList shown(int role = -1) const
    {
        QStringList out;
        for (int r = 0; r < m_proxy->rowCount(); ++r) {
            auto *item = qobject_cast<VelaOrderItem *>(m_proxy->index(r, 0).data(256).value<QObject *>());
            out << (role < 0 ? item->room() : m_proxy->index(r, 0).data(role).toString());
        }
        return out;
    }

private slots:
    void init()
    {
        // Fixed so that the expected collation does not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        m_owner = std::make_unique<QObject>();
        m_items = new QQmlObjectListModel<VelaOrderItem>(m_owner.get(), QByteArrayLiteral("room"), QByteArray());
        m_proxy = new OrderSortFilterProxyModel(m_owner.get());
        m_proxy->setSourceModel(m_items);
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        // Attached while the list is still empty, so the appends below are checked too; a broken
        // model rule fails the running test.
        m_sourceTester = std::make_unique<QAbstractItemModelTester>(m_items, mode);
        m_proxyTester = std::make_unique<QAbstractItemModelTester>(m_proxy, mode);
        addItem(QStringLiteral("Kitchen"), 900, 10.5);
        addItem(QStringLiteral("bathroom"), 1200, 99);
        addItem(QStringLiteral("Attic"), 600, 1.25);
        addItem(QStringLiteral("back kitchen"), 300, 50);
        addItem(QStringLiteral("Zen room"), 1500, 7);
    }

    void cleanup()
    {
        // The testers watch models that m_owner deletes, so they go first.
        m_proxyTester.reset();
        m_sourceTester.reset();
        m_owner.reset();
        QLocale::setDefault(QLocale::c());
    }

    void sortBy_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QStringList>("rooms");
        const QStringList listOrder{"Kitchen", "bathroom", "Attic", "back kitchen", "Zen room"};
        // Collation of the locale: lower-case names do not sink below capitals.
        QTest::newRow("room") << QByteArray("room")
                              << QStringList({"Attic", "back kitchen", "bathroom", "Kitchen", "Zen room"});
        // Widths compare as numbers: 300, 600, 900, 1200, 1500. As text, 1200 would come before
        // 300.
        QTest::newRow("integer width") << QByteArray("bl_width")
                                       << QStringList({"back kitchen", "Attic", "Kitchen", "bathroom", "Zen room"});
        // Sorting by value would put Attic (1.25) first and Zen room (7) second; the list order is
        // expected instead.
        QTest::newRow("double keeps order") << QByteArray("item_price") << listOrder;
        QTest::newRow("bool keeps order") << QByteArray("copyTo") << listOrder;
        QTest::newRow("none keeps order") << QByteArray() << listOrder;
        QTest::newRow("unknown keeps order") << QByteArray("nosuchrole") << listOrder;
    }

    void sortBy()
    {
        QFETCH(QByteArray, role);
        QFETCH(QStringList, rooms);
        m_proxy->setSortRoleName(role);
        m_proxy->invalidate();
        m_proxy->sort(0, Qt::AscendingOrder);
        QCOMPARE(shown(), rooms);
        // The source keeps serving the room as its display value.
        QCOMPARE(m_items->index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("bathroom"));
    }

    void sortFollowsARename()
    {
        m_proxy->sort(0, Qt::AscendingOrder);
        QCOMPARE(shown().first(), QStringLiteral("Attic"));
        // Index 4 is the source row of Zen room, wherever the proxy shows it. Sorting is not
        // requested again, so the rename alone must move the row to the top.
        m_items->at(4)->set_room(QStringLiteral("aardvark room"));
        QCOMPARE(shown().first(), QStringLiteral("aardvark room"));
    }

    void filterByRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rooms");
        QTest::newRow("part of names, any case") << "kit" << QStringList({"Kitchen", "back kitchen"});
        QTest::newRow("empty shows all")
            << "" << QStringList({"Kitchen", "bathroom", "Attic", "back kitchen", "Zen room"});
        // Read as a regular expression, this would match Kitchen.
        QTest::newRow("pattern characters are literal") << "K.tchen" << QStringList();
        QTest::newRow("unbalanced parenthesis") << "room (" << QStringList();
    }

    void filterByRoom()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rooms);
        m_proxy->setRoomFilter(text);
        QCOMPARE(shown(), rooms);
    }

    // As a pattern the brackets would form a group, matching "Bay left" and missing "Bay (left)".
    void filterTakesBracketedNamesLiterally()
    {
        addItem(QStringLiteral("Bay (left)"), 100);
        addItem(QStringLiteral("Bay left"), 100);
        m_proxy->setRoomFilter(QStringLiteral("Bay (left)"));
        QCOMPARE(shown(), QStringList{"Bay (left)"});
    }

    void filterFollowsARename()
    {
        m_proxy->setRoomFilter(QStringLiteral("kit"));
        QCOMPARE(m_proxy->rowCount(), 2);
        // Attic enters the filter and appears at its source position, between Kitchen and back
        // kitchen; renaming Kitchen to Hall then takes that row out.
        m_items->at(2)->set_room(QStringLiteral("Kitchenette"));
        QCOMPARE(shown(), QStringList({"Kitchen", "Kitchenette", "back kitchen"}));
        m_items->at(0)->set_room(QStringLiteral("Hall"));
        QCOMPARE(shown(), QStringList({"Kitchenette", "back kitchen"}));
    }
};

VELA_TEST_MAIN(TestOrderSortFilterProxyModel)
#include "tst_ordersortfilterproxymodel.moc"
