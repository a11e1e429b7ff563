#include "appglobals.h"
#include "appsettings.h"
#include "crashpoints.h"
#include "logrotate.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>

// The diagnostic log killed at each change of a run that rotates it twice:
// read in the order of the rotation, oldest file first, the log stays in
// the order its lines were written, also after the next start has written
// its own, so that support reads what happened last at the end.

namespace {

constexpr int maxSize = 2000;
constexpr int linesPerRun = 45;
constexpr int againLines = 5;

// The step in the child: a start that logs lines of run `args[1]`,
// `args[2]` of them when given.
int logStep(const QStringList &args)
{
    Utils::init();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=true"));
    LogRotate log(maxSize, Utils::logsFolder, QStringLiteral("diag"), 3);
    AppGlobals::logWriter = &log;
    qInstallMessageHandler(messageHandler);
    const int lines = args.size() > 2 ? args.at(2).toInt() : linesPerRun;
    for (int n = 0; n < lines; ++n)
        qInfo().noquote() << QStringLiteral("r%1 n%2 ").arg(args.value(1)).arg(n, 3, 10, QLatin1Char('0'))
                                 + QString(60, QLatin1Char('.'));
    qInstallMessageHandler(nullptr);
    AppGlobals::logWriter = nullptr;
    return 0;
}

QString logFile(int index)
{
    return Utils::logsFolder + QStringLiteral("/diag%1.txt").arg(index);
}

int storedIndex()
{
    return QSettings(Utils::settings->fileName(), QSettings::IniFormat).value(QStringLiteral("diag"), 1).toInt() % 3;
}

// Every logged line as (run, line) in the order of the files, the oldest
// first: the one after the current one, then the next, the current last.
QList<QPair<int, int>> linesInOrder()
{
    static const QRegularExpression tag(QStringLiteral(" r(\\d+) n(\\d+) "));
    QList<QPair<int, int>> lines;
    const int current = storedIndex();
    for (int i = 1; i <= 3; ++i) {
        const QStringList text = QString::fromUtf8(TestSupport::readFile(logFile((current + i) % 3))).split('\n');
        for (const QString &line : text) {
            const QRegularExpressionMatch m = tag.match(line);
            if (m.hasMatch())
                lines.append({m.captured(1).toInt(), m.captured(2).toInt()});
        }
    }
    return lines;
}

QString shown(const QList<QPair<int, int>> &lines)
{
    QStringList parts;
    for (const auto &l : lines)
        parts << QStringLiteral("%1.%2").arg(l.first).arg(l.second);
    return parts.join(' ');
}

} // namespace

class TestLogRotateCrash : public QObject
{
    Q_OBJECT

    QByteArray m_settings;

    // Three runs logged before, the last one's file not yet full.
    void arrange()
    {
        QDir(Utils::logsFolder).removeRecursively();
        QVERIFY(TestSupport::writeFile(Utils::settings->fileName(), m_settings));
        for (int run = 1; run <= 3; ++run)
            QCOMPARE(CrashPoints::runStep({QStringLiteral("log"), QString::number(run)}, TestSupport::homePath(), 0).exitCode, 0);
    }

    // Each change but the settings writer's own steps (its own test kills
    // it at each of them) and the lines after the first of each file.
    static QList<int> killPoints(const QStringList &changes)
    {
        QList<int> points;
        QSet<QString> written;
        for (int i = 0; i < changes.size(); ++i) {
            const QString &c = changes.at(i);
            const bool settingsStep = c.contains(QLatin1String("/.config/")) && !c.startsWith(QLatin1String("rename"));
            const bool laterBytes = c.startsWith(QLatin1String("write ")) && written.contains(c);
            written.insert(c);
            if (!settingsStep && !laterBytes)
                points << i + 1;
        }
        return points;
    }

private slots:
    void initTestCase()
    {
        VELA_SKIP_UNLESS_WATCHABLE();
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), TestSupport::homePath() + QStringLiteral("/data"));
        Utils::init();
        Utils::settings->sync();
        m_settings = TestSupport::readFile(Utils::settings->fileName());
    }

    void killedAtEachChange()
    {
        arrange();
        const QList<QPair<int, int>> before = linesInOrder();
        QVERIFY2(std::is_sorted(before.cbegin(), before.cend()), qPrintable(shown(before)));
        const QByteArray settingsBefore = TestSupport::readFile(Utils::settings->fileName());
        QMap<int, QByteArray> filesBefore;
        for (int i = 0; i < 3; ++i)
            filesBefore.insert(i, TestSupport::readFile(logFile(i)));
        const auto restore = [&]() {
            for (int i = 0; i < 3; ++i)
                QVERIFY(TestSupport::writeFile(logFile(i), filesBefore.value(i)));
            QVERIFY(TestSupport::writeFile(Utils::settings->fileName(), settingsBefore));
        };

        restore();
        const CrashPoints::Run whole =
            CrashPoints::runStep({QStringLiteral("log"), QStringLiteral("4")}, TestSupport::homePath(), 0);
        QCOMPARE(whole.exitCode, 0);
        QVERIFY(whole.changeList.filter(QRegularExpression(QStringLiteral("^open .*/diag\\d\\.txt$"))).size() >= 3);

        for (const int n : killPoints(whole.changeList)) {
            restore();
            const CrashPoints::Run cut =
                CrashPoints::runStep({QStringLiteral("log"), QStringLiteral("4")}, TestSupport::homePath(), n);
            const QString where =
                QStringLiteral("killed at change %1 of %2 (%3)").arg(n).arg(whole.changes).arg(cut.lastChange);
            QVERIFY2(cut.killedOrDone(), qPrintable(where));
            // A start that logs a few lines only, so that the files of the
            // run before stay to be read.
            const QStringList again{QStringLiteral("log"), QStringLiteral("5"), QString::number(againLines)};
            QVERIFY2(CrashPoints::runStep(again, TestSupport::homePath(), 0).exitCode == 0, qPrintable("again: " + where));
            const QList<QPair<int, int>> lines = linesInOrder();
            QVERIFY2(std::is_sorted(lines.cbegin(), lines.cend()), qPrintable(shown(lines) + "; " + where));
            // The next start's lines are all there, at the end.
            QVERIFY2(lines.size() >= againLines && lines.last() == qMakePair(5, againLines - 1),
                     qPrintable(shown(lines) + "; " + where));
        }
    }
};

VELA_CRASH_TEST_MAIN(TestLogRotateCrash, logStep)
#include "tst_logrotatecrash.moc"
