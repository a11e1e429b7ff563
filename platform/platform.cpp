/*
 * Answers a few questions about the system through POSIX calls and one Qt platform hook. The
 * functions are independent of each other and need no set-up, except that the window activation
 * hook depends on the running platform integration. Failures come back as a return value or a
 * fallback.
 */
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

QString loginName()
{
    // The account database is asked first, by effective user ID; the USER variable, which anyone
    // can set, is only the fallback.
    if (const passwd *pw = getpwuid(geteuid())) {
        if (pw->pw_name && *pw->pw_name)
            return QString::fromLocal8Bit(pw->pw_name);
    }
    const QByteArray user = qgetenv("USER");
    return user.isEmpty() ? QStringLiteral("user") : QString::fromLocal8Bit(user);
}

bool setFileTimes(const QString &path, const QDateTime &time, QString *errorText)
{
    timespec times[2];
    if (time.isValid()) {
        // Through epoch milliseconds, so the zone's own summer-time rules apply.
        const qint64 ms = time.toMSecsSinceEpoch();
        timespec t;
        t.tv_sec = static_cast<time_t>(ms / 1000);
        t.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
        // Times before 1970 leave a negative remainder, which utimensat() refuses. For -1500 ms
        // the division gives -1 s and -500000000 ns, which becomes -2 s and +500000000 ns.
        if (t.tv_nsec < 0) {
            t.tv_sec -= 1;
            t.tv_nsec += 1000000000L;
        }
        times[0] = t;
        times[1] = t;
    } else {
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_NOW;
        times[1] = times[0];
    }
    const QByteArray native = QFile::encodeName(path);
    if (utimensat(AT_FDCWD, native.constData(), times, 0) != 0) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

QString memoryFolder()
{
    static const QString folder = [] {
        const QString shm = QStringLiteral("/dev/shm");
        // Creating files in a folder takes both write and search permission.
        return access(QFile::encodeName(shm).constData(), W_OK | X_OK) == 0 ? shm : QDir::tempPath();
    }();
    return folder;
}

bool processExists(qint64 pid)
{
    // Zero and negative IDs would address process groups in kill(), and an ID too large for pid_t
    // would be cut down to another process's.
    if (pid <= 0 || pid != static_cast<pid_t>(pid))
        return false;
    // Signal 0 is only checked, never sent; a process of another user
    // answers "not permitted" and still exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool allowWindowActivation()
{
    using ActivationFn = void (*)(int);
    QFunctionPointer fn = QGuiApplication::platformFunction(QByteArrayLiteral("WindowsSetWindowActivationBehavior"));
    if (!fn)
        return false;
    reinterpret_cast<ActivationFn>(fn)(1); // always activate
    return true;
}

} // namespace Platform
