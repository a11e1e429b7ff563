#include "filestamp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <time.h>
#endif

namespace {

// Longer than the coarsest time resolution of a file system the data folder
// may live on (FAT keeps two seconds).
constexpr qint64 recentNs = qint64(FileStamp::recentMs) * 1000 * 1000;

// The file system stamps files with the real time of the machine, so it is
// compared with the real time: a clock a test fixed would say nothing about
// the file system's.
qint64 realNowNs()
{
#ifdef Q_OS_UNIX
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
#else
    return QDateTime::currentMSecsSinceEpoch() * 1000000LL;
#endif
}

} // namespace

namespace {
// The stamps taken in the outermost live PassScope of this thread.
thread_local QHash<QString, FileStamp> *t_passStamps = nullptr;
} // namespace

FileStamp::PassScope::PassScope()
{
    if (!t_passStamps) {
        t_passStamps = new QHash<QString, FileStamp>;
        m_outermost = true;
    }
}

FileStamp::PassScope::~PassScope()
{
    if (m_outermost) {
        delete t_passStamps;
        t_passStamps = nullptr;
    }
}

FileStamp FileStamp::of(const QString &path)
{
    FileStamp s;
    if (path.isEmpty())
        return s;
    if (t_passStamps) {
        const auto known = t_passStamps->constFind(path);
        if (known != t_passStamps->constEnd())
            return known.value();
    }
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (t_passStamps)
            t_passStamps->insert(path, s);
        return s;
    }
    s.m_exists = true;
    s.m_isFile = S_ISREG(st.st_mode);
    s.m_size = qint64(st.st_size);
    s.m_inode = quint64(st.st_ino);
    s.m_device = quint64(st.st_dev);
    s.m_modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.m_changedNs = qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    if (t_passStamps)
        t_passStamps->insert(path, s);
#else
    const QFileInfo fi(path);
    if (!fi.exists()) {
        if (t_passStamps)
            t_passStamps->insert(path, s);
        return s;
    }
    s.m_exists = true;
    s.m_isFile = fi.isFile();
    s.m_size = fi.size();
    s.m_modifiedNs = fi.lastModified().toMSecsSinceEpoch() * 1000000LL;
    s.m_changedNs = fi.metadataChangeTime().toMSecsSinceEpoch() * 1000000LL;
    if (t_passStamps)
        t_passStamps->insert(path, s);
#endif
    return s;
}

bool FileStamp::isRecent() const
{
    // A time ahead of the clock (a file from a machine whose clock runs
    // ahead) is recent too: the next write may carry the same time.
    return realNowNs() - std::max(m_modifiedNs, m_changedNs) < recentNs;
}
