/*
 * Exercises LogRotate and the message handler on real files in a temporary folder, then reads the
 * files back. Three files, diag0 to diag2, take turns, and the index of the one in use is kept in
 * the settings under "diag", so that key and the files are removed before each test. The tests
 * that log through Qt's own macros also set the global log writer and install the handler, and
 * undo both before the local LogRotate goes away.
 */
#include "appglobals.h"
#include "appsettings.h"
#include "clock.h"
#include "filesizelimit.h"
#include "logrotate.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QFileInfo>

class TestLogRotate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QString logs() const { return Utils::logsFolder; }
    QString file(int i) const { return QStringLiteral("%1/diag%2.txt").arg(logs()).arg(i); }

private slots:
    void initTestCase()
    {
        // The first init supplies the settings object that the next line writes to; the second
        // runs again with the temporary datapath stored.
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
    }
    void init()
    {
        // With no stored index a new LogRotate starts at file 1, which the tests below count on.
        Utils::settings->remove("diag");
        for (int i = 0; i < 3; ++i)
            QFile::remove(file(i));
    }

    void startsWithLogsInitInFileOne()
    {
        LogRotate log(204800, logs(), "diag", 3);
        QCOMPARE(log.currentFileName(), file(1));
        QCOMPARE(TestSupport::readFile(file(1)), QByteArray("logs init\n"));
    }

    void restartAppendsToTheCurrentFile()
    {
        { LogRotate a(204800, logs(), "diag", 3); }
        { LogRotate b(204800, logs(), "diag", 3); }
        QCOMPARE(TestSupport::readFile(file(1)), QByteArray("logs init\nlogs init\n"));
    }

    void rotatesPastTheLimitIntoAnEmptiedFile()
    {
        // Left-over text that has to be gone after the rotation: file 2 is emptied when its turn
        // comes, not appended to.
        QVERIFY(TestSupport::writeFile(file(2), "old content of an earlier round\n"));
        LogRotate log(204800, logs(), "diag", 3);
        const QByteArray chunk(1000, 'x');
        // File 1 starts with the 10 bytes of "logs init\n" and grows by 1001 a turn, so the loop
        // ends after 205 lines at 205215 bytes. The line that crosses the limit stays whole in
        // file 1; the next one goes to file 2.
        while (QFileInfo(file(1)).size() <= 204800) {
            log.stream(0) << chunk << '\n';
            log.stream(0).flush();
        }
        const qint64 full = QFileInfo(file(1)).size();
        QVERIFY(full <= 204800 + 1001); // at most one line past the limit
        log.stream(0) << "next line\n";
        log.stream(0).flush();
        QCOMPARE(log.currentFileName(), file(2));
        QCOMPARE(TestSupport::readFile(file(2)), QByteArray("next line\n"));
        QCOMPARE(Utils::settings->intValue("diag"), 2);
        QCOMPARE(QFileInfo(file(1)).size(), full);
    }

    void indexGoesRound()
    {
        // Each line is 29 bytes, so file 1 holds 39 after the first one and every later call finds
        // its file past the limit of 10.
        LogRotate log(10, logs(), "diag", 3);
        QStringList order;
        for (int i = 0; i < 4; ++i) {
            log.stream(0) << "a line longer than ten bytes\n";
            log.stream(0).flush();
            order << QFileInfo(log.currentFileName()).fileName();
        }
        // "logs init" alone is not past the limit, so the first line still goes to file 1.
        QCOMPARE(order, (QStringList{"diag1.txt", "diag2.txt", "diag0.txt", "diag1.txt"}));
    }

    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<QString>("expected");
        const QString t = "05/07/26 14:03:09.007";
        const QString loc = "(/src/orders.cpp : void VelaOrder::saveOrder() : 42)";
        QTest::newRow("debug") << int(QtDebugMsg) << false << t + " Debug: hello";
        QTest::newRow("info") << int(QtInfoMsg) << false << t + " Info: hello";
        QTest::newRow("critical has location") << int(QtCriticalMsg) << false << t + loc + " Critical: hello";
        QTest::newRow("fatal has location") << int(QtFatalMsg) << false << t + loc + " Fatal: hello";
        QTest::newRow("verbose debug") << int(QtDebugMsg) << true << t + loc + " Debug: hello";
    }
    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(bool, verbose);
        QFETCH(QString, expected);
        // Of this path the expected location keeps only "/src/orders.cpp". The 7 milliseconds
        // below must come out padded, as ".007".
        const QMessageLogContext ctx("C:\\build\\..\\veladev/src/orders.cpp", 42, "void VelaOrder::saveOrder()", "default");
        const QDateTime now(QDate(2026, 7, 5), QTime(14, 3, 9, 7));
        QCOMPARE(formatLogLine(QtMsgType(type), ctx, "hello", now, verbose), expected);
    }

    void handlerDropsWarningsAndPropertyNoise()
    {
        FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        Clock::install(&clock);
        LogRotate log(204800, logs(), "diag", 3);
        // The writer is set before the handler goes in and cleared after it is taken out, so no
        // message reaches the handler without a writer.
        AppGlobals::logWriter = &log;
        qInstallMessageHandler(messageHandler);
        qWarning() << "a warning";
        qDebug() << "QMetaProperty::read: unable";
        qDebug().noquote() << "kept";
        qCritical().noquote() << "bad";
        // Everything global is put back before the first check, because a failing QCOMPARE returns
        // at once and would leave pointers to the destroyed log and clock behind.
        qInstallMessageHandler(nullptr);
        AppGlobals::logWriter = nullptr;
        Clock::install(nullptr);
        const QStringList lines = QString::fromUtf8(TestSupport::readFile(file(1))).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("logs init"));
        QCOMPARE(lines.at(1), QStringLiteral("02/01/26 03:04:05.000 Debug: kept"));
        // Path, function and line number depend on the build, so only the fixed parts of the
        // location are compared.
        QVERIFY(lines.at(2).startsWith(QStringLiteral("02/01/26 03:04:05.000(")));
        QVERIFY(lines.at(2).contains(QStringLiteral("tst_logrotate.cpp : ")));
        QVERIFY(lines.at(2).endsWith(QStringLiteral(" Critical: bad")));
    }

    // While the disk is full the lines are lost; once there is room the log
    // goes on, in the same file.
    void goesOnAfterAFullDisk_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("no byte") << 0;
        QTest::newRow("a line and a bit") << 60;
        QTest::newRow("many lines") << 3000;
    }
    void goesOnAfterAFullDisk()
    {
        QFETCH(int, limit);
        LogRotate log(204800, logs(), "diag", 3);
        AppGlobals::logWriter = &log;
        qInstallMessageHandler(messageHandler);
        {
            // The limit holds for this block only. With 60, "logs init\n" leaves room for 50
            // bytes, less than one of the messages below.
            FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isSet());
            for (int i = 0; i < 500; ++i)
                qInfo().noquote() << "while the disk is full" << i;
        }
        qInfo().noquote() << "with room again";
        qInstallMessageHandler(nullptr);
        AppGlobals::logWriter = nullptr;
        // 500 messages come to under 30 KB, far below 204800, so a move to another file could only
        // come from the failed writes.
        QCOMPARE(log.currentFileName(), file(1));
        const QByteArray written = TestSupport::readFile(file(1));
        // How much of the middle survives depends on the limit, so only the start and the end are
        // checked.
        QVERIFY(written.startsWith("logs init\n"));
        QVERIFY2(written.endsWith(" Info: with room again\n"), written.right(80).constData());
    }
};

VELA_TEST_MAIN(TestLogRotate)
#include "tst_logrotate.moc"
