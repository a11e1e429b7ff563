/*
 * Runs Qt Quick tests against the application's window with its cloud calls, URL opening, clock
 * and meter under the test's control. runWindowTests isolates the home folder, creates the
 * application and passes a setup object to Qt Quick Test, which calls applicationAvailable once
 * and qmlEngineAvailable for each test file's engine. Each engine gets a fresh WindowObjects,
 * which fills the AppGlobals pointers and is published to QML. The cloud recorder logs calls as
 * lines of text and returns scripted answers, or hands the order, data, sign-in and log calls to
 * the real class when pass-through is on.
 */
#include "windowharness.h"

#include <QCursor>
#include <QScreen>
#include <QWindow>

#include "appglobals.h"
#include "appsettings.h"
#include "btdevice.h"
#include "qmlutils.h"
#include "savedorders.h"
#include "simulatedmeter.h"
#include "startup.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QProcess>
#include <QQmlContext>
#include <QSet>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>
#include <QtWebView>

#include <cstdio>

// ---- RecordingCloudComms -------------------------------------------------

RecordingCloudComms::RecordingCloudComms() : CloudComms(nullptr) {}

// The scripted answers stay, but their use counts go with the log, so a list of answers starts
// again from its first element.
void RecordingCloudComms::clearCalls()
{
    m_calls.clear();
    m_used.clear();
    emit callsChanged();
}

void RecordingCloudComms::answer(const QString &name, const QVariant &value)
{
    // An array written in QML arrives as a script value. It is unwrapped here so that next() can
    // recognise it as a list.
    m_answers.insert(name, value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value);
    // A replaced answer begins at its first element, however many of the earlier one were used.
    m_used.remove(name);
}

// A logged line is a name, or a name, a space and its argument. Matching on the name plus a space
// keeps "versionCheck" from counting "versionCheckJob", while "backupOrders" counts both
// "backupOrders true" and "backupOrders false", and "backupOrders true" only the first.
int RecordingCloudComms::count(const QString &name) const
{
    int n = 0;
    for (const QString &c : m_calls) {
        if (c == name || c.startsWith(name + QLatin1Char(' ')))
            ++n;
    }
    return n;
}

// versionCheck() only logs, so a test delivers the outcome through here. The result is stored
// before the signal, so a handler that reads it back finds the new one.
void RecordingCloudComms::announceVersion(const QVariantList &result)
{
    m_versionCheckResult = result;
    emit versionCheckResultReady();
}

void RecordingCloudComms::record(const QString &line)
{
    m_calls.append(line);
    emit callsChanged();
}

// Picks the scripted answer for one call. No entry or an empty list gives the fallback, and a
// single value is given each time. A list is used up one element per call and then repeats its
// last: with [1, 0] the first call gets 1, the second 0 and the third 0 again.
QVariant RecordingCloudComms::next(const QString &name, const QVariant &fallback)
{
    if (!m_answers.contains(name))
        return fallback;
    QVariant a = m_answers.value(name);
    // A list from QML arrives as a script value.
    if (a.userType() == qMetaTypeId<QJSValue>())
        a = a.value<QJSValue>().toVariant();
    if (a.type() != QVariant::List)
        return a;
    const QVariantList list = a.toList();
    if (list.isEmpty())
        return fallback;
    const int i = m_used.value(name, 0);
    m_used[name] = i + 1;
    return list.value(qMin(i, list.size() - 1));
}

QString RecordingCloudComms::backupOrders(bool fromTimer)
{
    // Logged before the pass-through check, so count() works the same whether or not the real
    // class does the work.
    record(QStringLiteral("backupOrders %1").arg(fromTimer ? "true" : "false"));
    if (m_passThrough)
        return CloudComms::backupOrders(fromTimer);
    return next(QStringLiteral("backupOrders"), QString()).toString();
}

QString RecordingCloudComms::restoreOrders(bool checkLastModified)
{
    record(QStringLiteral("restoreOrders %1").arg(checkLastModified ? "true" : "false"));
    if (m_passThrough)
        return CloudComms::restoreOrders(checkLastModified);
    // The two kinds of restore are scripted apart: a call with true takes its answer from
    // "restoreOrdersCheck", one with false from "restoreOrders". In the log both begin with
    // "restoreOrders".
    return next(QStringLiteral("restoreOrders") + (checkLastModified ? "Check" : ""), QString()).toString();
}

