#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Qt Quick tests of the payments screen's logic, offscreen.
class PaymentsSetup : public QObject
{
    Q_OBJECT
public:
    PaymentsSetup() { TestSupport::isolateHome(); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        TestSupport::prepareOffscreenQmlEngine(engine);
        Utils::init();
        if (!m_order) {
            m_order = new VelaOrder(this);
            m_order->createModels(engine, this);
        }
        engine->rootContext()->setContextProperty(QStringLiteral("_myOrder"), m_order);
    }

private:
    VelaOrder *m_order = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(qmlpayments, PaymentsSetup)
#include "tst_qmlpayments.moc"
