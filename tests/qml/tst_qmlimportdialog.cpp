#include "testsupport.h"
#include "windowharness.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Qt Quick test of the dialog that asks what to do with an imported order
// whose ID is already saved, offscreen.
class ImportDialogSetup : public QObject
{
    Q_OBJECT
public:
    ImportDialogSetup() { TestSupport::isolateHome(); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("testTools"), &m_tools);
    }

private:
    TestTools m_tools;
};

QUICK_TEST_MAIN_WITH_SETUP(qmlimportdialog, ImportDialogSetup)
#include "tst_qmlimportdialog.moc"
