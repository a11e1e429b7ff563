/*
 * Runs a program under ptrace with a seccomp filter, so that the kernel stops it only at calls
 * able to change files or reach peers, and counts those that matter. The child stops itself once
 * after the fork; run() then sets the trace options, resumes it and answers its stops until no
 * thread is left to wait for. At a seccomp stop, Watch turns the call's registers into a text such
 * as "rename a -> b", reading paths from /proc while the calling thread stands still. Deadline is
 * a second thread that only kills; the wait loop then ends by itself and run() reads why.
 */
#include "crashpoints.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <mutex>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace CrashPoints {

namespace {

// A text of the tracee's memory, up to its NUL.
QByteArray readText(pid_t tid, unsigned long long address)
{
    QByteArray text;
    if (!address)
        return text;
    // Unbuffered, so that no more of the tracee's memory is read than is asked for.
    QFile mem(QStringLiteral("/proc/%1/mem").arg(tid));
    if (!mem.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return text;
    char chunk[256];
    // A piece may come back short where the mapped memory ends, so the next seek goes by what has
    // been gathered so far. A text without a NUL is given up after the piece that brings it to
    // 4096 bytes, which is sixteen full ones.
    while (text.size() < 4096) {
        if (!mem.seek(qint64(address) + text.size()))
            break;
        const qint64 got = mem.read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        const void *nul = std::memchr(chunk, 0, size_t(got));
        if (nul) {
            text.append(chunk, int(static_cast<const char *>(nul) - chunk));
            break;
        }
        text.append(chunk, int(got));
    }
    return text;
}

QByteArray readLink(const QByteArray &path)
{
    char target[4096];
    // readlink() writes no NUL, so the length must come from its return value; a failure gives an
    // empty array.
    const ssize_t n = ::readlink(path.constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

// What a descriptor of the tracee names: a path, or "socket:[...]".
QByteArray fdTarget(pid_t tid, long long fd)
{
    return readLink("/proc/" + QByteArray::number(tid) + "/fd/" + QByteArray::number(fd));
}

// A path argument made absolute as the kernel resolves it.
QByteArray absolutePath(pid_t tid, long long dirfd, unsigned long long address)
{
    const QByteArray path = readText(tid, address);
    if (path.startsWith('/'))
        return path;
    // The descriptor is an int in a 64-bit register, so only its low half counts: AT_FDCWD is -100
    // and may arrive as 0xFFFFFF9C, which the cast turns back into -100.
    const QByteArray base = int(dirfd) == AT_FDCWD ? readLink("/proc/" + QByteArray::number(tid) + "/cwd")
                                                   : fdTarget(tid, dirfd);
    return base + '/' + path;
}

// The calls that may change something; the kernel stops the program only
// at these, so the rest of its work runs at full speed.
const int watchedCalls[] = {SYS_open,      SYS_creat,     SYS_openat,          SYS_write,    SYS_writev,
                            SYS_pwrite64,  SYS_pwritev,   SYS_pwritev2,        SYS_sendto,   SYS_sendmsg,
                            SYS_sendmmsg,  SYS_ftruncate, SYS_fallocate,       SYS_sendfile, SYS_copy_file_range,
                            SYS_rename,    SYS_renameat,  SYS_renameat2,       SYS_link,     SYS_linkat,
                            SYS_symlink,   SYS_symlinkat, SYS_unlink,          SYS_unlinkat, SYS_rmdir,
                            SYS_mkdir,     SYS_mkdirat,   SYS_truncate};

// Builds the filter as a row of comparisons with two endings, first "allow" and after it "trace".
// Jumps count from the following instruction: comparison i stands at 4 + i, so a distance of n - i
// lands at 5 + n, the trace ending. With the 28 calls listed the distances run from 28 down to 1;
// they are stored in a byte, so the list must stay below 256 entries.
std::vector<sock_filter> watchFilter()
{
    const int n = int(sizeof watchedCalls / sizeof watchedCalls[0]);
    std::vector<sock_filter> f;
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    // Call numbers mean something only within one architecture. A match skips the next
    // instruction; a call of another architecture falls into it and runs uncounted.
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (int i = 0; i < n; ++i)
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(watchedCalls[i]), __u8(n - i), 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    return f;
}

class Watch
{
public:
    explicit Watch(const QString &root)
    {
        // Both spellings of the root are kept: a path argument is compared as the program wrote
        // it, while the links in /proc show paths with symbolic links resolved. The canonical path
        // is empty when the folder does not exist.
        m_roots << QFile::encodeName(QDir(root).absolutePath());
        const QString canonical = QDir(root).canonicalPath();
        if (!canonical.isEmpty())
            m_roots << QFile::encodeName(canonical);
    }

    bool below(const QByteArray &path) const
    {
        for (const QByteArray &r : m_roots) {
            // The added slash keeps a neighbour out: "/tmp/ab" is not below "/tmp/a".
            if (path == r || path.startsWith(r + '/'))
                return true;
        }
        return false;
    }

    bool writesTo(pid_t tid, long long fd) const
    {
        const QByteArray target = fdTarget(tid, fd);
        // Pipes and terminals match neither test, so output to them is not counted. A descriptor
        // whose link cannot be read gives an empty target and does not count either.
        return target.startsWith("socket:") || below(target);
    }

    // The change a call entering the kernel would make, or nothing when it
    // changes nothing that counts.
    QByteArray change(pid_t tid, const __ptrace_syscall_info &info) const
    {
        // These are the raw arguments of a call that has not run yet, so a call that goes on to
        // fail is counted like one that succeeds.
        const auto &a = info.entry.args;
        auto opened = [&](long long dirfd, unsigned long long path, unsigned long long flags) {
            // O_RDONLY is 0, so a plain read-only open has none of these bits and is dropped.
            const int writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;
            const QByteArray p = absolutePath(tid, dirfd, path);
            return (flags & writing) && below(p) ? "open " + p : QByteArray();
        };
        auto named = [&](const char *what, long long dirfd, unsigned long long path) {
            const QByteArray p = absolutePath(tid, dirfd, path);
            return below(p) ? QByteArray(what) + ' ' + p : QByteArray();
        };
        auto twoNames = [&](const char *what, long long d1, unsigned long long p1, long long d2,
                            unsigned long long p2) {
            const QByteArray from = absolutePath(tid, d1, p1);
            const QByteArray to = absolutePath(tid, d2, p2);
            // One end below the root is enough, since moving a file out of it changes it as much
            // as moving one in.
            return below(from) || below(to) ? QByteArray(what) + ' ' + from + " -> " + to : QByteArray();
        };
        auto written = [&](const char *what, long long fd) {
            return writesTo(tid, fd) ? QByteArray(what) + ' ' + fdTarget(tid, fd) : QByteArray();
        };
        switch (info.entry.nr) {
        case SYS_open:
            return opened(AT_FDCWD, a[0], a[1]);
        case SYS_creat:
            // creat() has no flags argument; these let it pass the test in opened().
            return opened(AT_FDCWD, a[0], O_CREAT | O_TRUNC);
        case SYS_openat:
            return opened(a[0], a[1], a[2]);
        case SYS_write:
        case SYS_writev:
        case SYS_pwrite64:
        case SYS_pwritev:
        case SYS_pwritev2:
        case SYS_sendto:
        case SYS_sendmsg:
        case SYS_sendmmsg:
        case SYS_ftruncate:
        case SYS_fallocate:
            return written("write", a[0]);
        case SYS_sendfile:
            // The first argument of sendfile is the descriptor written to.
            return written("write", a[0]);
        case SYS_copy_file_range:
            // Here the source comes first, as descriptor and offset, so the target is the third
            // argument.
            return written("write", a[2]);
        case SYS_rename:
            return twoNames("rename", AT_FDCWD, a[0], AT_FDCWD, a[1]);
        case SYS_renameat:
        case SYS_renameat2:
            return twoNames("rename", a[0], a[1], a[2], a[3]);
        case SYS_link:
            return twoNames("link", AT_FDCWD, a[0], AT_FDCWD, a[1]);
        case SYS_linkat:
            return twoNames("link", a[0], a[1], a[2], a[3]);
        case SYS_symlink:
            // The first argument is only the text stored in the link; the name being made is the
            // second.
            return named("symlink", AT_FDCWD, a[1]);
        case SYS_symlinkat:
            return named("symlink", a[1], a[2]);
        case SYS_unlink:
            return named("unlink", AT_FDCWD, a[0]);
        case SYS_unlinkat:
            return named("unlink", a[0], a[1]);
        case SYS_rmdir:
            return named("rmdir", AT_FDCWD, a[0]);
        case SYS_mkdir:
            return named("mkdir", AT_FDCWD, a[0]);
        case SYS_mkdirat:
            return named("mkdir", a[0], a[1]);
        case SYS_truncate:
            return named("truncate", AT_FDCWD, a[0]);
        default:
            return QByteArray();
        }
    }

private:
    QList<QByteArray> m_roots;
};

// Ends the watched program when it runs over its time.
class Deadline
{
public:
    Deadline(pid_t pid, int ms)
        : m_thread([this, pid, ms] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // False only when the time ran out with m_finished still unset; the predicate also
              // covers wake-ups without cause.
              if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; })) {
                  // Set before the kill, so that run() finds it set once the kill has ended its
                  // loop.
                  m_passed = true;
                  ::kill(pid, SIGKILL);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            // Under the lock the flag cannot change between the thread's test of it and its going
            // to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    bool passed() const { return m_passed; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_passed{false};
    // Declared last: members are built in this order, and the thread uses the others as soon as it
    // starts.
    std::thread m_thread;
};

} // namespace

bool available()
{
    // Tried once per process with a real child, and the answer is kept.
    static const int answer = [] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
                ::_exit(3);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        if (pid < 0)
            return 0;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Without WUNTRACED, waitpid() reports a stop only for a traced child, so a stop proves
        // that tracing works. A refused child exits with 3 instead.
        const bool traced = WIFSTOPPED(status);
        if (traced) {
            ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
            ::waitpid(pid, &status, 0);
        }
        return traced ? 1 : 0;
    }();
    return answer == 1;
}

// Returns with `started` false when the fork fails or the child does not reach its first stop.
Run run(const QString &program, const QStringList &args, const QString &root, int killAt, int timeoutMs)
{
    Run result;
    // Everything the child needs is made before the fork: after it, this
    // process's other threads may hold locks the child would wait for.
    std::vector<QByteArray> argBytes{QFile::encodeName(program)};
    for (const QString &a : args)
        argBytes.push_back(a.toLocal8Bit());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A traced program cannot run the leak check at its end (it traces
    // itself), and a killed one never reaches it.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    std::vector<QByteArray> envBytes;
    for (const QString &e : env.toStringList())
        envBytes.push_back(e.toLocal8Bit());
    std::vector<sock_filter> filter = watchFilter();
    sock_fprog watchProgram{static_cast<unsigned short>(filter.size()), filter.data()};
    // These hold pointers into argBytes and envBytes, so neither vector nor its texts may change
    // before the execve.
    std::vector<char *> argv, envp;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        // A group of its own, so that the waits below are for its threads
        // alone and never for the test's peers, which are children too.
        ::setpgid(0, 0);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(126);
        ::raise(SIGSTOP);
        // Installed after the stop, when the parent has set PTRACE_O_TRACESECCOMP; without that
        // option a watched call would fail with ENOSYS. An unprivileged process may install a
        // filter only with no-new-privileges set, and both last through the execve.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &watchProgram) != 0)
            ::_exit(125);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }

    int status = 0;
    if (::waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, __WALL);
        return result;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    result.started = true;

    const Watch watch(root);
    Deadline deadline(pid, timeoutMs);
    bool execed = false; // the changes of the program itself, not of the exec
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (;;) {
        const pid_t tid = ::waitpid(-pid, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR)
                continue;
            break; // every thread is gone
        }
        // Threads report their ends here too, but the exit code is taken from the first one alone.
        // It is 125 when the filter was refused and 127 when the execve failed; death by a signal
        // leaves it at -1.
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (tid == pid && WIFEXITED(status))
                result.exitCode = WEXITSTATUS(status);
            continue;
        }
        if (!WIFSTOPPED(status))
            continue;
        const int sig = WSTOPSIG(status);
        int pass = 0;
        // A ptrace event sits above the stop signal: the status 0x7057f gives signal 5 (SIGTRAP)
        // and event 7 (PTRACE_EVENT_SECCOMP).
        const int event = status >> 16;
        if (sig == SIGTRAP && event == PTRACE_EVENT_SECCOMP) {
            __ptrace_syscall_info info;
            std::memset(&info, 0, sizeof info);
            if (execed && !result.killed
                && ::ptrace(PTRACE_GET_SYSCALL_INFO, tid, reinterpret_cast<void *>(sizeof info), &info) > 0
                && info.op == PTRACE_SYSCALL_INFO_SECCOMP) {
                // The seccomp stop carries the call as its entry does.
                const QByteArray change = watch.change(tid, info);
                if (!change.isEmpty()) {
                    ++result.changes;
                    result.lastChange = QString::fromLocal8Bit(change);
                    if (killAt == 0)
                        result.changeList.append(result.lastChange);
                    // The thread still waits before its call, so the kill prevents it. With killAt
                    // 3, two changes were let through, `changes` ends at 3 and lastChange names
                    // the call that was stopped.
                    if (killAt > 0 && result.changes == killAt) {
                        result.killed = true;
                        ::kill(pid, SIGKILL);
                        continue; // the kill ends every thread; none is resumed
                    }
                }
            }
        } else if (sig == SIGTRAP && event != 0) {
            if (event == PTRACE_EVENT_EXEC)
                execed = true;
        } else if (sig != SIGSTOP) {
            // SIGSTOP is held back because a newly traced thread begins with one, and delivering
            // it would stop the whole program.
            pass = sig; // the program's own signals reach it
        }
        ::ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void *>(static_cast<long>(pass)));
    }
    result.timedOut = deadline.passed();
    // A time-out outranks a kill at the asked change, so killedOrDone() is false for such a run.
    if (result.timedOut)
        result.killed = false;
    return result;
}

Run runStep(const QStringList &args, const QString &root, int killAt, int timeoutMs)
{
    // "--step" goes first because the test's main looks for it in argv[1] and hands on what
    // follows.
    return run(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--step")} + args, root, killAt,
               timeoutMs);
}

} // namespace CrashPoints
