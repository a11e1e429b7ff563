#include "windowharness.h"

#include "../src/tst_accountsync_support.h"

#include <QQmlContext>
#include <QQmlEngine>

// The settings page's sign-in and first data download, and the product
// database upload of the Home page, against the S3-compatible store on
// loopback (tests/peers/s3peer.js) with an account of two users. The
// version check and the installer are recorded instead of run.

using namespace AccountPeer;

namespace {

// The store as the account setup tool sees it, for the QML side.
class StoreProbe : public QObject
{
    Q_OBJECT
public:
    StoreProbe(Store *store, LoopbackPeer *peer) : m_store(store), m_peer(peer) {}

    Q_INVOKABLE QString object(const QString &key) const
    {
        int code = 0;
        const QByteArray body = m_store->get(accountBucket, key, &code);
        return code == 0 ? QString::fromUtf8(body) : QString();
    }
    Q_INVOKABLE bool remove(const QString &key) const { return m_store->remove(accountBucket, key); }
    Q_INVOKABLE int requests(const QString &method, const QString &pathPart) const
    {
        return countRequests(m_peer->requests(), method, pathPart);
    }
    Q_INVOKABLE void clearRequests() const { m_peer->clearRequests(); }
    // The cloud settings of the loopback store, with the account signed out.
    Q_INVOKABLE void configure() const
    {
        AccountPeer::configure();
        m_peer->useAsProxy();
    }

private:
    Store *m_store;
    LoopbackPeer *m_peer;
};

class SignInSetup : public WindowTestSetup
{
    Q_OBJECT
public slots:
    void applicationAvailable() override
    {
        WindowTestSetup::applicationAvailable();
        if (!m_dir.isValid() || !startStore(m_peer, m_dir.path()))
            qFatal("the loopback object store did not start");
        AccountPeer::configure();
        m_peer.useAsProxy();
        m_store.reset(new Store);
        const bool ok = m_store->put(accountBucket, account + QStringLiteral("/uids/anna"), userRecord("7:Anna Smith"))
                        && m_store->put(accountBucket, account + QStringLiteral("/uids/bob"), userRecord("8:Bob Jones"))
                        && m_store->put(accountBucket, account + QStringLiteral("/V3VelaData.zip"),
                                        archive({{QStringLiteral("Roller/prod.ini"), "[prod]\nname=Roller\n"}}))
                        && m_store->put(accountBucket, account + QStringLiteral("/VelaCfg.zip"),
                                        archive({{QStringLiteral("values.cfg"), "busem_s=orders@example.com\n"}}));
        if (!ok)
            qFatal("the account could not be put into the store");
        m_probe.reset(new StoreProbe(m_store.data(), &m_peer));
    }

    void qmlEngineAvailable(QQmlEngine *engine) override
    {
        WindowTestSetup::qmlEngineAvailable(engine);
        m_objects->cloud->setProperty("passThrough", true);
        engine->rootContext()->setContextProperty(QStringLiteral("store"), m_probe.data());
    }

    void cleanupTestCase() override
    {
        WindowTestSetup::cleanupTestCase();
        m_probe.reset();
        m_store.reset();
        m_peer.stop();
        LoopbackPeer::clearProxy();
    }

private:
    QTemporaryDir m_dir;
    LoopbackPeer m_peer;
    QScopedPointer<Store> m_store;
    QScopedPointer<StoreProbe> m_probe;
};

} // namespace

int main(int argc, char **argv)
{
    SignInSetup setup;
    return runWindowTests(argc, argv, "qmlsettingssignin", QUICK_TEST_SOURCE_DIR, false, &setup);
}

#include "tst_qmlsettingssignin.moc"