int RecordingCloudComms::checkForDataUpdates()
{
    record(QStringLiteral("checkForDataUpdates"));
    if (m_passThrough)
        return CloudComms::checkForDataUpdates();
    const int result = next(QStringLiteral("checkForDataUpdates"), 0).toInt();
    // A scripted -1 is returned without a signal, while 0, which is also the fallback, is
    // announced like a positive result.
    if (result >= 0)
        emit newDataAvailable(result);
    return result;
}

void RecordingCloudComms::asyncCheckForData()
{
    record(QStringLiteral("asyncCheckForData"));
    if (m_passThrough) {
        CloudComms::asyncCheckForData();
        return;
    }
    // The message is stored first and the signal goes out before this call returns, so a directly
    // connected handler sees the same text in its argument and in lastMessage().
    m_lastMessage = next(QStringLiteral("asyncCheckForData"), QStringLiteral("No new data available.")).toString();
    emit asyncResult(m_lastMessage);
}

void RecordingCloudComms::asyncRegisterUser(bool newID)
{
    record(QStringLiteral("asyncRegisterUser %1").arg(newID ? "true" : "false"));
    if (m_passThrough) {
        CloudComms::asyncRegisterUser(newID);
        return;
    }
    m_lastMessage = next(QStringLiteral("asyncRegisterUser"), QStringLiteral("Successfully signed in")).toString();
    emit asyncResult(m_lastMessage);
}

bool RecordingCloudComms::sendLogs(QString lognote)
{
    record(QStringLiteral("sendLogs ") + lognote);
    if (m_passThrough)
        return CloudComms::sendLogs(lognote);
    const QVariant a = next(QStringLiteral("sendLogs"), true);
    // A scripted string means failure with that text as the message. Other values are returned as
    // a boolean and leave the last message as it was.
    if (a.type() == QVariant::String) {
        m_lastMessage = a.toString();
        return false;
    }
    return a.toBool();
}

// Never run for real: a version check needs the content bucket and its
// own thread, and the installer ends the process.
void RecordingCloudComms::versionCheck()
{
    record(QStringLiteral("versionCheck"));
}

void RecordingCloudComms::installLatestVersion()
{
    record(QStringLiteral("installLatestVersion"));
}

QString RecordingCloudComms::lastMessage() const
{
    return m_lastMessage;
}

// Only the version check job is held back, logged and reported as done. Other codes go to the base
// class even when pass-through is off.
bool RecordingCloudComms::runJob(int code)
{
    if (code == VersionCheckJob) {
        record(QStringLiteral("versionCheckJob"));
        return true;
    }
    return CloudComms::runJob(code);
}

// ---- UrlRecorder -----------------------------------------------------------

UrlRecorder::UrlRecorder()
{
    // URL handlers are registered for the whole process, so the destructor has to take back the
    // same schemes. Keep the two lists equal.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlRecorder::clear()
{
    m_urls.clear();
    emit urlsChanged();
}

void UrlRecorder::open(const QUrl &url)
{
    m_urls.append(url.toString());
    emit urlsChanged();
}

// ---- TestTools -------------------------------------------------------------

TestTools::TestTools(QObject *parent) : QObject(parent) {}

TestTools::~TestTools()
{
    // m_clock owns the installed clock, so it is uninstalled before the member is destroyed. If no
    // test fixed the time, the global clock is left alone.
    if (m_clock)
        Clock::install(nullptr);
}

// Through QObject children and visual children alike: items made by a
// Repeater or put into a popup's overlay are only the latter.
static QObject *findIn(QObject *root, const QString &objectName, QSet<QObject *> &seen)
{
    // The object tree and the visual tree overlap, so the same item can be reached by both ways.
    // The set keeps it from being searched twice and ends any loop between them. The search goes
    // depth first, and the first match wins when a name occurs more than once.
    if (!root || seen.contains(root))
        return nullptr;
    seen.insert(root);
    if (root->objectName() == objectName)
        return root;
    for (QObject *child : root->children()) {
        if (QObject *o = findIn(child, objectName, seen))
            return o;
    }
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *o = findIn(child, objectName, seen))
                return o;
        }
    }
    if (auto *w = qobject_cast<QQuickWindow *>(root))
        return findIn(w->contentItem(), objectName, seen);
    return nullptr;
}

