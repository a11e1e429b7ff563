#pragma once

#include "platform.h"
#include "singleapplication_p.h"
#include "startup.h"

#include <QByteArray>
#include <QFile>
#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>
#include <QThread>

// What a terminated or killed instance of the application leaves behind: the
// single-instance guard's shared block and the semaphore that locks it. Both
// are System V objects whose keys come from files in the temporary folder the
// instance was given; once a test removes that folder nothing could ever
// remove them, so tests and benches that start the application call this
// with that folder after their instances have ended (or with the block's
// name, for the single-instance guard's own tests).
namespace InstanceBlock {

// The block named `name` (in the temporary folder in use) and its lock.
inline void removeBlock(const QString &name)
{
    // The last detach removes the block. An ended process can still count as
    // attached for a moment (the kernel may let its memory go a little
    // later), so the block is given a short while to become free.
    QSharedMemory block(name);
    bool gone = false;
    for (int attempt = 0; attempt < 100 && !gone; ++attempt) {
        gone = !block.attach();
        if (!gone) {
            block.detach();
            QThread::msleep(20);
        }
    }
    // A block still there has a live holder (System V keys keep only part of
    // the key file's inode, so that can be another run's instance): its lock
    // stays. Opened to be created, the semaphore is this handle's, and it
    // goes with the handle.
    if (gone)
        QSystemSemaphore(name, 1, QSystemSemaphore::Create);
}

// The application's block, for instances given `temporaryFolder`.
inline void remove(const QString &temporaryFolder)
{
    const QByteArray kept = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
    removeBlock(SingleApplicationPrivate::makeBlockServerName(
        Startup::appNameBytes(), SingleApplication::User | SingleApplication::ExcludeAppPath, Platform::loginName()));
    if (kept.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", kept);
}

} // namespace InstanceBlock
