#pragma once

#include "filestamp.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

// What was made of files' bytes (parsed catalogue tables, settings files),
// kept by path until the file changes, so that readers made per use do not
// read and parse the same file again and again. An entry is taken on the
// file's stamp alone once the stamp can vouch for the content; while the file
// is recent (see FileStamp) the caller reads the bytes again and the entry
// is taken only when they are the same.
template<typename Content>
class KeptFileContents
{
public:
    // The content kept for `path` when its stamp is still `stamp` and vouches
    // for it.
    bool find(const QString &path, const FileStamp &stamp, Content *content) const
    {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_entries.constFind(path);
        if (it == m_entries.constEnd() || it->recent || it->stamp != stamp)
            return false;
        *content = it->content;
        return true;
    }

    // The content kept for `path` when its stamp is still `stamp` and the
    // file holds the same bytes as when it was kept.
    bool findSame(const QString &path, const FileStamp &stamp, const QByteArray &bytes, Content *content)
    {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(path);
        if (it == m_entries.end() || it->stamp != stamp || !it->recent || it->bytes != bytes)
            return false;
        *content = it->content;
        // Once no write can leave the same stamp, the stamp alone tells.
        if (!stamp.isRecent()) {
            it->recent = false;
            it->bytes.clear();
        }
        return true;
    }

    void keep(const QString &path, const FileStamp &stamp, const QByteArray &bytes, const Content &content)
    {
        const QMutexLocker lock(&m_mutex);
        // An account's catalogues hold a few thousand files; far more means
        // paths that are never asked for again.
        if (m_entries.size() >= maxEntries && !m_entries.contains(path))
            m_entries.clear();
        Entry &e = m_entries[path];
        e.stamp = stamp;
        e.recent = stamp.isRecent();
        e.bytes = e.recent ? bytes : QByteArray();
        e.content = content;
    }

    void clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    static constexpr int maxEntries = 8192;

    struct Entry
    {
        FileStamp stamp;
        bool recent = true;
        QByteArray bytes; // while recent
        Content content;
    };

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};
