#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// The capture page's and the price calculator's rules as tables, offscreen.
// The order object is there for the inch conversions the size rules use.
class CaptureLogicSetup : public QObject
{
    Q_OBJECT
public:
    CaptureLogicSetup() { TestSupport::isolateHome(); }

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

QUICK_TEST_MAIN_WITH_SETUP(qmlcapturelogic, CaptureLogicSetup)
#include "tst_qmlcapturelogic.moc"
