/*
 * Isolates the home on construction, then prepares every engine handed to it and exposes one
 * shared order there.
 */
#include "orderqmlsetup.h"

#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QQmlContext>
#include <QQmlEngine>

OrderQmlSetup::OrderQmlSetup()
{
    TestSupport::isolateHome();
}

void OrderQmlSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    TestSupport::prepareOffscreenQmlEngine(engine);
    Utils::init();
    // Later engines reuse the order whose models were created with the first.
    if (!m_order) {
        m_order = new VelaOrder(this);
        m_order->createModels(engine, this);
    }
    engine->rootContext()->setContextProperty(QStringLiteral("_myOrder"), m_order);
}
