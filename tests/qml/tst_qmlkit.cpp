#include "testsupport.h"
#include "appsettings.h"
#include "comboboxmodel.h"
#include "utils.h"
#include "velaorder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Qt Quick tests of the shell components and the control kit, offscreen,
// on an engine prepared as the application's own.
class KitSetup : public QObject
{
    Q_OBJECT
public:
    KitSetup() { TestSupport::isolateHome(); }

public slots:
    void applicationAvailable()
    {
        Utils::init();
        qmlRegisterType<ComboBoxModel>("ComboBoxModel", 1, 0, "ComboBoxModel");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        TestSupport::prepareOffscreenQmlEngine(engine);
        if (!m_order) {
            m_order = new VelaOrder(this);
            m_order->createModels(engine, this);
        }
        QQmlContext *ctx = engine->rootContext();
        ctx->setContextProperty(QStringLiteral("_myOrder"), m_order);
        ctx->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
        ctx->setContextProperty(QStringLiteral("emailRegex"), Utils::emailRegex);
        ctx->setContextProperty(QStringLiteral("dEBUGGING"), false);
    }

private:
    VelaOrder *m_order = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(qmlkit, KitSetup)
#include "tst_qmlkit.moc"
