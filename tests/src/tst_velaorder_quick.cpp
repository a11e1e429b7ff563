// Qt Quick tests of the order's models and room dialogs as the screens see
// them: the order and its models published as context properties.

#include "appsettings.h"
#include "comboboxmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup() { TestSupport::isolateHome(); }

public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vela"));
        QCoreApplication::setApplicationName(QStringLiteral("Vela Mobile"));
        Utils::init();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qmlRegisterUncreatableType<VelaOrder>("VelaOrder", 1, 0, "VelaOrder", QStringLiteral("!!"));
        qmlRegisterUncreatableType<VelaOrderItem>("VelaOrder", 1, 0, "VelaOrderItem", QStringLiteral("!!"));
        m_order = new VelaOrder(engine);
        m_order->createModels(engine, engine);
        // The account's room list, as the selection chain refills it.
        Utils::settings->setValue(QStringLiteral("rms_sl"), QStringLiteral(",Kitchen,Hall"));
        m_order->roomNamesCBModel()->set_comboList(
            {QString(), QStringLiteral("Kitchen"), QStringLiteral("Hall"), QStringLiteral("add...")});
        engine->rootContext()->setContextProperty(QStringLiteral("_myOrder"), m_order);
    }

private:
    VelaOrder *m_order = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_velaorder_quick, Setup)

#include "tst_velaorder_quick.moc"
