#include "orderqmlsetup.h"
#include "windowharness.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Qt Quick tests of the payments screen's logic, offscreen, with the test
// tools that find controls left without a name.
class PaymentsSetup : public OrderQmlSetup
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        OrderQmlSetup::qmlEngineAvailable(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testTools"), &m_tools);
    }

private:
    TestTools m_tools;
};

QUICK_TEST_MAIN_WITH_SETUP(qmlpayments, PaymentsSetup)
#include "tst_qmlpayments.moc"
