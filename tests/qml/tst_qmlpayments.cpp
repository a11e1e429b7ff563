#include "testsupport.h"

#include <QtQuickTest>

// Qt Quick tests of the payments screen's logic, offscreen.
class PaymentsSetup : public QObject
{
    Q_OBJECT
public:
    PaymentsSetup() { TestSupport::isolateHome(); }
};

QUICK_TEST_MAIN_WITH_SETUP(qmlpayments, PaymentsSetup)
#include "tst_qmlpayments.moc"
