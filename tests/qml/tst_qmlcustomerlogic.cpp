#include "testsupport.h"

#include <QQmlEngine>
#include <QtQuickTest>

// The rules of the customer and complete pages as tables: the appointment
// dialog's times, durations and past check, and the pages' choices.
class CustomerLogicSetup : public QObject
{
    Q_OBJECT
public:
    CustomerLogicSetup() { TestSupport::isolateHome(); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { TestSupport::prepareOffscreenQmlEngine(engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(qmlcustomerlogic, CustomerLogicSetup)
#include "tst_qmlcustomerlogic.moc"