QObject *TestTools::find(QObject *root, const QString &objectName) const
{
    QSet<QObject *> seen;
    return findIn(root, objectName, seen);
}

static QString accessibleNameOf(const QObject *item)
{
    // Accessible.name lives on the item's attached object, a child of it.
    for (const QObject *child : item->children()) {
        // The attached type is private to Qt, so it is recognised by its class name. An item
        // without such a child gives an empty name, just like one whose name was left unset.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("name").toString();
    }
    return QString();
}

static void collectUnnamed(QQuickItem *item, QStringList &out)
{
    // Ends the walk for the whole subtree, so nothing inside a hidden, disabled or fully
    // transparent item is reported.
    if (!item->isVisible() || !item->isEnabled() || item->opacity() == 0)
        return;
    const QMetaObject *meta = item->metaObject();
    bool mouseArea = false;
    // The superclasses are walked because a MouseArea extended in QML has a generated class name
    // of its own.
    for (const QMetaObject *m = meta; m && !mouseArea; m = m->superClass())
        mouseArea = qstrcmp(m->className(), "QQuickMouseArea") == 0;
    // An area for the right button only opens the context menu of the
    // control it lies on, which is the one named.
    if (mouseArea && !(item->property("acceptedButtons").toInt() & Qt::LeftButton))
        mouseArea = false;
    const QVariant policy = item->property("focusPolicy");
    // Plain items have no focusPolicy property and count only through activeFocusOnTab. A control
    // that takes focus by click alone counts too.
    const bool focusable = (policy.isValid() && policy.toInt() != Qt::NoFocus) || item->activeFocusOnTab();
    // The editor of an editable spin box or combo box takes the focus for
    // the control it is the content of: a reader names it by the control.
    const QQuickItem *named = item;
    if (QQuickItem *owner = item->parentItem()) {
        if ((owner->inherits("QQuickSpinBox") || owner->inherits("QQuickComboBox"))
            && owner->property("contentItem").value<QQuickItem *>() == item)
            named = owner;
    }
    if (mouseArea || focusable) {
        // A QQuickButton with the text Save and no objectName, inside an item named footer, is
        // described as "QQuickButton Save in footer". With an objectName, that name stands in
        // place of the text and no outer item is added.
        QString what = QStringLiteral("%1 %2").arg(QString::fromLatin1(named->metaObject()->className()),
                                                   named->objectName().isEmpty() ? named->property("text").toString()
                                                                                 : named->objectName());
        // Where a nameless control lies, so that it can be found in the QML.
        if (named->objectName().isEmpty()) {
            QQuickItem *outer = named->parentItem();
            while (outer && outer->objectName().isEmpty())
                outer = outer->parentItem();
            if (outer)
                what += QStringLiteral(" in ") + outer->objectName();
        }
        // One control can give two lines, one for each missing name. A mouse area that cannot take
        // the focus is asked only for an objectName.
        if (named->objectName().isEmpty())
            out << what + QStringLiteral(" (no objectName)");
        if (focusable && accessibleNameOf(named).isEmpty())
            out << what + QStringLiteral(" (no accessible name)");
    }
    // The web view's own items (the engine's view and its drawing surface)
    // are made by the web view module in C++; a reader reaches into the
    // page through the page's own accessibility, under the view's name.
    if (item->inherits("QQuickWebView"))
        return;
    for (QQuickItem *child : item->childItems())
        collectUnnamed(child, out);
}

