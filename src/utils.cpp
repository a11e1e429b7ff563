#include "utils.h"

#include "appsettings.h"
#include "atomicfile.h"
#include "clock.h"
#include "filestamp.h"
#include "logrotate.h"
#include "platform.h"
#include "settings.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

AppSettings *Utils::settings = nullptr;
QString Utils::dataFolder;
QString Utils::logsFolder;
QString Utils::catalogueFolder;
QString Utils::productsFolder;
QString Utils::cfgFolder;
QString Utils::ordersFolder;
QStringList Utils::stateFolders;
double Utils::vatRate = 20.0;
QString Utils::lastError;
QString Utils::appName;
QRegularExpression Utils::emailRegex(QStringLiteral("^[a-z0-9._%~+-]+@[a-z0-9.-]+\\.[a-z]{2,}$"),
                                     QRegularExpression::CaseInsensitiveOption);

namespace {

// Held for the whole run by the instance that owns the data folder's scratch
// files; a second start that cannot take it leaves tmp/ alone, since the
// running instance may have a supplier export or a zipped log in there.
QLockFile *s_tmpLock = nullptr;
QString s_tmpLockPath;

bool ownsTmpFolder(const QString &dataFolder)
{
    const QString lockPath = dataFolder + QStringLiteral("/.tmp.lock");
    if (s_tmpLock && s_tmpLockPath == lockPath)
        return s_tmpLock->isLocked();
    delete s_tmpLock;
    s_tmpLockPath = lockPath;
    s_tmpLock = new QLockFile(lockPath);
    s_tmpLock->setStaleLockTime(0);
    return s_tmpLock->tryLock(0);
}

// A sync puts a new catalogue or configuration tree in the place of the old
// one in two renames, with the old one aside as "<name>.save" between them.
// Ended there, it leaves nothing under the name, and the tree aside is the
// last whole one, which the stamp in the settings still describes: it goes
// back, so that a start without a connection still has its catalogue.
void restoreTreesLeftAside(const QString &dataFolder)
{
    const QFileInfoList aside = QDir(dataFolder).entryInfoList({QStringLiteral("*.save")},
                                                               QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &fi : aside) {
        const QString tree = fi.absoluteFilePath().chopped(5);
        if (QFileInfo::exists(tree) || QFileInfo(tree).isSymLink())
            continue;
        if (QDir().rename(fi.absoluteFilePath(), tree))
            qInfo().noquote() << "Put back" << tree << "left aside by a sync that did not finish";
        else
            qCritical().noquote() << "Cannot put back" << tree << "left aside by a sync that did not finish";
    }
}


void removeLeftover(const QFileInfo &fi)
{
    if (QFile::remove(fi.filePath()))
        qInfo().noquote() << "Removed a leftover save file" << fi.filePath();
    else
        qInfo().noquote() << "Cannot remove the leftover save file" << fi.filePath();
}

// Below `folder`, but for the folders in `skipped`, which have rules of
// their own.
void removeDataSaveLeftovers(const QString &folder, const QStringList &skipped, const QDateTime &before)
{
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &fi : files) {
        if (Utils::isDataSaveLeftover(fi.fileName()) && fi.lastModified() < before)
            removeLeftover(fi);
    }
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &fi : folders) {
        if (!skipped.contains(QDir::cleanPath(fi.absoluteFilePath())))
            removeDataSaveLeftovers(fi.absoluteFilePath(), skipped, before);
    }
}

// The copies that saves cut short left in the order state folders would be
// posted, listed or transferred as orders of their own; elsewhere in the data
// folder they pile up after every crash, an installer's or a catalogue
// archive's size each, and nothing else ever removes them. Only the instance
// that holds the data folder does, and only those older than a minute, so a
// save of this moment is never cut.
void removeSaveLeftovers(const QString &dataFolder)
{
    const QDateTime before = Clock::now().addSecs(-60);
    for (const QString &folder : Utils::distinctStateFolders()) {
        const QDir dir(folder);
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &fi : files) {
            if (Utils::isSaveLeftover(fi.fileName()) && fi.lastModified() < before)
                removeLeftover(fi);
        }
    }
    // tmp/ is emptied on its own.
    const QStringList skipped{QDir::cleanPath(QDir(Utils::ordersFolder).absolutePath()),
                              QDir::cleanPath(QDir(dataFolder + QStringLiteral("/tmp")).absolutePath())};
    removeDataSaveLeftovers(dataFolder, skipped, before);
}

