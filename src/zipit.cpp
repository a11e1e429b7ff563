#include "zipit.h"

#include "atomicfile.h"
#include "utils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <zip.h>

namespace {

// Owns an open libzip archive for the length of one call.
class ZipHandle
{
public:
    explicit ZipHandle(zip_t *za) : m_za(za) {}
    ~ZipHandle()
    {
        if (m_za)
            zip_discard(m_za);
    }
    ZipHandle(const ZipHandle &) = delete;
    ZipHandle &operator=(const ZipHandle &) = delete;
    zip_t *get() const { return m_za; }
    // Writes the archive; afterwards the handle is gone either way.
    bool close(QString *error)
    {
        if (zip_close(m_za) == 0) {
            m_za = nullptr;
            return true;
        }
        *error = QString::fromLocal8Bit(zip_strerror(m_za));
        return false;
    }

private:
    zip_t *m_za;
};

// The end-of-central-directory record lies within the last 64 KiB + 22
// bytes (its comment is at most 65535 bytes). Looking for it first tells a
// file that is not an archive at all from a damaged one.
void checkEndRecord(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        throw std::runtime_error("bad zip");
    const qint64 tail = qMin<qint64>(f.size(), 65535 + 22);
    if (!f.seek(f.size() - tail))
        throw std::runtime_error("bad zip");
    const QByteArray bytes = f.read(tail);
    for (int i = bytes.size() - 22; i >= 0; --i) {
        if (bytes.at(i) == 'P' && bytes.at(i + 1) == 'K' && bytes.at(i + 2) == 5 && bytes.at(i + 3) == 6)
            return;
    }
    throw std::runtime_error("didn't find end of central directory signature");
}

// Whether an entry name stays below the destination: relative, made of
// plain path elements only (no "..", backslash, drive, control character
// or empty element).
bool isSafeEntryName(const QString &name)
{
    QString rel = name;
    if (rel.endsWith(QLatin1Char('/')))
        rel.chop(1);
    if (rel.isEmpty())
        return false;
    // Control characters make no file name on Windows, and a folder holding
    // such a file could never be packed again (the archive writer refuses
    // the name).
    for (const QChar c : qAsConst(rel)) {
        if (c.unicode() < 0x20)
            return false;
    }
    const QStringList parts = rel.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (!Utils::isSafePathElement(p))
            return false;
    }
    return true;
}

bool isInside(const QString &canonicalFolder, const QString &canonicalPath)
{
    return !canonicalFolder.isEmpty()
        && (canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + QLatin1Char('/')));
}

// A folder already in the destination may be a link to somewhere else;
// whatever is created or written below it must still resolve inside.
bool resolvesInside(const QString &canonicalFolder, const QString &path)
{
    QFileInfo fi(path);
    while (!fi.exists()) {
        const QString parent = fi.absolutePath();
        if (parent == fi.absoluteFilePath())
            return false;
        fi = QFileInfo(parent);
    }
    return isInside(canonicalFolder, fi.canonicalFilePath());
}

QByteArray readEntry(zip_t *za, zip_uint64_t index, qint64 declared)
{
    zip_file_t *zf = zip_fopen_index(za, index, 0);
    if (!zf)
        throw std::runtime_error("file couldn't be read");
    QByteArray data(int(declared), Qt::Uninitialized);
    qint64 got = 0;
    bool ok = true;
    for (;;) {
        if (got == declared) {
            // One more read meets the end of the entry, where its CRC is
            // checked, or shows data beyond the size it declared.
            char extra;
            const zip_int64_t n = zip_fread(zf, &extra, 1);
            ok = (n == 0);
            break;
        }
        const zip_int64_t n = zip_fread(zf, data.data() + got, zip_uint64_t(declared - got));
        if (n <= 0) {
            ok = false;
            break;
        }
        got += n;
    }
    if (zip_fclose(zf) != 0)
        ok = false;
    if (!ok)
        throw std::runtime_error("file couldn't be read");
    return data;
}

