/*
 * Checks ComboBoxModel from C++: how a list of strings becomes the combo's entries, the entry
 * objects and the filtered popup list, and which signals a change sends. Apart from the check of
 * the two marker texts, a case builds its model through newModel, then changes it and compares
 * texts and signal counts. entryTexts reads the entry objects before the filter, shown reads them
 * after it. The data functions supply the rows for the case of the same name. The cases share no
 * state: a model belongs to a local owner object and is freed with it.
 */
#include "testsupport.h"

#include "comboboxmodel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>

class TestComboBoxModel : public QObject
{
    Q_OBJECT

private:
    // The testers are attached while the model is still empty, so the first set_comboList is
    // checked as well. They are children of the model and live as long as it does; in QtTest mode
    // a breach of the item model rules fails the running test.
    static ComboBoxModel *newModel(QObject *parent, const QStringList &list = {})
    {
        auto *model = new ComboBoxModel(parent);
        new QAbstractItemModelTester(model->entryObjects(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model);
        new QAbstractItemModelTester(model->listProxyModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, model);
        // Without a list the model is left untouched, so startsEmpty sees the state straight after
        // construction.
        if (!list.isEmpty())
            model->set_comboList(list);
        return model;
    }

    // Reads what the popup can offer before filtering. This can be shorter than comboList, since
    // "" and "add..." get no entry object.
    static QStringList entryTexts(const ComboBoxModel *model)
    {
        QStringList out;
        for (OStringObject *o : *model->entryObjects())
            out << o->text();
        return out;
    }

    // Goes through filterString by proxy row, so the result shows the filter and the mapping of
    // rows together. The row count must come from the proxy, as the model's own count ignores the
    // filter.
    static QStringList shown(const ComboBoxModel *model)
    {
        QStringList out;
        for (int row = 0; row < model->listProxyModel()->rowCount(); ++row)
            out << model->filterString(row);
        return out;
    }

private slots:
    void constants()
    {
        // The two marker texts are pinned here because the cases below spell them out as plain
        // strings in their lists.
        QCOMPARE(comboBlankEntry, QStringLiteral(" "));
        QCOMPARE(comboAddEntry, QStringLiteral("add..."));
    }

    void startsEmpty()
    {
        QObject owner;
        ComboBoxModel *model = newModel(&owner);
        QCOMPARE(model->count(), 0);
        // -1 means nothing is selected, so selecting entry 0 later is a real change.
        QCOMPARE(model->currentIndex(), -1);
        QVERIFY(model->name().isEmpty());
        QVERIFY(model->comboList().isEmpty());
        QCOMPARE(model->listProxyModel()->rowCount(), 0);
        QCOMPARE(model->listProxyModel()->parent(), model);
    }

    void replaceList()
    {
        QObject owner;
        ComboBoxModel *model = newModel(&owner);
        QSignalSpy count(model, &ComboBoxModel::countChanged);
        QSignalSpy list(model, &ComboBoxModel::comboListChanged);
        const QStringList entries{"", "A", comboAddEntry};

        model->set_comboList(entries);
        QCOMPARE(model->count(), 3);
        QCOMPARE(count.count(), 1);
        // The signal carries the new count: 3, with "" and "add..." counted although they get no
        // entry object.
        QCOMPARE(count.at(0).at(0).toInt(), 3);
        QCOMPARE(list.count(), 1);
        QCOMPARE(entryTexts(model), QStringList{"A"});
        // The entry's string is published under the role name text, by which a QML delegate reads
        // it.
        QCOMPARE(model->entryObjects()->roleNames().value(258), QByteArray("text"));

        // The same list again: screens re-read it, the count stays.
        model->setProperty("comboList", entries);
        QCOMPARE(list.count(), 2);
        QCOMPARE(count.count(), 1);

        // The blank placeholder gets an entry object, "" and "add..." do not.
        model->set_comboList({comboBlankEntry, "Roller", "", comboAddEntry, "Vertical"});
        QCOMPARE(entryTexts(model), (QStringList{" ", "Roller", "Vertical"}));
        // Five entries after three, so the count is announced a second time.
        QCOMPARE(count.count(), 2);
    }

    // A new text goes to the end of the list, or in front of a closing "add...", so B lands at
    // index 2 of four. Texts are compared exactly: "a" is a new entry beside "A", while a second
    // "A" changes nothing.
    void addElement_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("before add entry") << QStringList{"", "A", "add..."} << "B"
                                          << QStringList{"", "A", "B", "add..."};
        QTest::newRow("appended") << QStringList{"A"} << "B" << QStringList{"A", "B"};
        QTest::newRow("already there") << QStringList{"A"} << "A" << QStringList{"A"};
        QTest::newRow("other case is new") << QStringList{"A"} << "a" << QStringList{"A", "a"};
        QTest::newRow("empty list") << QStringList{} << "A" << QStringList{"A"};
    }

