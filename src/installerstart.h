#pragma once

#include <QMutex>
#include <QString>

// Starting a downloaded installer. It is code from outside, so it is
// started only when its SHA-256 is the one published beside it in the
// version file (key "sha256" of the group "VelaMobile" in {data}/vchk.ini).
// Without a published value the user is shown where the file is and
// decides; a file that differs from the published value, or a value that is
// not a SHA-256 at all, is never started.
class InstallerStart
{
public:
    InstallerStart() = delete;

    enum Check {
        Verified,     // the file's SHA-256 is the published one
        NotPublished, // the version file holds no value for it
        Mismatch,     // a value is published and the file is not that
        Unreadable    // the file cannot be read
    };

    // Guards {data}/vchk.ini and {data}/tmpInstaller.exe in the whole
    // process: a version check on its worker thread replaces the first and
    // deletes the second, while an installer is fetched, checked and started
    // on the GUI thread.
    static QMutex &filesLock();
    // How long the GUI thread waits for the lock before it gives up.
    static constexpr int lockWaitMs = 30000;

    static QString versionFile(const QString &dataFolder);
    static QString installerFile(const QString &dataFolder);

    // The published SHA-256 in lower case; empty when none is published.
    static QString publishedSha256(const QString &versionFile);
    static Check check(const QString &file, const QString &versionFile);

    // Checks the file against the version file of the data folder, asks
    // when nothing is published, and starts it detached with no arguments.
    // True when it was started; otherwise the user has been told why (or
    // said no). Call with filesLock() held.
    static bool start(const QString &file);

    // What must not be lost when the application ends for an installer:
    // the open order is saved and the settings are written out.
    static void prepareExit();
};
