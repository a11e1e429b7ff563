/*
 * Starts a program that runs on independently, through a launcher that can be replaced. The system
 * launcher checks the file before the start, so that the common mistakes get a clear message.
 */
#include "processlauncher.h"

#include <QFileInfo>
#include <QProcess>

namespace {
SystemProcessLauncher s_system;
ProcessLauncher *s_installed = nullptr;
} // namespace

ProcessLauncher *ProcessLauncher::instance()
{
    return s_installed ? s_installed : &s_system;
}

void ProcessLauncher::install(ProcessLauncher *launcher)
{
    s_installed = launcher;
}

bool SystemProcessLauncher::startDetached(const QString &program, const QStringList &arguments, QString *errorText)
{
    const QFileInfo info(program);
    if (!info.isFile()) {
        if (errorText)
            *errorText = QStringLiteral("No such file: %1").arg(program);
        return false;
    }
#ifndef Q_OS_WIN
    // A downloaded file never has the permission by chance; one without it
    // was not meant to be run here.
    if (!info.isExecutable()) {
        if (errorText)
            *errorText = QStringLiteral("Not an executable file: %1").arg(program);
        return false;
    }
#endif
    QProcess process;
    // The absolute path keeps a bare name from being searched for in PATH, and a relative one from
    // depending on the working directory set below.
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(info.absolutePath());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (errorText) {
            *errorText = process.errorString();
            // The caller gets a readable reason even when QProcess has none.
            if (errorText->isEmpty())
                *errorText = QStringLiteral("Failed to start %1").arg(program);
        }
        return false;
    }
    return true;
}
