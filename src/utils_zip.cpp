/*
 * Forwards zip work to Zipit, whose result and error text go back unchanged; the two unpacking
 * calls first log their target.
 */
#include "utils.h"

#include "zipit.h"

#include <QDebug>
#include <QDir>

namespace {
QString lastTwoSections(const QString &folder)
{
    // cleanPath drops a trailing slash, so "/a/b/c/" logs "b/c", not "c/".
    return QDir::cleanPath(folder).section(QLatin1Char('/'), -2);
}
} // namespace

bool Utils::unzip(const QString &zipFile, const QString &folder, QString *errorText)
{
    qInfo() << "unZipIng:" << lastTwoSections(folder);
    return Zipit::unzip(zipFile, folder, errorText);
}

bool Utils::unzipNoFileTime(const QString &zipFile, const QString &folder, QString *errorText)
{
    qInfo() << "unzipNoFileTime:" << lastTwoSections(folder);
    return Zipit::unzipNoFileTime(zipFile, folder, errorText);
}

// Source folder first, unlike the unzip calls; swapped arguments would still compile.
bool Utils::zipDir(const QString &folder, const QString &zipFile, QString *errorText)
{
    return Zipit::zipDir(folder, zipFile, errorText);
}
