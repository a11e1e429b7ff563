#pragma once

// What the main window's Qt Quick tests share: the window's objects built
// as start-up builds them and handed to AppWindow, a cloud job object that
// records the calls the window makes, a catcher for addresses given to the
// desktop's browser, and a few tools the QML side cannot do itself.

#include "appwindow.h"
#include "clock.h"
#include "cloudcomms.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class BtDevice;
class QQmlEngine;
class QMLUtils;
class SimulatedMeter;
class SavedOrders;
class VelaOrder;

// The cloud job object with the calls the window and the settings page
// make recorded as "name arguments" lines. What each recorded call answers
// is set by the test (answer(name, value)). With passThrough set, every
// call but the version check and the installer runs for real after being
// recorded, so a test against the loopback object store sees the real
// sign-in, data download, backup and restore.
class RecordingCloudComms : public CloudComms
{
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(bool passThrough MEMBER m_passThrough NOTIFY passThroughChanged)
public:
    RecordingCloudComms();

    QStringList calls() const { return m_calls; }

    Q_INVOKABLE void clearCalls();
    // The answer of a recorded call by its name; a list answers one value
    // per call, oldest first, the last one repeating.
    Q_INVOKABLE void answer(const QString &name, const QVariant &value);
    Q_INVOKABLE int count(const QString &name) const;

    // What the cloud object announces to the window.
    Q_INVOKABLE void announceNewData(int inStock) { emit newDataAvailable(inStock); }
    Q_INVOKABLE void announceVersion(const QVariantList &result);
    Q_INVOKABLE void announceResult(const QString &text) { emit asyncResult(text); }

    // The window's calls.
    Q_INVOKABLE QString backupOrders(bool fromTimer = false);
    Q_INVOKABLE QString restoreOrders(bool checkLastModified);
    Q_INVOKABLE int checkForDataUpdates();
    Q_INVOKABLE void asyncCheckForData();
    Q_INVOKABLE void asyncRegisterUser(bool newID);
    Q_INVOKABLE bool sendLogs(QString lognote);
    Q_INVOKABLE void versionCheck();
    Q_INVOKABLE void installLatestVersion();
    Q_INVOKABLE QString lastMessage() const;

signals:
    void callsChanged();
    void passThroughChanged();

protected:
    // The version check's worker thread is of no use to a screen test.
    bool runJob(int code) override;

private:
    void record(const QString &line);
    QVariant next(const QString &name, const QVariant &fallback);

    QStringList m_calls;
    QVariantMap m_answers;
    QMap<QString, int> m_used;
    bool m_passThrough = false;
};

// Catches what the window gives to the desktop's browser (http, https and
// file addresses), so nothing is opened for real.
class UrlRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ urls NOTIFY urlsChanged)
public:
    UrlRecorder();
    ~UrlRecorder() override;
    QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear();

public slots:
    void open(const QUrl &url);

signals:
    void urlsChanged();

private:
    QStringList m_urls;
};

// Tools for the QML side: the application's clock, object lookup through
// the whole object tree (pages, popups and loaders included), the controls
// left without a name and pictures of a window.
class TestTools : public QObject
{
    Q_OBJECT
public:
    explicit TestTools(QObject *parent = nullptr);
    ~TestTools() override;

    Q_INVOKABLE QObject *find(QObject *root, const QString &objectName) const;
    // The controls below root (an item, a popup or a window) that a person
    // or a test drives (items that take the focus, mouse areas for the left
    // button) and that are shown, lacking an objectName or, for focusable
    // ones, an accessible name; each as "<class> <objectName or text>".
    Q_INVOKABLE QStringList unnamedControls(QObject *root) const;
    // Fixes the application's clock at a time (the system clock until then).
    Q_INVOKABLE void setClock(const QString &isoTime);
    Q_INVOKABLE void advanceClock(int seconds);
    Q_INVOKABLE bool writeFile(const QString &path, const QString &text) const;
    Q_INVOKABLE bool exists(const QString &path) const;
    // A folder where a file belongs makes every write of that file fail,
    // also for root, whom file permissions do not stop.
    Q_INVOKABLE bool makeFolder(const QString &path) const;
    Q_INVOKABLE bool removePath(const QString &path) const;
    Q_INVOKABLE QString dataFolder() const;
    Q_INVOKABLE QString ordersFolder() const;
    // Saves a picture of the window into the folder of the test's
    // pictures; returns its path, empty on failure.
    Q_INVOKABLE QString grab(QObject *window, const QString &name) const;
    // Moves the real pointer to a corner of the screen off the window, so
    // that lists and menus opening by keys do not open under it.
    Q_INVOKABLE void parkPointer(QObject *window) const;
    Q_INVOKABLE QString screenshotFolder() const;

private:
    std::unique_ptr<FixedClock> m_clock;
};

// The objects of one window, made afresh for every engine (one per QML test
// file), as start-up makes them.
class WindowObjects : public QObject
{
    Q_OBJECT
public:
    explicit WindowObjects(QObject *parent = nullptr);
    ~WindowObjects() override;

    // Publishes everything through AppWindow::prepareEngine, puts the
    // offscreen WebView stub first (unless realWebView) and adds the test
    // tools (cloudRecorder, urlRecorder, testTools).
    void prepare(QQmlEngine *engine, bool realWebView);

    VelaOrder *order = nullptr;
    SavedOrders *savedOrders = nullptr;
    RecordingCloudComms *cloud = nullptr;
    QMLUtils *qmlUtils = nullptr;
    // The laser link on a simulated meter: no radio is touched.
    std::unique_ptr<SimulatedMeter> meter;
    BtDevice *btdevice = nullptr;
};

// The setup object of a window test: isolated home, the application's
// names and data folders, fresh window objects for each engine.
class WindowTestSetup : public QObject
{
    Q_OBJECT
public:
    explicit WindowTestSetup(bool realWebView = false);

public slots:
    virtual void applicationAvailable();
    virtual void qmlEngineAvailable(QQmlEngine *engine);
    virtual void cleanupTestCase();

protected:
    bool m_realWebView;
    QPointer<WindowObjects> m_objects;
    UrlRecorder *m_urls = nullptr;
    TestTools *m_tools = nullptr;
};

// main() of a window test: a widgets application as the user's, then the
// Qt Quick test run of the QML files in sourceDir. The setup defaults to a
// WindowTestSetup; a test that needs more (a loopback peer) passes its own.
int runWindowTests(int argc, char **argv, const char *name, const char *sourceDir, bool realWebView,
                   WindowTestSetup *setup = nullptr);
