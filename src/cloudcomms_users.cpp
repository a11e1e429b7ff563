#include "cloudcomms.h"

#include "appsettings.h"
#include "utils.h"

#include <QDebug>

// The user's sign-in to the account. Until the record lookup is in place
// a sign-in with both values set fails without a request.

bool CloudComms::registerUser()
{
    m_account = Utils::settings ? Utils::settings->stringValue(QStringLiteral("regem_s")) : QString();
    const QString userId =
        Utils::settings ? Utils::settings->stringValue(QStringLiteral("userID_s")).toLower() : QString();
    qDebug() << "registerUser" << m_account << userId;
    if (m_account.isEmpty() || userId.isEmpty()) {
        m_lastMessage = QStringLiteral("You must enter values for your Vela Account email and your User ID");
        if (Utils::settings)
            Utils::settings->setValue(QStringLiteral("AcctError"), true);
        return false;
    }
    m_lastMessage = QStringLiteral("Sign-in is not available");
    return false;
}