struct EntryPlan {
    zip_uint64_t index;
    QString name;
    qint64 size;
    QDateTime time;
};

void failWith(QString *errorText, const QString &text)
{
    qDebug().noquote() << text;
    if (errorText)
        *errorText = text;
}

bool unzipImpl(const QString &zipFile, const QString &folder, QStringList *written, bool keepTimes,
               const QStringList *skipFolders, QString *errorText)
{
    checkEndRecord(zipFile);
    int zerr = 0;
    ZipHandle za(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &zerr));
    if (!za.get())
        throw std::runtime_error("bad zip");

    // Every entry is checked before anything is written, so a hostile or
    // oversized archive leaves the destination as it was.
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    QVector<EntryPlan> plan;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            throw std::runtime_error("bad zip");
        const QString name = QString::fromUtf8(raw);
        if (name.isEmpty())
            continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw std::runtime_error("file couldn't be read");
        if (!isSafeEntryName(name)) {
            failWith(errorText, QStringLiteral("Failed to extract ") + name);
            return false;
        }
        const qint64 size = qint64(st.size);
        total += size;
        if (st.size > zip_uint64_t(Zipit::maxEntrySize) || total > Zipit::maxTotalSize) {
            qDebug() << "zip entry too large:" << name << st.size;
            failWith(errorText, QStringLiteral("Failed to extract ") + name);
            return false;
        }
        QDateTime time;
        if (st.valid & ZIP_STAT_MTIME)
            time = QDateTime::fromSecsSinceEpoch(qint64(st.mtime)); // local time, libzip read it so
        plan.append({zip_uint64_t(i), name, size, time});
    }

    const QString destination = QDir(folder).absolutePath();
    if (!QFileInfo::exists(destination) && !QDir().mkdir(destination)) {
        if (errorText)
            *errorText = QStringLiteral("Failed to create folder for %1").arg(QDir::cleanPath(folder).section(QLatin1Char('/'), -1));
        qDebug() << "Failed to mkdir" << folder;
    }

    for (const EntryPlan &e : plan) {
        const QString target = destination + QLatin1Char('/') + e.name;
        if (!QFileInfo::exists(destination))
            QDir().mkpath(destination);
        const QString canonicalDestination = QFileInfo(destination).canonicalFilePath();

        if (e.name.endsWith(QLatin1Char('/'))) {
            if (skipFolders && skipFolders->contains(e.name))
                continue;
            if (!resolvesInside(canonicalDestination, target)) {
                failWith(errorText, QStringLiteral("Failed to extract ") + e.name);
                return false;
            }
            if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
                qDebug() << "Failed to mkdir" << destination << "|" << e.name;
            continue;
        }

        const QString parent = QFileInfo(target).absolutePath();
        if (!resolvesInside(canonicalDestination, parent)) {
            failWith(errorText, QStringLiteral("Failed to extract ") + e.name);
            return false;
        }
        if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
            qDebug() << "Failed to mkpath" << parent;
        const QFileInfo targetInfo(target);
        // A link in the destination would carry the write elsewhere.
        if (targetInfo.isSymLink() || !resolvesInside(canonicalDestination, parent)) {
            failWith(errorText, QStringLiteral("Failed to extract ") + e.name);
            return false;
        }

        if (keepTimes && e.time.isValid() && targetInfo.exists() && targetInfo.lastModified() >= e.time)
            continue;

        const QByteArray data = readEntry(za.get(), e.index, e.size);
        AtomicFile out(target);
        bool ok = out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
        ok = ok && QFileInfo(target).size() == data.size();
        if (!ok) {
            failWith(errorText, QStringLiteral("Failed to extract ") + target);
            return false;
        }
        if (written)
            written->append(target);
        if (keepTimes && e.time.isValid() && !Zipit::setModified(target, e.time)) {
            failWith(errorText, QStringLiteral("Failed to extract ") + target);
            return false;
        }
    }
    return true;
}

