// A child process for the crash handler test: starts like the application
// (settings, data folder, log) and then faults the way its argument says.
#include "appglobals.h"
#include "crashhandler.h"
#include "logrotate.h"
#include "startup.h"
#include "utils.h"

#include <QCoreApplication>

#include <csignal>
#include <stdexcept>

int main(int argc, char *argv[])
{
    installCrashHandlers();
    Startup::nameApplication();
    QCoreApplication app(argc, argv);
    Utils::init();
    AppGlobals::logWriter = new LogRotate(204800, Utils::logsFolder, QStringLiteral("diag"), 3);
    qInstallMessageHandler(messageHandler);
    const QByteArray how = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (how == "segv")
        std::raise(SIGSEGV);
    if (how == "throw")
        throw std::runtime_error("order file vanished");
    return 0;
}