QString baseNameToFirstDot(const QString &path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

} // namespace

bool Utils::mkfolder(const QString &path)
{
    if (QDir(path).exists() || QDir().mkpath(path))
        return true;
    qCritical() << "failed to create" << path;
    return false;
}

void Utils::init()
{
    emailRegex.optimize();

    if (!settings)
        settings = new AppSettings();

    Settings::set_version(buildVersion());
    settings->setValue(QStringLiteral("ver"), buildVersionNumber());
    settings->sync();

    vatRate = Settings::vatPercent();

    dataFolder = settings->stringValue(QStringLiteral("datapath"));
    if (dataFolder.isEmpty()) {
        const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
        dataFolder = locations.value(0);
    }
    if (!QDir(dataFolder).exists() && !QDir().mkpath(dataFolder))
        qCritical() << "failed to create" << dataFolder;

    logsFolder = dataFolder + QStringLiteral("/logs");
    mkfolder(logsFolder);

    Settings::set_catalogueLayout3(true);

    catalogueFolder = dataFolder + QStringLiteral("/V3VelaData");
    productsFolder = catalogueFolder + QStringLiteral("/Products");
    cfgFolder = dataFolder + QStringLiteral("/VelaCfg");
    const bool ownsData = ownsTmpFolder(dataFolder);
    if (ownsData)
        restoreTreesLeftAside(dataFolder);
    // A fresh folder must get the whole catalogue or configuration, not only
    // what changed since the stamps the settings still hold. The stamp is
    // cleared and stored before the folder is made: a start ended between
    // the two would leave a folder that the next start takes for a synced
    // one, and the next sync would fetch only changes into it.
    for (const auto &tree : {std::make_pair(catalogueFolder, QStringLiteral("V3VelaData")),
                             std::make_pair(cfgFolder, QStringLiteral("VelaCfg"))}) {
        if (QDir(tree.first).exists())
            continue;
        settings->setValue(tree.second, QString());
        settings->sync();
        QDir().mkpath(tree.first);
    }

    ordersFolder = dataFolder + QStringLiteral("/Orders/");
    stateFolders = QStringList{QString(), QStringLiteral("in/"), QString(), QStringLiteral("post/"),
                               QStringLiteral("posted/"), QStringLiteral("xfer/"), QString(),
                               QStringLiteral("b/"), QStringLiteral("posted/")};

    if (Settings::appointmentTypes().isEmpty())
        Settings::set_appointmentTypes(Settings::defaultAppointmentTypes());

    const QString tmp = dataFolder + QStringLiteral("/tmp");
    if (QDir(tmp).exists()) {
        if (ownsData) {
            QDir dir(tmp);
            const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QString &f : files)
                dir.remove(f);
        }
    } else if (!QDir().mkpath(tmp)) {
        qDebug() << "Failed to mkdir: " << tmp;
    }

    QDir().mkpath(dataFolder + QStringLiteral("/db"));
    for (const QString &folder : distinctStateFolders())
        QDir().mkpath(folder);
    if (ownsData)
        removeSaveLeftovers(dataFolder);
    QDir().mkpath(dataFolder + QStringLiteral("/st"));
    settings->sync();

    const int verb = Settings::verboseLogRestart();
    if (verb > 0) {
        verboseLogging = true;
        qDebug() << "verbose logging enabled";
        if (verb == 1) {
            settings->remove(Settings::verboseLogRestartKey());
            settings->sync();
        }
    }
}

bool Utils::copyFileAtomic(const QString &source, const QString &target, QString *errorText)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = in.errorString();
        return false;
    }
    AtomicFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    char buf[65536];
    while (true) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0) {
            out.cancelWriting();
            if (errorText)
                *errorText = in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buf, n) != n) {
            const QString err = out.errorString();
            out.cancelWriting();
            if (errorText)
                *errorText = err;
            return false;
        }
    }
    if (!out.commit()) {
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    return true;
}

