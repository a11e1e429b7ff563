// Time from process start to the first frame of the main window, offscreen,
// with a fresh home each run (a first start) and with the same home again
// (a later start). Usage: bench_startup [runs]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

static QString logText(const QString &home)
{
    QString all;
    for (int i = 0; i < 3; ++i) {
        QFile f(QStringLiteral("%1/.local/share/Vela/Vela Mobile/logs/diag%2.txt").arg(home).arg(i));
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
    }
    return all;
}

static double oneRun(const QString &home)
{
    QFile::remove(home + "/.local/share/Vela/Vela Mobile/logs/diag1.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A temporary folder of its own keeps the single-instance channel apart.
    QDir().mkpath(home + "/tmp");
    env.insert("TMPDIR", home + "/tmp");
    QProcess app;
    app.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    app.start(QStringLiteral(VELA_APP_PATH), QStringList());
    app.waitForStarted(10000);
    double ms = -1;
    while (t.elapsed() < 30000 && app.state() == QProcess::Running) {
        if (logText(home).contains("main window first frame")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
        QThread::usleep(500);
    }
    app.kill();
    app.waitForFinished(5000);
    return ms;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QVector<double> first, later;
    QTemporaryDir kept;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir fresh;
        first << oneRun(fresh.path());
        later << oneRun(kept.path());
    }
    auto report = [](const char *what, QVector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-12s median %8.1f ms   min %8.1f ms   max %8.1f ms   (%d runs)\n", what, v[v.size() / 2], v.first(),
                    v.last(), int(v.size()));
    };
    report("first start", first);
    report("later start", later);
    return 0;
}
