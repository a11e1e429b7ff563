#include "testsupport.h"

#include <QtQuickTest>

// The main window's and the settings page's rules as tables, offscreen.
class ShellLogicSetup : public QObject
{
    Q_OBJECT
public:
    ShellLogicSetup() { TestSupport::isolateHome(); }
};

QUICK_TEST_MAIN_WITH_SETUP(qmlshelllogic, ShellLogicSetup)
#include "tst_qmlshelllogic.moc"
