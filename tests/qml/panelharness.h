#pragma once

// What the tests of the window's panels share (the editor of manually added
// products, the laser-measure popup, the release notes and the
// advertisement panel): the window as AppWindow builds it, whose laser link
// (btdevice) runs on a simulated meter, and `panelTools` for what the QML
// side cannot do itself: the meter's devices and readings, the product
// database read back by the sqlite3 tool, the advertisement fixture and
// the random source of the draw.

#include "windowharness.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <memory>

class FixedRandomSource;

class PanelTools : public QObject
{
    Q_OBJECT
public:
    explicit PanelTools(QObject *parent = nullptr);
    ~PanelTools() override;

    // The window objects of the engine now running, whose meter this drives.
    void setObjects(WindowObjects *objects) { m_objects = objects; }

    // A meter that every scan finds from now on, with the measuring service.
    Q_INVOKABLE void addMeter(const QString &name, const QString &address);
    // A distance reading of the meter on the current link, in metres.
    Q_INVOKABLE void reading(double metres);
    Q_INVOKABLE void dropLink();
    Q_INVOKABLE QStringList linkAddresses() const;

    // The rows of products.db3 as the sqlite3 tool reads them, each
    // "product|supplier|range|colour", in name order.
    Q_INVOKABLE QStringList productRows() const;
    // Runs SQL on products.db3 with the sqlite3 tool; true on success.
    Q_INVOKABLE bool runProductSql(const QString &sql) const;
    // Closes the shared connection and removes the file.
    Q_INVOKABLE void removeProductDb() const;
    Q_INVOKABLE QString productDbPath() const;

    // Puts the advertisement fixture (tests/data/ads) into the data folder,
    // replacing what a previous test left; `ads` (five entries each), when
    // given, replaces the fixture's list in ad_data.ini. A new cycle starts.
    Q_INVOKABLE bool installAds(const QVariantList &ads = QVariantList()) const;
    Q_INVOKABLE void removeAds() const;
    // The running sums of showings left, as ad_weights.ini holds them.
    Q_INVOKABLE QStringList adWeights() const;
    // The values the draw's random source gives, in turn (32-bit).
    Q_INVOKABLE void setRandom(const QVariantList &values);

private:
    QPointer<WindowObjects> m_objects;
    std::unique_ptr<FixedRandomSource> m_random;
};

class PanelTestSetup : public WindowTestSetup
{
    Q_OBJECT
public:
    explicit PanelTestSetup(bool realWebView = false);

public slots:
    void applicationAvailable() override;
    void qmlEngineAvailable(QQmlEngine *engine) override;
    void cleanupTestCase() override;

private:
    PanelTools *m_panelTools = nullptr;
};
