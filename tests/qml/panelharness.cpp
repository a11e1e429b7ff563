/*
 * Lets the panel tests act on things outside QML: the simulated meter, the product database, the
 * advertisement folder and the random source. A single PanelTools lives for the whole run, and
 * each new engine hands it that engine's window objects. Without those objects the meter calls do
 * nothing or return an empty list, while the database and advertisement helpers work on files and
 * need no window. The random source is installed globally, so it stays in force across engines
 * until PanelTools is destroyed.
 */
#include "panelharness.h"

#include "meterdevice.h"
#include "productdb.h"
#include "randomsource.h"
#include "simulatedmeter.h"
#include "sqlitecli.h"
#include "testsupport.h"
#include "velaadvertisement.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>

// ---- PanelTools ------------------------------------------------------------

PanelTools::PanelTools(QObject *parent) : QObject(parent) {}

// RandomSource was given a plain pointer into m_random, so it is taken out here, before the member
// frees the object.
PanelTools::~PanelTools()
{
    if (m_random)
        RandomSource::install(nullptr);
}

void PanelTools::addMeter(const QString &name, const QString &address)
{
    if (!m_objects)
        return;
    m_objects->meter->addDevice(MeterDevice::meter(name, address));
}

void PanelTools::reading(double metres)
{
    // The value is narrowed to a 32-bit float before it is sent, so 1.1 arrives as the nearest
    // float and not as the exact double.
    if (m_objects)
        m_objects->meter->notify(MeterDevice::distanceCharacteristic, MeterDevice::floatBytes(float(metres)));
}

void PanelTools::dropLink()
{
    if (m_objects)
        m_objects->meter->dropLink();
}

QStringList PanelTools::linkAddresses() const
{
    return m_objects ? m_objects->meter->linkAddresses() : QStringList();
}

QStringList PanelTools::productRows() const
{
    QStringList lines;
    // A missing database gives an empty list without running the tool, the same result as an empty
    // table.
    if (!QFile::exists(ProductDb::filePath()))
        return lines;
    const QList<QStringList> rows = SqliteCli::rows(
        ProductDb::filePath(),
        QStringLiteral("SELECT product, supplier, range, colour FROM Products ORDER BY product, supplier, range, colour"));
    for (const QStringList &row : rows)
        lines << row.join(QLatin1Char('|'));
    return lines;
}

bool PanelTools::runProductSql(const QString &sql) const
{
    return SqliteCli::run(ProductDb::filePath(), sql.toUtf8() + "\n") == 0;
}

void PanelTools::removeProductDb() const
{
    // The connection is closed first: an open one could keep the file from being removed, or go on
    // using the removed file.
    ProductDb::close();
    QFile::remove(ProductDb::filePath());
}

QString PanelTools::productDbPath() const
{
    return ProductDb::filePath();
}

bool PanelTools::installAds(const QVariantList &ads) const
{
    const QString folder = VelaAdvertisement::adFolder();
    QDir(folder).removeRecursively();
    if (!TestSupport::copyTree(TestSupport::dataPath(QStringLiteral("ads")), folder))
        return false;
    // An empty list leaves the ad_data.ini copied from the fixture as it is.
    if (!ads.isEmpty()) {
        QStringList entries;
        for (const QVariant &v : ads)
            entries << v.toString();
        QSettings ini(folder + QStringLiteral("/ad_data.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ads"), entries);
        // QSettings writes lazily, so sync() forces the write and lets status() show a failure.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    QSettings weights(folder + QStringLiteral("/ad_weights.ini"), QSettings::IniFormat);
    weights.setValue(QStringLiteral("weights"), 0);
    weights.sync();
    return weights.status() == QSettings::NoError;
}

void PanelTools::removeAds() const
{
    QDir(VelaAdvertisement::adFolder()).removeRecursively();
}

QStringList PanelTools::adWeights() const
{
    const QSettings weights(VelaAdvertisement::adFolder() + QStringLiteral("/ad_weights.ini"), QSettings::IniFormat);
    return weights.value(QStringLiteral("weights")).toStringList();
}

void PanelTools::setRandom(const QVariantList &values)
{
    // Going through a 64-bit integer keeps the upper half of the range, such as 4294967295, which
    // would not fit an int.
    QList<quint32> list;
    for (const QVariant &v : values)
        list << quint32(v.toLongLong());
    // The source is created and installed once; later calls only change its values, so the
    // installed pointer stays valid.
    if (!m_random) {
        m_random.reset(new FixedRandomSource(list));
        RandomSource::install(m_random.get());
    } else {
        m_random->setValues(list);
    }
}

// ---- PanelTestSetup --------------------------------------------------------

PanelTestSetup::PanelTestSetup(bool realWebView) : WindowTestSetup(realWebView) {}

void PanelTestSetup::applicationAvailable()
{
    WindowTestSetup::applicationAvailable();
    m_panelTools = new PanelTools(this);
}

void PanelTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    WindowTestSetup::qmlEngineAvailable(engine);
    // Has to follow the base call and be repeated for each engine, or the tools would go on using
    // the previous window's meter.
    m_panelTools->setObjects(m_objects);
    engine->rootContext()->setContextProperty(QStringLiteral("panelTools"), m_panelTools);
}

void PanelTestSetup::cleanupTestCase()
{
    // The tools let go of the window objects before the base cleanup, so a late meter call finds
    // none and returns.
    m_panelTools->setObjects(nullptr);
    WindowTestSetup::cleanupTestCase();
}
