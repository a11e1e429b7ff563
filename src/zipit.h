#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The application's zip component: catalogue, configuration, supplier and
// advertisement data arrive as archives; order and log backups leave as
// archives. Failures are a false result plus an error text and a debug
// message; nothing is thrown out of here.
//
// Archives come from outside, so extraction keeps every entry inside the
// destination folder, writes each file whole or not at all, and refuses
// entries whose sizes are beyond reason before reading them.
class Zipit
{
public:
    Zipit() = delete;

    // Extracts `zipFile` into `folder`. With keepTimes, a file already there
    // that is as new as the entry or newer is left alone, and written files
    // get the entry's time. `written` receives the paths written;
    // `skipFolders` names folder entries (ending "/") not to create.
    static bool unzip(const QString &zipFile, const QString &folder, QStringList *written, bool keepTimes,
                      const QStringList *skipFolders = nullptr, QString *errorText = nullptr);
    static bool unzip(const QString &zipFile, const QString &folder, QString *errorText = nullptr);
    static bool unzipNoFileTime(const QString &zipFile, const QString &folder, QString *errorText = nullptr);

    // Packs the files below `folder` (hidden ones not included) into
    // `zipFile`, names relative to the folder. An entry whose name equals
    // one of `leaveOut` ignoring case is skipped with all below it.
    static bool zipDir(const QString &folder, const QString &zipFile, const QStringList &leaveOut,
                       QString *errorText = nullptr);
    static bool zipDir(const QString &folder, const QString &zipFile, QString *errorText = nullptr);

    static bool setModified(const QString &path, const QDateTime &time);

    // Limits on what one archive may unpack to, checked against the
    // central directory before anything is read and again while reading.
    static constexpr qint64 maxEntrySize = 64LL * 1024 * 1024;
    static constexpr qint64 maxTotalSize = 512LL * 1024 * 1024;
};
