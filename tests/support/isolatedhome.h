#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// A throw-away home for one test or bench process: HOME and the XDG folders
// point into a temporary folder "<prefix>-XXXXXX", so nothing the process
// runs reads or writes the real user's settings and data. Made on the first
// call and removed when the process ends, also through exit().
namespace IsolatedHome {

inline QTemporaryDir *&folder()
{
    static QTemporaryDir *home = nullptr;
    return home;
}

inline QString make(const QString &prefix)
{
    QTemporaryDir *&home = folder();
    if (!home) {
        home = new QTemporaryDir(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("-XXXXXX"));
        const QByteArray path = QFile::encodeName(home->path());
        qputenv("HOME", path);
        qputenv("XDG_CONFIG_HOME", path + "/.config");
        qputenv("XDG_DATA_HOME", path + "/.local/share");
        qputenv("XDG_CACHE_HOME", path + "/.cache");
        qputenv("XDG_RUNTIME_DIR", path + "/.runtime");
        QDir().mkpath(home->path() + QStringLiteral("/.runtime"));
        QFile::setPermissions(home->path() + QStringLiteral("/.runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        std::atexit([] {
            delete folder();
            folder() = nullptr;
        });
    }
    return home->path();
}

// The folder made, or an empty text before the first make().
inline QString path()
{
    return folder() ? folder()->path() : QString();
}

} // namespace IsolatedHome
