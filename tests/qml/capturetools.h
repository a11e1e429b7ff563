#pragma once

// What the capture page's window tests add to the window harness: the
// fixture catalogue in the data folder (with the supplier catalogue's rule
// file built from its SQL text), readings of the window's laser link, and
// the order files to read back and to make unwritable.

#include "windowharness.h"

#include "btdevice.h"
#include "sqlitecli.h"
#include "testsupport.h"
#include "utils.h"
#include "velaadvertisement.h"
#include "appglobals.h"
#include "velaorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QPointer>


class CaptureTools : public QObject
{
    Q_OBJECT
public:
    explicit CaptureTools(QObject *parent = nullptr) : QObject(parent) {}

    QPointer<BtDevice> laser;

    // The fixture catalogues, fresh, with the local catalogue current.
    Q_INVOKABLE bool installCatalogue() const
    {
        if (!TestSupport::freshCatalogue())
            return false;
        const QString acme = Utils::dataFolder + QStringLiteral("/Acme EDI");
        return SqliteCli::build(acme + QStringLiteral("/LinkOptions.db3"),
                                TestSupport::readFile(acme + QStringLiteral("/LinkOptions.sql")));
    }

    // A fixture folder of tests/data copied over the data folder.
    Q_INVOKABLE bool installFixture(const QString &name) const
    {
        return TestSupport::copyTree(TestSupport::dataPath(name), Utils::dataFolder);
    }

    Q_INVOKABLE bool writeDataFile(const QString &relative, const QString &text) const
    {
        return TestSupport::writeFile(Utils::dataFolder + QLatin1Char('/') + relative, text.toUtf8());
    }

    // The file of an order in progress.
    Q_INVOKABLE QString orderFile(const QString &orderID) const
    {
        return Utils::orderFilePath(VelaOrder::InProgress, orderID);
    }

    Q_INVOKABLE QString readFile(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A folder in place of the file: no save can replace it.
    Q_INVOKABLE bool blockFile(const QString &path) const
    {
        QFile::remove(path);
        return QDir().mkpath(path);
    }

    Q_INVOKABLE bool unblockFile(const QString &path) const
    {
        return QDir(path).removeRecursively();
    }

    // The advertisement fixture, or none.
    Q_INVOKABLE bool installAds() const
    {
        const QString folder = VelaAdvertisement::adFolder();
        QDir(folder).removeRecursively();
        return TestSupport::copyTree(TestSupport::dataPath(QStringLiteral("ads")), folder);
    }

    Q_INVOKABLE void removeAds() const { QDir(VelaAdvertisement::adFolder()).removeRecursively(); }

    Q_INVOKABLE void setReadings(const QStringList &readings) const
    {
        if (laser)
            laser->update_measures(readings);
    }
};

// The window harness's setup with the capture tools, which set the
// readings of the window's own laser link.
class CaptureSetup : public WindowTestSetup
{
    Q_OBJECT
public:
    using WindowTestSetup::WindowTestSetup;

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) override
    {
        WindowTestSetup::qmlEngineAvailable(engine);
        m_tools.laser = m_objects ? m_objects->btdevice : nullptr;
        engine->rootContext()->setContextProperty(QStringLiteral("captureTools"), &m_tools);
    }

    void cleanupTestCase() override
    {
        m_tools.laser = nullptr;
        WindowTestSetup::cleanupTestCase();
    }

private:
    CaptureTools m_tools;
};
