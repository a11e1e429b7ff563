#pragma once

#include <csignal>
#include <sys/resource.h>

// A disk that is full, for as long as the object lives: a write that would
// carry a regular file past `bytes` writes what fits and then fails (EFBIG),
// as a write to a full disk fails with ENOSPC. Creating, renaming and
// removing files still work; with a limit of 0 no byte can be written to any
// file.
//
// The limit holds for the whole process, the log file and every thread
// included, and for the processes it starts meanwhile: start loopback peers
// before. The signal that would end the process on such a write is ignored
// while the limit holds.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_set = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        m_signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_before;
        limit.rlim_cur = (m_before.rlim_max != RLIM_INFINITY && bytes > m_before.rlim_max) ? m_before.rlim_max : bytes;
        m_set = m_set && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signalBefore);
    }

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False when the limit could not be set; the test cannot show anything then.
    bool isSet() const { return m_set; }

private:
    struct rlimit m_before = {};
    void (*m_signalBefore)(int) = SIG_DFL;
    bool m_set = false;
};
