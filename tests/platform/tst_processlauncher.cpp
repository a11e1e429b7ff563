/*
 * Runs real scripts through the system launcher and checks what they received, then puts a
 * recording launcher in its place. The scripts live in a temporary folder shared by the tests, and
 * a started script reports back through a marker file, because a detached process gives the test
 * nothing to wait on. Refusals are checked by the return value and a filled error text. The
 * launcher in use is global state, so the test that replaces it must also restore it.
 */
#include "testsupport.h"

#include "processlauncher.h"

#include <QFile>
#include <QFileInfo>

// The system launcher starts a program detached, with its arguments as they
// are, and refuses what is no executable file.

class TestProcessLauncher : public QObject
{
    Q_OBJECT

private slots:
    void startsExecutableWithArgumentsAsGiven();
    void refuses_data();
    void refuses();
    void installedLauncherReplacesSystem();

private:
    QTemporaryDir m_dir;
};

// Program path and arguments must reach the script without passing through a shell.
void TestProcessLauncher::startsExecutableWithArgumentsAsGiven()
{
    // A path and an argument that a shell would split and expand.
    const QString folder = m_dir.filePath(QStringLiteral("with blank"));
    const QString program = folder + QStringLiteral("/record args.sh");
    const QString marker = m_dir.filePath(QStringLiteral("marker.txt"));
    // The script prints its arguments, each followed by "|", to a temporary name and then renames
    // it. The marker thus appears complete, and the wait below cannot catch it half written.
    QVERIFY(TestSupport::writeFile(program, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$MARKER.tmp\"\nmv \"$MARKER.tmp\" \"$MARKER\"\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The child inherits the environment, which tells the script where to write without adding an
    // argument to those under test.
    qputenv("MARKER", marker.toUtf8());

    SystemProcessLauncher launcher;
    QString error;
    const QStringList arguments{QStringLiteral("$(touch pwned) ; echo"), QStringLiteral("two words")};
    QVERIFY2(launcher.startDetached(program, arguments, &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
    // Two arguments give two bars. Splitting at blanks would give more, and an expanded $(...)
    // would be missing from the text.
    QCOMPARE(TestSupport::readFile(marker), QByteArray("$(touch pwned) ; echo|two words|"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/pwned")));
}

void TestProcessLauncher::refuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("executable");

    QTest::newRow("downloaded file without the permission") << "tmpInstaller.exe" << true << false;
    QTest::newRow("missing file") << "gone.exe" << false << false;
    // Folders usually carry the execute permission too, so a check of that bit alone would let
    // this one through. "executable" has no effect here, since refuses() applies it to created
    // files only.
    QTest::newRow("folder") << "folder" << false << true;
}

void TestProcessLauncher::refuses()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(bool, executable);

    const QString path = m_dir.filePath(name);
    if (create)
        QVERIFY(TestSupport::writeFile(path, "#!/bin/sh\ntouch \"$0.ran\"\n"));
    if (name == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    if (create && executable)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));

    SystemProcessLauncher launcher;
    QString error;
    QVERIFY(!launcher.startDetached(path, {}, &error));
    QVERIFY(!error.isEmpty());
}

void TestProcessLauncher::installedLauncherReplacesSystem()
{
    RecordingProcessLauncher recording;
    // The result is false with a text of its own, so the checks show that both come back to the
    // caller unchanged.
    recording.setResult(false, QStringLiteral("refused for the test"));
    ProcessLauncher::install(&recording);
    QString error;
    QVERIFY(!ProcessLauncher::instance()->startDetached(QStringLiteral("/x/setup.exe"), {QStringLiteral("/S")}, &error));
    QCOMPARE(error, QStringLiteral("refused for the test"));
    QCOMPARE(recording.calls().size(), 1);
    QCOMPARE(recording.calls().first().program, QStringLiteral("/x/setup.exe"));
    QCOMPARE(recording.calls().first().arguments, QStringList{QStringLiteral("/S")});
    // Must happen before "recording" goes out of scope, as the installed pointer refers to that
    // local object. Installing null brings the system launcher back.
    ProcessLauncher::install(nullptr);
    QVERIFY(dynamic_cast<SystemProcessLauncher *>(ProcessLauncher::instance()));
}

VELA_TEST_MAIN(TestProcessLauncher)
#include "tst_processlauncher.moc"
