/*
 * Pins down how OptionGroup behaves as a QObject with properties: its empty state, the role number
 * and writability of each property, and setters that return true and signal only when the value
 * really changes. The same class is then used as a row of QQmlObjectListModel, where a property's
 * change signal has to turn into dataChanged for that role, and as an element created from QML.
 * Most tests work on a fresh group of their own; the only thing shared is the type registration
 * made once at the start.
 */
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

class TestOptionGroup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The registration holds for the whole process and has to come before creatableInQml loads
        // its "Option" element.
        qmlRegisterType<OptionGroup>("VelaOrder", 1, 0, "Option");
    }

    void newGroupIsEmpty()
    {
        // settersEmitOnlyOnChange leans on these starting values: a setter called with the value a
        // new group already has would report no change.
        OptionGroup g;
        QCOMPARE(g.multiple(), 0);
        QCOMPARE(g.seq(), 0);
        QVERIFY(g.description().isEmpty());
        QVERIFY(g.optionGroup().isEmpty());
        QVERIFY(g.price().isEmpty());
        QVERIFY(!g.manualPrice());
        QVERIFY(g.descList().isEmpty());
        QVERIFY(!g.isReqd() && !g.isMulti() && !g.isAdded());
        QVERIFY(g.optsCalcMap().isEmpty());
        QVERIFY(g.m_codeToDescription.isEmpty());
        QVERIFY(g.m_optionCode.isEmpty());
        QCOMPARE(g.m_unitMargin, 0.0);
    }

    // Role numbers are stored in order files (sort settings) and used by the
    // QML delegates: property i of the class is role 257 + i, after
    // QObject's objectName.
    void rolesFollowPropertyOrder_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("writable");
        // The order here is the order of declaration in the class, and the flag says whether the
        // property can be written through the meta-object. Moving a property or putting one in
        // between shifts the roles of all that follow.
        const QList<QPair<QByteArray, bool>> props{
            {"optionGroup", false}, {"description", true}, {"price", true}, {"manualPrice", true},
            {"multiple", true},     {"descList", false},   {"isReqd", false}, {"isMulti", false},
            {"defaultItem", false}, {"seq", false},        {"isAdded", false}, {"notes", false},
            {"optsCalcMap", true},  {"catalogue", false}};
        // Roles start after Qt::UserRole, which is 256: objectName takes 257, optionGroup 258, and
        // so on up to catalogue at 271.
        int role = 258;
        for (const auto &p : props) {
            QTest::newRow(p.first.constData()) << p.first << role << p.second;
            ++role;
        }
    }
    void rolesFollowPropertyOrder()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QFETCH(bool, writable);
        QQmlObjectListModel<OptionGroup> model;
        // Both directions are checked, number to name and name to number, since a stored number is
        // only useful if the two agree.
        QCOMPARE(model.roleNames().value(role), name);
        QCOMPARE(model.roleForName(name), role);
        const QMetaProperty prop =
            OptionGroup::staticMetaObject.property(OptionGroup::staticMetaObject.indexOfProperty(name));
        QCOMPARE(prop.isWritable(), writable);
        // Every property notifies, so rows and the seq-sorted view refresh.
        QVERIFY(prop.hasNotifySignal());
        // The 14 listed properties and objectName. A property added at the end would shift no role
        // and pass the checks above, so the count is what catches it.
        QCOMPARE(OptionGroup::staticMetaObject.propertyCount(), 15);
    }

    void settersEmitOnlyOnChange_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        // Each value differs from that of a new group and has exactly the property's own type,
        // because it is handed to the setter without conversion.
        QTest::newRow("description") << QByteArray("description") << QVariant(QStringLiteral("Left"));
        QTest::newRow("price") << QByteArray("price") << QVariant(QStringLiteral("12.50"));
        QTest::newRow("manualPrice") << QByteArray("manualPrice") << QVariant(true);
        QTest::newRow("multiple") << QByteArray("multiple") << QVariant(3);
        QTest::newRow("optsCalcMap") << QByteArray("optsCalcMap")
                                     << QVariant(QVariantMap{{QStringLiteral("custDiscVal"), 1.5}});
    }
    void settersEmitOnlyOnChange()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        OptionGroup g;
        const QMetaProperty prop = g.metaObject()->property(g.metaObject()->indexOfProperty(name));
        // The spy takes the signal from the property itself, so a property tied to the wrong
        // signal fails here too.
        QSignalSpy spy(&g, prop.notifySignal());
        const QByteArray slot = "set_" + name;
        bool changed = false;
        // This holds only a type name and a raw pointer into the variant, so value has to stay
        // alive and unmodified through both calls.
        const QGenericArgument arg(prop.typeName(), value.constData());
        QVERIFY(QMetaObject::invokeMethod(&g, slot.constData(), Q_RETURN_ARG(bool, changed), arg));
        QVERIFY(changed);
        QCOMPARE(spy.count(), 1);
        // The signal carries the new value as its first argument.
        QCOMPARE(spy.at(0).at(0), value);
        // The second call passes the same value: it must return false and leave the count at one.
        QVERIFY(QMetaObject::invokeMethod(&g, slot.constData(), Q_RETURN_ARG(bool, changed), arg));
        QVERIFY(!changed);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(g.property(name), value);
    }

    void calcMapComparedEntryByEntry()
    {
        OptionGroup g;
        QVariantMap first;
        first.insert(QStringLiteral("tradePrice"), 10.0);
        first.insert(QStringLiteral("markup"), 40);
        QVERIFY(g.set_optsCalcMap(first));
        QSignalSpy spy(&g, &OptionGroup::optsCalcMapChanged);
        // The same entries put in the other way round. A QVariantMap is ordered by key, so the
        // order of insertion must not count as a change, while a single differing entry, 41 for
        // 40, must.
        QVariantMap same;
        same.insert(QStringLiteral("markup"), 40);
        same.insert(QStringLiteral("tradePrice"), 10.0);
        QVERIFY(!g.set_optsCalcMap(same));
        QCOMPARE(spy.count(), 0);
        same.insert(QStringLiteral("markup"), 41);
        QVERIFY(g.set_optsCalcMap(same));
        QCOMPARE(spy.count(), 1);
    }

    void readOnlyForQml()
    {
        OptionGroup g;
        QSignalSpy spy(&g, &OptionGroup::optionGroupChanged);
        // setProperty returns false for a declared property without a write function, so QML and
        // other users of the meta-object cannot change these two. C++ code still can, through
        // set_optionGroup and update_seq.
        QVERIFY(!g.setProperty("optionGroup", QStringLiteral("Brackets")));
        QVERIFY(!g.setProperty("seq", 4));
        QCOMPARE(spy.count(), 0);
        QVERIFY(g.set_optionGroup(QStringLiteral("Brackets")));
        QVERIFY(!g.set_optionGroup(QStringLiteral("Brackets")));
        QCOMPARE(spy.count(), 1);
        QSignalSpy seqSpy(&g, &OptionGroup::seqChanged);
        QVERIFY(g.update_seq(4));
        QCOMPARE(seqSpy.count(), 1);
        QCOMPARE(seqSpy.at(0).at(0).toInt(), 4);
    }

    void rowsRefreshOnChange()
    {
        QQmlObjectListModel<OptionGroup> model;
        // The tester watches the model from here on and reports any breach of the item model rules
        // as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *g = new OptionGroup;
        model.append(g);
        QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
        g->update_seq(2);
        QCOMPARE(spy.count(), 1);
        // The third argument of dataChanged lists the roles affected. Only seq may be named; an
        // empty list would mean that all roles changed.
        QCOMPARE(spy.at(0).at(2).value<QVector<int>>(), QVector<int>{model.roleForName("seq")});
        QCOMPARE(model.data(model.index(0), model.roleForName("seq")).toInt(), 2);
    }

    void creatableInQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import VelaOrder 1.0\n"
                          "Option { description: \"Left\"; price: \"4.00\"; multiple: 2; manualPrice: true }\n",
                          QUrl());
        // create() hands the object to the caller, hence the scoped pointer. Declared last, it is
        // destroyed before the component and the engine.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *g = qobject_cast<OptionGroup *>(object.data());
        QVERIFY(g);
        QCOMPARE(g->description(), QStringLiteral("Left"));
        QCOMPARE(g->price(), QStringLiteral("4.00"));
        QCOMPARE(g->multiple(), 2);
        QVERIFY(g->manualPrice());
    }
};

VELA_TEST_MAIN(TestOptionGroup)
#include "tst_optiongroup.moc"
