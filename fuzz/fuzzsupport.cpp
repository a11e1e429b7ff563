#include "fuzzsupport.h"

#include "appsettings.h"
#include "clock.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

QString s_lastProblem;
bool s_verbose = false;
QTemporaryDir *s_data = nullptr;
QTemporaryDir *s_scratch = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg || type == QtWarningMsg || type == QtFatalMsg)
        s_lastProblem = text;
    if (s_verbose || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void init(int *argc, char ***argv)
{
    if (QCoreApplication::instance())
        return;
    s_verbose = qEnvironmentVariableIntValue("VELA_FUZZ_VERBOSE") != 0;
    qInstallMessageHandler(messageHandler);
    TestSupport::isolateHome();
    // The application object keeps the references for its whole life.
    static int s_argc = *argc;
    new QCoreApplication(s_argc, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vela"));
    QCoreApplication::setApplicationName(QStringLiteral("Vela Mobile"));

    s_data = new QTemporaryDir(TestSupport::homePath() + QStringLiteral("/data-XXXXXX"));
    s_scratch = new QTemporaryDir(TestSupport::homePath() + QStringLiteral("/scratch-XXXXXX"));
    Utils::init();
    Utils::settings->setValue(QStringLiteral("datapath"), s_data->path());
    Utils::init();
    std::atexit([] {
        delete s_scratch;
        delete s_data;
    });
}

void initOrderRun(int *argc, char ***argv)
{
    init(argc, argv);
    static FixedClock clock(QDateTime(QDate(2024, 5, 14), QTime(12, 0)));
    Clock::install(&clock);
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("fz"));
}

VelaOrder *makeOrder()
{
    static QObject modelsParent;
    auto *order = new VelaOrder();
    order->createModels(nullptr, &modelsParent);
    return order;
}

void resetOrdersFolder()
{
    emptyFolder(Utils::ordersFolder);
    for (const QString &folder : Utils::distinctStateFolders())
        QDir().mkpath(folder);
}

QString scratchFolder()
{
    return s_scratch ? s_scratch->path() : QString();
}

QString lastProblem()
{
    return s_lastProblem;
}

void resetMessages()
{
    s_lastProblem.clear();
}

void fail(const char *file, int line, const char *condition, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, condition, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QStringList entriesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext())
        out.append(base.relativeFilePath(it.next()));
    out.sort();
    return out;
}

QByteArray treeContent(const QString &folder)
{
    QByteArray out;
    for (const QString &rel : entriesBelow(folder)) {
        const QFileInfo fi(folder + QLatin1Char('/') + rel);
        if (fi.isSymLink() || !fi.isFile())
            continue;
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        out += rel.toUtf8() + '\n' + f.readAll() + '\n';
    }
    return out;
}

void emptyFolder(const QString &folder)
{
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        // A link is removed itself, never what it points to.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
}

} // namespace FuzzSupport