bool Utils::backupFile(const QString &file, const QString &name)
{
    lastError.clear();
    const QString base = baseNameToFirstDot(name.isEmpty() ? file : name);
    const QString backupPath = ordersFolder + QStringLiteral("b/") + base + QStringLiteral("-b");

    // The copy goes to a temporary name and is renamed over the old backup,
    // so a failed copy never leaves the order without any backup.
    QString err;
    if (!copyFileAtomic(file, backupPath, &err)) {
        lastError = QStringLiteral("Failed to copy backup") + backupPath + err;
        qInfo() << lastError;
        return false;
    }
    if (!setModified(backupPath)) {
        lastError = QStringLiteral("Failed to copy backup") + backupPath + QStringLiteral("cannot set the file time");
        qInfo() << lastError;
        return false;
    }
    return true;
}

bool Utils::moveFile(const QString &source, const QString &target, bool backup)
{
    lastError.clear();
    if (source == target)
        return true;

    if (backup && !backupFile(source, target))
        return false;

    // The source is looked for before the target is removed: a move whose
    // source has gone must not delete the file it would have replaced.
    if (!QFileInfo::exists(source)) {
        lastError = QStringLiteral("moveFile: src does not exist") + source;
        qDebug() << lastError;
        return false;
    }

    QFile targetFile(target);
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        if (!targetFile.remove()) {
            lastError = QStringLiteral("moveFile: Failed to remove") + target + targetFile.errorString();
            qDebug() << lastError;
            return false;
        }
    }

    QFile src(source);
    if (src.rename(target)) {
        setModified(target);
        return true;
    }
    lastError = QStringLiteral("moveFile: Failed to rename ") + source + QStringLiteral(" to ") + target + src.errorString();
    qDebug() << lastError;
    if (!QFileInfo::exists(source) && QFileInfo::exists(target)) {
        qCritical() << "moveFile IT WORKED!!!";
        setModified(target);
        lastError.clear();
        return true;
    }
    return false;
}

bool Utils::copyFilesToDir(const QString &sourceFolder, const QString &targetFolder,
                           const QString &nameFilter, const QString &prefix)
{
    QDir src(sourceFolder);
    const QStringList files = src.entryList(QStringList{nameFilter}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    bool ok = true;
    for (const QString &name : files) {
        const QString target = targetFolder + QLatin1Char('/') + prefix + name;
        QFile f(src.filePath(name));
        if (QFileInfo::exists(target) || !f.copy(target)) {
            qDebug() << "Failed to copy " << name << (QFileInfo::exists(target) ? QStringLiteral("target exists") : f.errorString());
            ok = false;
        }
    }
    return ok;
}

bool Utils::setModified(const QString &path, const QDateTime &time)
{
    if (!QFileInfo::exists(path))
        return false;
    QString err;
    if (!time.isValid()) {
        if (!Platform::setFileTimes(path, Clock::now(), &err)) {
            qDebug() << "utime failed:" << path << err;
            return false;
        }
        return true;
    }
    // The time goes through the zone's own rules, so a file stamped in summer
    // does not move by an hour.
    if (!Platform::setFileTimes(path, time, &err)) {
        qDebug() << "utime failed -" << path << err;
        return false;
    }
    return true;
}

QDateTime Utils::fileLastModified(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return QDateTime();
    return fi.lastModified();
}

namespace {

// The JSON reader takes a raw NUL inside a string as the character, but it
// orders and de-duplicates an object's keys as if the key ended there: two
// keys alike up to their first raw NUL are taken for one, the first is lost
// and the rest can no longer be looked up. Written as an escape, a NUL is
// read as the same character and its key is kept like any other. A NUL
// outside a string is left as it is, which the reader refuses either way.
QByteArray withNulsInStringsEscaped(const QByteArray &data)
{
    if (!data.contains('\0'))
        return data;
    QByteArray out;
    out.reserve(data.size() + 64);
    bool inString = false;
    for (int i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (inString && c == '\0') {
            out.append("\\u0000");
            continue;
        }
        out.append(c);
        if (inString && c == '\\' && i + 1 < data.size())
            out.append(data.at(++i)); // an escaped character, as it stands
        else if (c == '"')
            inString = !inString;
    }
    return out;
}

} // namespace

bool Utils::dataToJsonObject(const QByteArray &data, QJsonObject &out)
{
    QJsonDocument doc;
    QString error;
    if (data.startsWith("qbjs")) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        doc = QJsonDocument::fromBinaryData(data, QJsonDocument::Validate);
        QT_WARNING_POP
        if (doc.isNull())
            error = QStringLiteral("invalid binary json");
    } else {
        QJsonParseError pe;
        doc = QJsonDocument::fromJson(withNulsInStringsEscaped(data), &pe);
        if (doc.isNull())
            error = pe.errorString();
    }
    if (doc.isNull()) {
        qDebug() << "dataToJsonObject: Invalid json data" << error;
        return false;
    }
    out = doc.isObject() ? doc.object() : QJsonObject();
    return true;
}