// A popup's header, footer and background lie beside its content item,
// on the popup's own item; a window's open popups lie on its overlay, below
// its content item. A root that is not shown is reported: a check of it
// would pass without looking at anything.
QStringList TestTools::unnamedControls(QObject *root) const
{
    // Reduces the root to one item to walk: an item stays itself, a window gives its content item,
    // a popup the parent of its content item, and another object is tried by its contentItem
    // property. Null, or an object without that property, ends in the "is no item" line.
    QQuickItem *item = qobject_cast<QQuickItem *>(root);
    if (auto *w = qobject_cast<QQuickWindow *>(root))
        item = w->contentItem();
    else if (!item && root && root->inherits("QQuickPopup")) {
        item = root->property("contentItem").value<QQuickItem *>();
        if (item && item->parentItem())
            item = item->parentItem();
    } else if (!item && root)
        item = root->property("contentItem").value<QQuickItem *>();
    if (!item)
        return {QStringLiteral("%1 is no item").arg(root ? QString::fromLatin1(root->metaObject()->className())
                                                          : QStringLiteral("null"))};
    if (!item->isVisible())
        return {QStringLiteral("%1 %2 is not shown").arg(QString::fromLatin1(root->metaObject()->className()),
                                                          root->objectName())};
    QStringList out;
    collectUnnamed(item, out);
    return out;
}

// The system clock runs until a test fixes the time: a peer that checks
// signed request times against its own clock needs the real one.
void TestTools::setClock(const QString &isoTime)
{
    // Installed once and only moved by later calls, so the pointer handed to Clock stays valid.
    if (!m_clock) {
        m_clock.reset(new FixedClock(QDateTime::fromString(isoTime, Qt::ISODate)));
        Clock::install(m_clock.get());
    }
    m_clock->set(QDateTime::fromString(isoTime, Qt::ISODate));
}

void TestTools::advanceClock(int seconds)
{
    // With no fixed time yet, the clock first stops at the present, cut to whole seconds by the
    // ISO format. At 10:00:00.700, advancing by 60 gives 10:01:00.000.
    if (!m_clock)
        setClock(Clock::now().toString(Qt::ISODate));
    m_clock->advanceSecs(seconds);
}

bool TestTools::writeFile(const QString &path, const QString &text) const
{
    return TestSupport::writeFile(path, text.toUtf8());
}

bool TestTools::exists(const QString &path) const
{
    return QFileInfo::exists(path);
}

bool TestTools::makeFolder(const QString &path) const
{
    return QDir().mkpath(path);
}

bool TestTools::removePath(const QString &path) const
{
    // The result tells whether the path is gone afterwards, so one that never existed counts as
    // success. A folder goes with everything in it.
    const QFileInfo info(path);
    if (info.isDir())
        return QDir(path).removeRecursively();
    return !info.exists() || QFile::remove(path);
}

QString TestTools::dataFolder() const
{
    return Utils::dataFolder;
}

QString TestTools::ordersFolder() const
{
    return Utils::ordersFolder;
}

QString TestTools::screenshotFolder() const
{
    return QStringLiteral(VELA_SCREENSHOT_DIR);
}

void TestTools::parkPointer(QObject *window) const
{
    auto *w = qobject_cast<QWindow *>(window);
    if (!w || !w->screen())
        return;
    const QRect screen = w->screen()->geometry();
    const QRect frame = w->frameGeometry();
    const QPoint corners[] = {screen.bottomRight(), screen.topLeft(), screen.topRight(), screen.bottomLeft()};
    // Takes the first screen corner outside the window's frame, where the pointer cannot hover
    // over a control. A window that covers all four corners leaves the pointer where it is.
    for (const QPoint &p : corners) {
        if (!frame.contains(p)) {
            QCursor::setPos(w->screen(), p);
            return;
        }
    }
}

// Returns the path of the saved picture, or an empty string when the object is no Quick window,
// the grab gave no image or the file could not be written. A second picture of the same name
// replaces the first.
QString TestTools::grab(QObject *window, const QString &name) const
{
    auto *w = qobject_cast<QQuickWindow *>(window);
    if (!w)
        return QString();
    const QImage image = w->grabWindow();
    if (image.isNull())
        return QString();
    QDir().mkpath(screenshotFolder());
    const QString path = screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path) ? path : QString();
}

// ---- WindowObjects ---------------------------------------------------------

