/*
 * Runs the Qt Quick tests of three list models on data made in C++. For each engine the setup
 * fills new models, makes them children of the engine and publishes them as context properties,
 * together with a helper that lets QML create and delete items. A test file can therefore change
 * its models without touching those of another engine.
 */
#include "testsupport.h"

#include "comboboxmodel.h"
#include "qqmlobjectlistmodel.h"
#include "qqmlvariantlistmodel.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// A listed item as QML delegates see it through the object list model.
class QuickBlind : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(int bl_width READ width CONSTANT)

public:
    QuickBlind(const QString &room, int width)
        : m_room(room)
        , m_width(width)
    {
    }

    QString room() const { return m_room; }
    void setRoom(const QString &v)
    {
        if (v != m_room) {
            m_room = v;
            emit roomChanged();
        }
    }
    int width() const { return m_width; }

signals:
    void roomChanged();

private:
    QString m_room;
    int m_width;
};

// Lets a test free a listed item the way other code would, behind the
// model's back.
class ItemKiller : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject *makeBlind(const QString &room)
    {
        auto *blind = new QuickBlind(room, 500);
        // A parentless object returned by an invokable method would otherwise belong to the
        // JavaScript engine, which could collect it while a model still lists it.
        QQmlEngine::setObjectOwnership(blind, QQmlEngine::CppOwnership);
        return blind;
    }
    // Deletes at once and not through deleteLater, so a model listing the item has to react before
    // this call returns.
    Q_INVOKABLE void freeItem(QObject *item) { delete item; }
};

// Publishes one model of each kind to every test file's engine.
class ListModelsSetup : public QObject
{
    Q_OBJECT
public:
    ListModelsSetup() { TestSupport::isolateHome(); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *blinds = new QQmlObjectListModel<QuickBlind>(engine, "room");
        blinds->append(new QuickBlind(QStringLiteral("Kitchen"), 900));
        blinds->append(new QuickBlind(QStringLiteral("Hall"), 1200));
        auto *rooms = new QQmlVariantListModel(engine);
        rooms->appendList({QStringLiteral("Kitchen"), QStringLiteral("Hall")});
        auto *combo = new ComboBoxModel(engine);
        combo->set_comboList({QString(), QStringLiteral("Roller"), QStringLiteral("Roller (Blackout)"), comboAddEntry});

        // The engine has not loaded the test file yet, so the names exist when its bindings are
        // first evaluated.
        engine->rootContext()->setContextProperty(QStringLiteral("blindsModel"), blinds);
        engine->rootContext()->setContextProperty(QStringLiteral("roomsModel"), rooms);
        engine->rootContext()->setContextProperty(QStringLiteral("productModel"), combo);
        engine->rootContext()->setContextProperty(QStringLiteral("itemKiller"), new ItemKiller(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qmllistmodels, ListModelsSetup)
#include "tst_qmllistmodels.moc"
