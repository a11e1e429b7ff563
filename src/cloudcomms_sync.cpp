#include "cloudcomms.h"

#include "appsettings.h"
#include "utils.h"

#include <QDebug>

// Account data sync. Until the archive download is in place the checks
// report that nothing was run and make no request.

void CloudComms::asyncCheckForData()
{
    downloadUniversalSettings();
    if (!Utils::settings || Utils::settings->stringValue(QStringLiteral("regem_s")).isEmpty()) {
        m_lastMessage = QStringLiteral("Your Vela account has not been set");
        return;
    }
    if (Utils::settings->stringValue(QStringLiteral("userID_s")).isEmpty()) {
        m_lastMessage = QStringLiteral("User ID is empty");
        return;
    }
    enqueueJob(DataCheckJob);
    enqueueJob(VersionCheckJob);
}

int CloudComms::checkForDataUpdates()
{
    // -2: not run.
    return -2;
}

void CloudComms::downloadUniversalSettings()
{
}

void CloudComms::dataCheckJob()
{
    m_lastMessage = QStringLiteral("The data check is not available");
    qInfo().noquote() << m_lastMessage;
    emit asyncResult(m_lastMessage);
}
