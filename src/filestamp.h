#pragma once

#include <QString>
#include <QtGlobal>

// What the file system tells of a file without reading it: whether it is
// there, its size, its inode and the times of its last write and last
// change. A file written again gets another stamp, unless the write came so
// soon after the one before that the file system's clock had not moved on
// (its times are kept to a tick of some milliseconds, or two seconds on FAT)
// and the size stayed the same; `isRecent` tells that such a write could
// still follow unseen, so content kept from the file must then be compared
// with the file itself.
class FileStamp
{
public:
    static FileStamp of(const QString &path);

    // While one lives on this thread, the stamp of each path is taken once:
    // for one pass over the catalogue (a pricing, a selection), in which the
    // same few files are asked for again and again and nothing writes them.
    class PassScope
    {
    public:
        PassScope();
        ~PassScope();
        PassScope(const PassScope &) = delete;
        PassScope &operator=(const PassScope &) = delete;

    private:
        bool m_outermost = false;
    };

    bool exists() const { return m_exists; }
    bool isFile() const { return m_isFile; }
    qint64 size() const { return m_size; }

    // How long after a write a file counts as recent, in milliseconds: a
    // same-size rewrite within it could leave the stamp as it was.
    static constexpr int recentMs = 2500;
    // Written or changed within the file system's time resolution of now.
    bool isRecent() const;

    bool operator==(const FileStamp &other) const
    {
        return m_exists == other.m_exists && m_isFile == other.m_isFile && m_size == other.m_size
               && m_inode == other.m_inode && m_device == other.m_device && m_modifiedNs == other.m_modifiedNs
               && m_changedNs == other.m_changedNs;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }

private:
    bool m_exists = false;
    bool m_isFile = false;
    qint64 m_size = -1;
    quint64 m_inode = 0;
    quint64 m_device = 0;
    qint64 m_modifiedNs = 0;
    qint64 m_changedNs = 0;
};