    void addElement()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, element);
        QFETCH(QStringList, expected);

        QObject owner;
        ComboBoxModel *model = newModel(&owner, start);
        QSignalSpy count(model, &ComboBoxModel::countChanged);
        QSignalSpy list(model, &ComboBoxModel::comboListChanged);
        model->addElement(element);
        QCOMPARE(model->comboList(), expected);
        // No row expects an entry to be replaced, so a different length is the same as a changed
        // list. A text that is already listed must send neither signal.
        const bool grew = expected.count() != start.count();
        QCOMPARE(list.count(), grew ? 1 : 0);
        QCOMPARE(count.count(), grew ? 1 : 0);
        QCOMPARE(model->count(), expected.count());
        QCOMPARE(model->index(element), expected.indexOf(element));
    }

    // The search popup follows every change of the entries, and the entry
    // objects it no longer lists are freed.
    void entryObjectsFollowChanges()
    {
        QObject owner;
        ComboBoxModel *model = newModel(&owner, {"", "Roller", comboAddEntry});
        // The QPointer turns null when the object is freed, which is how the test notices it.
        // Roller is entry 1 of the list but row 0 here, because "" has no object.
        QPointer<OStringObject> roller = model->entryObjects()->at(0);
        QVERIFY(roller);

        model->addElement(QStringLiteral("Vertical"));
        QCOMPARE(entryTexts(model), (QStringList{"Roller", "Vertical"}));
        // The filter stays set during the removal below, while entryTexts goes on reading the
        // unfiltered entries.
        model->filter(QStringLiteral("vert"));
        QCOMPARE(shown(model), QStringList{"Vertical"});

        // The index counts the entries of comboList, "" included, so 1 is Roller.
        model->removeElement(1);
        QCOMPARE(model->comboList(), (QStringList{"", "Vertical", comboAddEntry}));
        QCOMPARE(entryTexts(model), QStringList{"Vertical"});

        // No event loop runs inside a test function, so deferred deletions would stay pending;
        // this call carries them out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!roller);
        // Vertical's object is the one left below the model. A leftover from an earlier list would
        // raise the number.
        QCOMPARE(model->findChildren<OStringObject *>().count(), 1);
        QCOMPARE(entryTexts(model), QStringList{"Vertical"});
    }

    void removeElement()
    {
        QObject owner;
        ComboBoxModel *model = newModel(&owner, {"A", "B", "C"});
        QSignalSpy count(model, &ComboBoxModel::countChanged);
        QSignalSpy list(model, &ComboBoxModel::comboListChanged);
        // An index past the end or below zero is ignored, without a signal.
        model->removeElement(5);
        model->removeElement(-1);
        QCOMPARE(model->comboList(), (QStringList{"A", "B", "C"}));
        QCOMPARE(list.count(), 0);
        QCOMPARE(count.count(), 0);

        model->removeElement(0);
        QCOMPARE(model->comboList(), (QStringList{"B", "C"}));
        QCOMPARE(list.count(), 1);
        QCOMPARE(count.count(), 1);
        QCOMPARE(count.at(0).at(0).toInt(), 2);
    }

    // The first entry is the top one unless it is "" and exactly one real choice follows; "add..."
    // and a blank do not count as choices. So "", "add...", "X" gives 2, while "", "X", "Y" stays
    // at 0 because nothing decides between X and Y. An empty list also answers 0, with an empty
    // text.
    void topElement_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("element");

        QTest::newRow("single") << QStringList{"X"} << 0 << "X";
        QTest::newRow("empty then one") << QStringList{"", "X"} << 1 << "X";
        QTest::newRow("empty, add, one") << QStringList{"", "add...", "X"} << 2 << "X";
        QTest::newRow("empty, one, add") << QStringList{"", "X", "add..."} << 1 << "X";
        QTest::newRow("blank is not empty") << QStringList{" ", "X"} << 0 << " ";
        QTest::newRow("only add") << QStringList{"", "add..."} << 0 << "";
        QTest::newRow("two choices") << QStringList{"", "X", "Y"} << 0 << "";
        QTest::newRow("single blank") << QStringList{" "} << 0 << " ";
        QTest::newRow("single add") << QStringList{"add..."} << 0 << "add...";
        QTest::newRow("empty, blank, add") << QStringList{"", " ", "add..."} << 0 << "";
        QTest::newRow("no entries") << QStringList{} << 0 << "";
        QTest::newRow("four entries") << QStringList{"", "X", "add...", "Y"} << 0 << "";
    }

    void topElement()
    {
        QFETCH(QStringList, list);
        QFETCH(int, top);
        QFETCH(QString, element);

        QObject owner;
        ComboBoxModel *model = newModel(&owner, list);
        QCOMPARE(model->topElementIndex(), top);
        QCOMPARE(model->getTopElement(), element);

        QSignalSpy current(model, &ComboBoxModel::currentIndexChanged);
        // A new model has index -1, so even a top of 0 is a change and sends one signal. The
        // second call finds the index already set and sends none.
        model->selectTopElement();
        QCOMPARE(model->currentIndex(), top);
        QCOMPARE(current.count(), 1); // from -1
        model->selectTopElement();
        QCOMPARE(current.count(), 1);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        // The model under test also holds "" and "add...", which are missing here because the
        // popup does not list them even without a filter.
        const QStringList all{"Roller", "Vertical", "Pro", "Roller (Blackout)", "Venetian 25.5"};
        QTest::newRow("part of a word") << "ro" << QStringList{"Roller", "Pro", "Roller (Blackout)"};
        QTest::newRow("ignores case") << "VER" << QStringList{"Vertical"};
        QTest::newRow("empty shows all") << "" << all;
        // Typed text is taken literally, brackets and dots included.
        QTest::newRow("open bracket") << "(" << QStringList{"Roller (Blackout)"};
        QTest::newRow("bracketed word") << "(black" << QStringList{"Roller (Blackout)"};
        // "add..." would match as well if it were among the entry objects.
        QTest::newRow("dot") << "." << QStringList{"Venetian 25.5"};
        // Read as a regular expression this would match Vertical and Roller (Blackout).
        QTest::newRow("pattern characters") << "r.*t" << QStringList{};
        QTest::newRow("no match") << "xyz" << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);

        QObject owner;
        ComboBoxModel *model =
            newModel(&owner, {"", "Roller", "Vertical", "Pro", "Roller (Blackout)", "Venetian 25.5", comboAddEntry});
        // A later filter replaces the earlier one instead of narrowing it: "v" hides Roller, and
        // "ro" must bring it back.
        model->filter(QStringLiteral("v"));
        model->filter(text);
        QCOMPARE(shown(model), expected);
    }

    void filterString()
    {
        QObject owner;
        ComboBoxModel *model = newModel(&owner, {"Roller", "Vertical", "Pro"});
        // A row outside the shown list gives an empty string. Rows are counted after filtering:
        // with "ver" set, Vertical moves from row 1 to row 0 and row 1 no longer exists.
        QCOMPARE(model->filterString(-1), QString());
        QCOMPARE(model->filterString(0), QStringLiteral("Roller"));
        QCOMPARE(model->filterString(3), QString());
        model->filter(QStringLiteral("ver"));
        QCOMPARE(model->filterString(0), QStringLiteral("Vertical"));
        QCOMPARE(model->filterString(1), QString());
    }

    void setters()
    {
        QObject owner;
        ComboBoxModel *model = newModel(&owner, {"A", "B"});
        QSignalSpy current(model, &ComboBoxModel::currentIndexChanged);
        QSignalSpy name(model, &ComboBoxModel::nameChanged);

        // The setters answer true, and signal, when the value differs from the present one.
        QVERIFY(model->set_currentIndex(1));
        QVERIFY(!model->set_currentIndex(1));
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.at(0).at(0).toInt(), 1);
        // Writing through the property system, as QML does, must signal like the setter; 0 differs
        // from the current 1.
        QVERIFY(model->setProperty("currentIndex", 0));
        QCOMPARE(current.count(), 2);

        QVERIFY(model->set_name(QStringLiteral("product")));
        QVERIFY(!model->set_name(QStringLiteral("product")));
        QCOMPARE(name.count(), 1);
        QCOMPARE(name.at(0).at(0).toString(), QStringLiteral("product"));

        QCOMPARE(model->elementAt(1), QStringLiteral("B"));
        QCOMPARE(model->elementAt(2), QString());
        QCOMPARE(model->elementAt(-1), QString());
        // The lookup minds the case, in line with addElement taking "a" and "A" as two entries.
        QCOMPARE(model->index(QStringLiteral("b")), -1);
        // The value is null unless the property holds a pointer of this proxy type.
        QVERIFY(model->property("listProxyModel").value<OStringListSortFilterProxyModel *>());
    }
};

// The Q_OBJECT class is declared in a source file, so its moc output has to be included after it.
VELA_TEST_MAIN(TestComboBoxModel)
#include "tst_comboboxmodel.moc"