void collectFiles(const QString &dir, const QStringList &leaveOut, QStringList *files)
{
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        if (leaveOut.contains(fi.fileName(), Qt::CaseInsensitive))
            continue;
        if (fi.isDir()) {
            // A linked folder could lead back up the tree and never end.
            if (!fi.isSymLink())
                collectFiles(fi.absoluteFilePath(), leaveOut, files);
            continue;
        }
        files->append(fi.absoluteFilePath());
    }
}

bool zipDirImpl(const QString &folder, const QString &zipFile, const QStringList &leaveOut, QString *errorText)
{
    const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
    QStringList files;
    collectFiles(root, leaveOut, &files);

    if (files.isEmpty()) {
        // libzip writes no file for an archive without entries; an empty
        // archive is still an archive, just its end record.
        QByteArray empty(22, '\0');
        empty[0] = 'P';
        empty[1] = 'K';
        empty[2] = 5;
        empty[3] = 6;
        AtomicFile out(zipFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(empty) != empty.size() || !out.commit()) {
            if (errorText)
                *errorText = QStringLiteral("Failed to write zip ") + zipFile + QLatin1Char(' ') + out.errorString();
            return false;
        }
        return true;
    }

    int zerr = 0;
    ZipHandle za(zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr));
    if (!za.get()) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, zerr);
        if (errorText)
            *errorText = QStringLiteral("Failed to write zip ") + zipFile + QLatin1Char(' ')
                + QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    for (const QString &path : files) {
        const QByteArray name = path.mid(root.size()).toUtf8();
        // Read at close; the entry's time is the file's, in local time.
        zip_source_t *src = zip_source_file(za.get(), QFile::encodeName(path).constData(), 0, 0);
        if (!src)
            throw std::runtime_error("write error");
        const zip_int64_t idx = zip_file_add(za.get(), name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            throw std::runtime_error("write error");
        }
        zip_set_file_compression(za.get(), zip_uint64_t(idx), ZIP_CM_DEFLATE, 9);
    }
    QString err;
    if (!za.close(&err)) {
        if (errorText)
            *errorText = QStringLiteral("Failed to write zip ") + zipFile + QLatin1Char(' ') + err;
        qDebug() << "zipDir failed:" << zipFile << err;
        return false;
    }
    return true;
}

} // namespace

bool Zipit::unzip(const QString &zipFile, const QString &folder, QStringList *written, bool keepTimes,
                  const QStringList *skipFolders, QString *errorText)
{
    try {
        return unzipImpl(zipFile, folder, written, keepTimes, skipFolders, errorText);
    } catch (const std::exception &e) {
        failWith(errorText, QStringLiteral("exception: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        failWith(errorText, QStringLiteral("unhandled exception"));
    }
    return false;
}

bool Zipit::unzip(const QString &zipFile, const QString &folder, QString *errorText)
{
    return unzip(zipFile, folder, nullptr, true, nullptr, errorText);
}

bool Zipit::unzipNoFileTime(const QString &zipFile, const QString &folder, QString *errorText)
{
    return unzip(zipFile, folder, nullptr, false, nullptr, errorText);
}

bool Zipit::zipDir(const QString &folder, const QString &zipFile, const QStringList &leaveOut, QString *errorText)
{
    try {
        return zipDirImpl(folder, zipFile, leaveOut, errorText);
    } catch (const std::exception &e) {
        const QString what = QString::fromUtf8(e.what());
        if (errorText)
            *errorText = QStringLiteral("zipDir exception: %1").arg(what);
        qDebug() << "zipDir exception:" << what;
    } catch (...) {
        if (errorText)
            *errorText = QStringLiteral("zipDir unhandled exception");
        qDebug() << "zipDir unhandled exception";
    }
    return false;
}

bool Zipit::zipDir(const QString &folder, const QString &zipFile, QString *errorText)
{
    return zipDir(folder, zipFile, QStringList(), errorText);
}

bool Zipit::setModified(const QString &path, const QDateTime &time)
{
    // The entry's time goes through the zone's own rules; a time that cannot
    // be set fails the call rather than leaving "now" on the file.
    if (!time.isValid())
        return false;
    return Utils::setModified(path, time);
}
