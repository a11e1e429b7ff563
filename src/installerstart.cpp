/*
 * Decides whether a downloaded installer may run, and launches it. start() hands the file and the
 * data folder's version file to check(), which compares the published checksum with one computed
 * from the file's bytes; the verdict then leads to a launch, a question or a refusal. Nothing here
 * takes filesLock() itself, so the caller must hold it across the whole of start(), or either file
 * could change between the check and the launch. start() does not call prepareExit().
 */
#include "installerstart.h"

#include "appglobals.h"
#include "appsettings.h"
#include "inifile.h"
#include "processlauncher.h"
#include "userprompt.h"
#include "utils.h"
#include "velaorder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString checkTitle = QStringLiteral("Installer Check");

QString shownPath(const QString &file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

} // namespace

QMutex &InstallerStart::filesLock()
{
    static QMutex lock;
    return lock;
}

QString InstallerStart::versionFile(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/vchk.ini");
}

QString InstallerStart::installerFile(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/tmpInstaller.exe");
}

QString InstallerStart::publishedSha256(const QString &versionFile)
{
    // A missing version file gives the same empty text as a missing key, so check() reports
    // NotPublished for both.
    if (!QFileInfo(versionFile).isFile())
        return QString();
    // Lower case matters: check() compares this text exactly with toHex(), which writes a-f in
    // lower case.
    return IniFile(versionFile).text(QStringLiteral("VelaMobile/sha256")).trimmed().toLower();
}

InstallerStart::Check InstallerStart::check(const QString &file, const QString &versionFile)
{
    const QString published = publishedSha256(versionFile);
    QFile f(file);
    // Tried before the published value is judged, so a file that cannot be opened is refused even
    // when no checksum exists, and the user is not asked about it.
    if (!f.open(QIODevice::ReadOnly))
        return Unreadable;
    if (published.isEmpty())
        return NotPublished;
    // A value of 63 digits, say, ends as Mismatch and not as NotPublished, which would let the
    // user start the file anyway.
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
    if (!sha256.match(published).hasMatch())
        return Mismatch;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return Unreadable;
    return QString::fromLatin1(hash.result().toHex()) == published ? Verified : Mismatch;
}

bool InstallerStart::start(const QString &file)
{
    const Check verdict = check(file, versionFile(Utils::dataFolder));
    qInfo().noquote() << "installer check" << QFileInfo(file).fileName() << int(verdict);
    // Only Verified, or NotPublished with the user's consent, gets past this switch to the launch.
    switch (verdict) {
    case Verified:
        break;
    case NotPublished:
        if (!UserPrompt::instance()->confirm(
                checkTitle, QStringLiteral("The installer was saved as:\n%1\nNo checksum is published for it, so it "
                                           "cannot be checked.\nDo you want to start it?")
                                .arg(shownPath(file))))
            return false;
        break;
    case Mismatch:
        UserPrompt::instance()->critical(
            checkTitle, QStringLiteral("The installer was not started: it is not the published installer.\nIt was "
                                       "saved as:\n%1\nPlease use the website to update.")
                            .arg(shownPath(file)));
        return false;
    case Unreadable:
        UserPrompt::instance()->critical(
            checkTitle, QStringLiteral("The installer was not started: it could not be read.\n%1\nPlease use the "
                                       "website to update.")
                            .arg(shownPath(file)));
        return false;
    }

    QString why;
    if (!ProcessLauncher::instance()->startDetached(QFileInfo(file).absoluteFilePath(), QStringList(), &why)) {
        qCritical().noquote() << "installer not started" << why;
        UserPrompt::instance()->critical(
            QStringLiteral("Installer Error"),
            QStringLiteral("The installer could not be started: %1\nPlease use the website to update.").arg(why));
        return false;
    }
    return true;
}

void InstallerStart::prepareExit()
{
    // Saving comes first so that any setting changed by it is still covered by the sync.
    if (AppGlobals::currentOrder)
        AppGlobals::currentOrder->saveOrder();
    if (Utils::settings)
        Utils::settings->sync();
}
