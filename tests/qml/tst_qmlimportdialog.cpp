#include "testsupport.h"

#include <QtQuickTest>

// Qt Quick test of the dialog that asks what to do with an imported order
// whose ID is already saved, offscreen.
class ImportDialogSetup : public QObject
{
    Q_OBJECT
public:
    ImportDialogSetup() { TestSupport::isolateHome(); }
};

QUICK_TEST_MAIN_WITH_SETUP(qmlimportdialog, ImportDialogSetup)
#include "tst_qmlimportdialog.moc"