WindowObjects::WindowObjects(QObject *parent) : QObject(parent)
{
    qmlUtils = new QMLUtils(this);
    cloud = new RecordingCloudComms;
    order = new VelaOrder(this);
    savedOrders = new SavedOrders(this);
    meter = std::make_unique<SimulatedMeter>();
    btdevice = new BtDevice(meter.get());
    AppGlobals::currentOrder = order;
    AppGlobals::savedOrders = savedOrders;
    AppGlobals::cloudComms = cloud;
    cloud->setOrder(order);
}

WindowObjects::~WindowObjects()
{
    // The globals are cleared before anything is deleted, so none of them points to a dying
    // object. btdevice is deleted here because it was built on the meter, a member that is
    // destroyed only after this body has run.
    AppGlobals::savedOrders = nullptr;
    AppGlobals::currentOrder = nullptr;
    AppGlobals::cloudComms = nullptr;
    delete btdevice;
    delete savedOrders;
    delete order;
    delete cloud;
}

void WindowObjects::prepare(QQmlEngine *engine, bool realWebView)
{
    AppWindow::Objects objects;
    objects.order = order;
    objects.savedOrders = savedOrders;
    objects.cloudComms = cloud;
    objects.qmlUtils = qmlUtils;
    objects.btdevice = btdevice;
    AppWindow::prepareEngine(engine, objects, this);
    if (!realWebView)
        TestSupport::prepareOffscreenQmlEngine(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("cloudRecorder"), cloud);
}

// ---- WindowTestSetup ---------------------------------------------------------

WindowTestSetup::WindowTestSetup(bool realWebView) : m_realWebView(realWebView) {}

void WindowTestSetup::applicationAvailable()
{
    // Runs after the QApplication exists and before the first engine. The URL recorder and the
    // tools made here serve all the test files, so recorded addresses and a fixed clock carry over
    // from one file to the next.
    Utils::init();
    m_urls = new UrlRecorder;
    m_urls->setParent(this);
    m_tools = new TestTools(this);
}

void WindowTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    // The previous test file's window and engine are gone; its objects go too.
    delete m_objects;
    // Must follow the delete above: the old object's destructor sets the AppGlobals pointers to
    // null, which would wipe out those the new one has just filled in.
    m_objects = new WindowObjects(this);
    m_objects->prepare(engine, m_realWebView);
    engine->rootContext()->setContextProperty(QStringLiteral("urlRecorder"), m_urls);
    engine->rootContext()->setContextProperty(QStringLiteral("testTools"), m_tools);
}

void WindowTestSetup::cleanupTestCase()
{
    delete m_objects;
}

// The real web view needs a display: without one the test runs itself
// again under xvfb-run, on a virtual display of its own.
static int rerunUnderXvfb(int argc, char **argv)
{
    // With -a xvfb-run looks for a free display number itself, so several tests can run side by
    // side. -s passes the screen size and depth on to the X server.
    QStringList args{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                     QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The child process inherits this variable and runWindowTests checks it, so a child that still
    // finds no DISPLAY goes on instead of starting xvfb-run again and again.
    qputenv("VELA_UNDER_XVFB", "1");
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QStringLiteral("xvfb-run"), args);
    if (!run.waitForStarted(10000)) {
        fprintf(stderr, "xvfb-run did not start: %s\n", qPrintable(run.errorString()));
        return 1;
    }
    // Waits without a limit, so a hanging child has to be stopped from outside. Its exit code
    // becomes the result of this run, and a crash counts as 1.
    run.waitForFinished(-1);
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
}

int runWindowTests(int argc, char **argv, const char *name, const char *sourceDir, bool realWebView,
                   WindowTestSetup *setup)
{
    if (realWebView && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("VELA_UNDER_XVFB"))
        return rerunUnderXvfb(argc, argv);
    // WebEngine needs OpenGL context sharing set up before the application object exists, so this
    // must stay ahead of QApplication.
    if (realWebView)
        QtWebView::initialize();
    TestSupport::isolateHome();
    Startup::nameApplication();
    QApplication app(argc, argv);
    WindowTestSetup fallback(realWebView);
    // Qt Quick Test creates an application only when there is none, so it uses the one above. A
    // setup passed in belongs to the caller and must live until this returns.
    return quick_test_main_with_setup(argc, argv, name, sourceDir, setup ? setup : &fallback);
}
