/*
 * Prepares one process for Qt Quick tests of the controls. The home folder is isolated when the
 * setup object is constructed, the settings and URL handlers follow once the application exists,
 * and each engine then gets the order, the settings and the URL recorder as context properties.
 * The order and its models are made with the first engine and kept for later ones. Addresses
 * opened through QDesktopServices end up in a string list that QML can read and clear.
 */
#include "testsupport.h"
#include "appsettings.h"
#include "comboboxmodel.h"
#include "utils.h"
#include "velaorder.h"

#include <QDesktopServices>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Stands in for the system's browser: records every address the controls
// hand to it instead of starting anything.
class UrlRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ urls NOTIFY urlsChanged)
public:
    QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear()
    {
        m_urls.clear();
        emit urlsChanged();
    }

public slots:
    void handle(const QUrl &url)
    {
        m_urls.append(url.toString());
        emit urlsChanged();
    }

signals:
    void urlsChanged();

private:
    QStringList m_urls;
};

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
        // QDesktopServices finds the receiver by name at run time, so handle must stay a slot that
        // takes one QUrl. A scheme left out here would go to the desktop's own handler.
        for (const char *scheme : {"http", "https", "file", "mailto", "ftp", "javascript", "data"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "handle");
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
        ctx->setContextProperty(QStringLiteral("urlRecorder"), &m_urls);
    }

private:
    VelaOrder *m_order = nullptr;
    UrlRecorder m_urls;
};

QUICK_TEST_MAIN_WITH_SETUP(qmlkit, KitSetup)
#include "tst_qmlkit.moc"