QVariant Utils::fileJsonValue(const QString &path, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qCritical() << "fileJsonValue: Couldn't open order." << path;
        return QVariant();
    }
    QJsonObject obj;
    if (!dataToJsonObject(f.readAll(), obj)) {
        qDebug() << "!Invalid file, fileJsonValue() loadDoc.isNull" << path;
        return QVariant();
    }
    if (!obj.contains(key))
        return QVariant();
    return obj.value(key).toVariant();
}

QString Utils::stateFolder(int state)
{
    return ordersFolder + stateFolders.value(state);
}

QStringList Utils::distinctStateFolders()
{
    QStringList folders;
    for (const QString &f : qAsConst(stateFolders)) {
        const QString folder = ordersFolder + f;
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QString Utils::orderFilePath(int state, const QString &orderID)
{
    if (!isSafePathElement(orderID))
        return QString();
    return stateFolder(state) + orderID;
}

QVariant Utils::orderFileValue(const QString &fileName, int state, const QString &key)
{
    const QString path = orderFilePath(state, fileName);
    if (path.isEmpty())
        return QVariant();
    return fileJsonValue(path, key);
}

QStringList Utils::fileListRecursive(const QString &folder, const QString &skip)
{
    QStringList result;
    QDir dir(folder);
    if (!dir.exists())
        return result;
    if (!skip.isEmpty() && QDir::cleanPath(dir.absolutePath()).endsWith(skip))
        return result;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                                                    QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &fi : entries) {
        if (fi.isDir()) {
            // Links to folders are not followed: they could lead out of the
            // tree or round in a circle.
            if (!fi.isSymLink())
                result += fileListRecursive(fi.absoluteFilePath(), skip);
        } else {
            result << fi.absoluteFilePath();
        }
    }
    return result;
}

QStringList Utils::dirEntries(const QString &folder, QDir::Filters filters)
{
    return QDir(folder).entryList(filters, QDir::Name | QDir::IgnoreCase);
}

namespace {

struct KeptListing
{
    FileStamp stamp;
    QStringList names;
};

QMutex keptListingsLock;
QHash<QString, KeptListing> keptListings;

} // namespace

QStringList Utils::keptEntryList(const QString &folder, const QStringList &nameFilters, QDir::Filters filters,
                                 QDir::SortFlags sort)
{
    const FileStamp stamp = FileStamp::of(folder);
    const QString key = folder + QLatin1Char('\n') + nameFilters.join(QLatin1Char('\n')) + QLatin1Char('\n')
                        + QString::number(int(filters)) + QLatin1Char(' ') + QString::number(int(sort));
    {
        const QMutexLocker lock(&keptListingsLock);
        const auto kept = keptListings.constFind(key);
        if (kept != keptListings.constEnd() && kept->stamp == stamp)
            return kept->names;
    }
    const QStringList names = QDir(folder).entryList(nameFilters, filters, sort);
    // A folder changed within the file system's time resolution of now may
    // change again without a new stamp: its names are not kept.
    if (stamp.isRecent())
        return names;
    const QMutexLocker lock(&keptListingsLock);
    if (keptListings.size() >= 512)
        keptListings.clear();
    keptListings.insert(key, KeptListing{stamp, names});
    return names;
}

bool Utils::isSaveLeftover(const QString &name)
{
    // QSaveFile writes "<target>.XXXXXX" and renames it over the target.
    static const QRegularExpression leftover(QStringLiteral("^[^.]+\\.[A-Za-z0-9]{6}$"));
    return leftover.match(name).hasMatch();
}

// What a single-file write cut short leaves beside its file anywhere else
// in the data folder: "<name>.<extension>.XXXXXX". Every file written whole
// there (archives, catalogue and configuration files, the version file and
// the installer, the logs, the product database) has an extension, so a
// file of the platform's own, such as "desktop.ini", never reads as one.
// The account's own files keep their names, and one may end in a word of
// six letters ("colours.list.backup"): a tail of letters of one case alone
// is never taken for the writer's random one. The few leftovers whose
// random tail happens to look so stay, which costs only their room.
bool Utils::isDataSaveLeftover(const QString &name)
{
    static const QRegularExpression leftover(QStringLiteral("^.+\\.[^.]+\\.[A-Za-z0-9]{6}$"));
    static const QRegularExpression word(QStringLiteral("\\.([a-z]{6}|[A-Z]{6})$"));
    return leftover.match(name).hasMatch() && !word.match(name).hasMatch();
}

QStringList Utils::orderFileNames(const QString &folder)
{
    QStringList names = dirEntries(folder, QDir::Files);
    names.erase(std::remove_if(names.begin(), names.end(), &isSaveLeftover), names.end());
    return names;
}

QStringList Utils::csvTableNames(const QString &folder)
{
    auto listCsv = [](const QString &f) {
        QStringList names = keptEntryList(f, QStringList{QStringLiteral("*.csv")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (QString &n : names)
            n.chop(4);
        return names;
    };
    QStringList names = listCsv(folder);
    if (!names.isEmpty() || !folder.contains(QLatin1String("V3VelaData")))
        return names;

    QString partner = folder;
    partner.replace(QLatin1String("V3VelaData"), QLatin1String("Vela Partners"));
    const int at = partner.indexOf(QLatin1String("Products/"));
    if (at < 0)
        return names;
    const QString head = partner.left(at);
    QString tail = partner.mid(at + 9);
    removePartnerPrefix(tail);
    return listCsv(head + QStringLiteral("Products/__") + tail);
}

bool Utils::removeDir(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::AllDirs | QDir::NoDotAndDotDot,
                                                    QDir::DirsFirst);
    for (const QFileInfo &fi : entries) {
        bool ok;
        if (fi.isDir() && !fi.isSymLink())
            ok = removeDir(fi.absoluteFilePath());
        else
            ok = QFile::remove(fi.absoluteFilePath()); // a link is removed, never followed
        if (!ok)
            return false;
    }
    return QDir().rmdir(dir.absolutePath());
}

QString Utils::buildVersion()
{
    return QStringLiteral("%1.%2.%3").arg(VELA_VERSION_MAJOR).arg(VELA_VERSION_MINOR).arg(VELA_VERSION_PATCH);
}

int Utils::buildVersionNumber()
{
    return VELA_VERSION_MAJOR * 10000 + VELA_VERSION_MINOR * 100 + VELA_VERSION_PATCH;
}

QString Utils::getVersion()
{
    return Settings::version();
}

void Utils::updateLastLaunch()
{
    Settings::set_lastLaunchVersion(getVersion());
}

bool Utils::isSafePathElement(const QString &name)
{
    // One pass: every catalogue file a price is read from is checked, a
    // dozen times per item priced.
    if (name.isEmpty())
        return false;
    const QChar *c = name.constData();
    const int n = name.size();
    for (int i = 0; i < n; ++i) {
        const ushort u = c[i].unicode();
        if (u == '/' || u == '\\' || u == ':' || u == 0)
            return false;
        if (u == '.' && i + 1 < n && c[i + 1].unicode() == '.')
            return false;
    }
    return !(n == 1 && c[0] == QLatin1Char('.'));
}

QString Utils::findCaseAware(const QString &folder, const QString &name)
{
    if (!isSafePathElement(name))
        return QString();
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = keptEntryList(folder, {}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + e;
    }
    return exact;
}
