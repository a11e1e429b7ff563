#pragma once

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// A process killed at every step of its work, as a crash, a kill from the
// task manager or a flat battery ends the application: nothing after the
// step runs, nothing is tidied away, and what the step before it wrote is
// what the next start finds.
//
// A run starts a program under watch (the system's process tracing) and
// counts the calls by which it changes something that outlives it: a file
// opened for writing, bytes written to a file, a name created, renamed,
// linked or removed, a folder made or removed, bytes sent to a peer. Only
// files below `root` count, so the program's own log or temporary folder
// elsewhere does not; every send to a socket counts. With `killAt` N the
// program is killed as it is about to make its Nth change, so that change
// and everything after it never happen.
//
// A test runs the step once to completion to learn how many changes it
// makes, then once for each N, and after each kill checks what the next
// start of the application finds and does.
namespace CrashPoints {

struct Run
{
    bool started = false; // the program started under watch
    bool killed = false;  // killed at the asked change
    bool timedOut = false;
    int exitCode = -1;  // when it ended by itself
    int changes = 0;    // the changes it made (before the kill)
    QString lastChange; // what the last counted call was (for messages)
    // Of a run to the end: each change, "open <path>", "write <path or
    // socket>", "rename <from> -> <to>", "link ...", "unlink <path>",
    // "mkdir", "rmdir", "symlink", "truncate", so that a test can choose the
    // kill points that matter to it.
    QStringList changeList;

    // Killed at the asked change, or ended well before it came to it: a
    // program that sends to peers makes a few more or fewer writes to its
    // sockets from run to run, as the peers take the bytes, so the last
    // changes of one run may lie beyond the end of another.
    bool killedOrDone() const { return killed || (!timedOut && exitCode == 0); }
};

// Whether this system lets a process watch the processes it starts (some
// containers forbid it); tests skip when it does not.
bool available();

// Runs `program` with `args` in the environment of this process. killAt 0
// lets it run to its end.
Run run(const QString &program, const QStringList &args, const QString &root, int killAt, int timeoutMs = 60000);

// Skips the calling test function where this system forbids the watch.
#define VELA_SKIP_UNLESS_WATCHABLE()                                                               \
    do {                                                                                           \
        if (!CrashPoints::available())                                                             \
            QSKIP("this system does not let a test watch the programs it starts");                 \
    } while (false)

// Runs this test program again as the step `args` (see VELA_CRASH_TEST_MAIN).
Run runStep(const QStringList &args, const QString &root, int killAt, int timeoutMs = 60000);

} // namespace CrashPoints

// The main of a test whose steps run in a child process: started with
// "--step" and arguments, the program runs `stepFunction(arguments)` as the
// application would, in the home and settings of the test that started it,
// and exits with its answer; started otherwise, it runs the tests. The GUI
// form gives both the application object the documents need (fonts, text
// layout), as the application itself has.
#define VELA_CRASH_TEST_MAIN_IMPL(TestObject, stepFunction, AppType)                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (argc > 1 && qstrcmp(argv[1], "--step") == 0) {                                         \
            AppType app(argc, argv);                                                               \
            app.setOrganizationName(QStringLiteral("Vela"));                                       \
            app.setApplicationName(QStringLiteral("Vela Mobile"));                                 \
            /* A step runs hundreds of times: only its warnings are shown. */                      \
            QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));       \
            return stepFunction(app.arguments().mid(2));                                           \
        }                                                                                          \
        TestSupport::isolateHome();                                                                \
        AppType app(argc, argv);                                                                   \
        app.setOrganizationName(QStringLiteral("Vela"));                                           \
        app.setApplicationName(QStringLiteral("Vela Mobile"));                                     \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define VELA_CRASH_TEST_MAIN(TestObject, stepFunction)                                             \
    VELA_CRASH_TEST_MAIN_IMPL(TestObject, stepFunction, QCoreApplication)
#define VELA_CRASH_TEST_GUI_MAIN(TestObject, stepFunction)                                         \
    VELA_CRASH_TEST_MAIN_IMPL(TestObject, stepFunction, QApplication)
