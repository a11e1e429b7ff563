/*
 * Funnels fatal signals and std::terminate into one logged exit. Once installCrashHandlers has
 * run, signals enter crash_handler directly, while terminate reaches it through terminateHandler
 * with code 1; a nonzero code also changes the settings before the exit.
 */
#include "crashhandler.h"

#include "settings.h"

#include <QDebug>

#include <csignal>
#include <cstdlib>
#include <exception>

// Unlisted codes from 0 to 11, such as 3, give "unknown"; 12 and above, and negatives, give the
// number itself.
QString crashCodeName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("exit success");
    case 1:
        return QStringLiteral("generic error");
    case 2:
        return QStringLiteral("SIGINT");
    case 4:
        return QStringLiteral("SIGILL");
    case 6:
        return QStringLiteral("SIGABRT_COMPAT");
    case 8:
        return QStringLiteral("SIGFPE");
    case 11:
        return QStringLiteral("SIGSEGV");
    default:
        break;
    }
    if (code >= 0 && code < 12)
        return QStringLiteral("unknown");
    return QString::number(code);
}

void crash_handler(int code)
{
    // A second fault while handling the first must not loop.
    static volatile std::sig_atomic_t inside = 0;
    // _Exit runs no atexit handlers or static destructors, so a repeated fault ends the process at
    // once.
    if (inside)
        std::_Exit(code);
    inside = 1;

    qCritical().noquote() << QStringLiteral("HARD CRASH CODE: ") + crashCodeName(code);

    // Non-null after an uncaught throw; rethrowing is how its type and what() are reached.
    if (std::exception_ptr ex = std::current_exception()) {
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception &e) {
            qCritical() << e.what();
        } catch (...) {
        }
    }

    if (code != 0) {
        Settings::requestVerboseLogNextStart();
        Settings::sync();
    }
    std::exit(code);
}

void terminateHandler()
{
    crash_handler(1);
}

void installCrashHandlers()
{
    std::signal(SIGSEGV, crash_handler);
    std::signal(SIGFPE, crash_handler);
    std::signal(SIGILL, crash_handler);
    std::signal(SIGINT, crash_handler);
    std::set_terminate(terminateHandler);
}
