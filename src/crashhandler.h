#pragma once

#include <QString>

// Records a fatal signal or an unhandled exception in the log, asks for
// verbose logging at the next start and ends the process with `code`.
[[noreturn]] void crash_handler(int code);

// The terminate hook: crash_handler(1).
[[noreturn]] void terminateHandler();

// Routes SIGSEGV, SIGFPE, SIGILL and SIGINT to crash_handler and installs
// terminateHandler as the terminate hook.
void installCrashHandlers();

// The name a crash code is logged with ("SIGSEGV", "unknown", "12" ...).
QString crashCodeName(int code);
