// Time from process start to the first frame of the main window, offscreen:
// a first start (fresh home), and a start in the same home after the
// instance before was killed (what a crash leaves behind), beside the floor
// of a trivial Qt Quick window started the same way. The starts after a kill
// that waited for the killed instance to answer are counted from the log.
//
// Usage: bench_startup [--runs=n] [--smoke]
#include "../tests/support/instanceblock.h"
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char *trivialWindowArg = "--trivial-window";
const QString waitedText = QStringLiteral("no running instance answered");

QString logText(const QString &home)
{
    QString all;
    for (int i = 0; i < 3; ++i) {
        QFile f(QStringLiteral("%1/.local/share/Vela/Vela Mobile/logs/diag%2.txt").arg(home).arg(i));
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
    }
    return all;
}

QProcessEnvironment environmentFor(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A temporary folder of its own keeps the single-instance channel apart.
    QDir().mkpath(home + "/tmp");
    env.insert("TMPDIR", home + "/tmp");
    return env;
}

// One start of the application, until its first frame; the process is then
// killed, as a crash would end it. -1 when no frame came. `waited` tells
// whether the start logged that it waited for an instance that never
// answered.
double appStart(const QString &home, bool *waited = nullptr)
{
    QFile::remove(home + "/.local/share/Vela/Vela Mobile/logs/diag1.txt");
    const QString before = logText(home);
    const int framesBefore = before.count(QStringLiteral("main window first frame"));
    const int waitsBefore = before.count(waitedText);
    QProcess app;
    app.setProcessEnvironment(environmentFor(home));
    QElapsedTimer t;
    t.start();
    app.start(QStringLiteral(VELA_APP_PATH), QStringList());
    app.waitForStarted(10000);
    double ms = -1;
    while (t.elapsed() < 30000 && app.state() == QProcess::Running) {
        if (logText(home).count(QStringLiteral("main window first frame")) > framesBefore) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
        QThread::usleep(500);
    }
    if (waited)
        *waited = logText(home).count(waitedText) > waitsBefore;
    app.kill();
    app.waitForFinished(5000);
    return ms;
}

// The floor: this program started as a trivial window, until it says its
// first frame was shown.
double trivialStart(const QString &home)
{
    QProcess window;
    window.setProcessEnvironment(environmentFor(home));
    QElapsedTimer t;
    t.start();
    window.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(trivialWindowArg)});
    window.waitForStarted(10000);
    double ms = -1;
    QByteArray out;
    while (t.elapsed() < 30000 && window.state() == QProcess::Running) {
        window.waitForReadyRead(5);
        out += window.readAllStandardOutput();
        if (out.contains("FIRST FRAME")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    window.kill();
    window.waitForFinished(5000);
    return ms;
}

int trivialWindow(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // As the application does offscreen: the software scene graph.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QQuickWindow window;
    window.resize(400, 300);
    window.setColor(Qt::white);
    auto *rect = new QQuickItem(window.contentItem());
    rect->setSize(QSizeF(100, 100));
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [] {
        std::printf("FIRST FRAME\n");
        std::fflush(stdout);
    });
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], trivialWindowArg) == 0)
        return trivialWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const Bench::Options options = Bench::parseOptions(argc, argv, 8, QList<int>(), QList<int>());
    const int runs = options.runs;

    QVector<double> floor, first, afterKill;
    QTemporaryDir kept;
    appStart(kept.path()); // leaves a killed instance behind
    int waited = 0;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir fresh;
        floor << trivialStart(fresh.path());
        QTemporaryDir freshApp;
        first << appStart(freshApp.path());
        InstanceBlock::remove(freshApp.path() + "/tmp");
        bool w = false;
        afterKill << appStart(kept.path(), &w);
        waited += w ? 1 : 0;
    }

    InstanceBlock::remove(kept.path() + "/tmp");

    const double floorMs = Bench::median(floor);
    Bench::printFigure(QStringLiteral("first start"), runs, Bench::median(first), floorMs,
                       QStringLiteral("trivial window"));
    Bench::printFigure(QStringLiteral("start after a killed instance"), runs, Bench::median(afterKill), floorMs,
                       QStringLiteral("trivial window"));
    std::sort(afterKill.begin(), afterKill.end());
    std::printf("  start after a killed instance: min %.1f ms, max %.1f ms\n", afterKill.first(), afterKill.last());
    Bench::printCount(QStringLiteral("starts that waited for a killed instance"), runs, waited,
                      QStringLiteral("of %1").arg(runs));
    return 0;
}
