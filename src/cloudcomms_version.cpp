#include "cloudcomms.h"

#include <QDebug>
#include <QThread>

// The version check runs in a second CloudComms on a worker thread, with
// its own connection, and hands its result back by signal.

void CloudComms::startVersionCheck()
{
    auto *thread = new QThread;
    auto *worker = new CloudComms(nullptr);
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &CloudComms::_versionCheck);
    connect(worker, &CloudComms::versionCheckResultReady, this, [this, worker, thread]() {
        m_versionCheckResult = worker->m_versionCheckResult;
        emit versionCheckResultReady();
        thread->quit();
    });
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void CloudComms::_versionCheck()
{
    qInfo() << "checking version...";
    // No published version can be read yet: no prompt.
    m_versionCheckResult = QVariantList{false};
    emit versionCheckResultReady();
}
