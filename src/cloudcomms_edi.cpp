#include "cloudcomms.h"

#include "utils.h"

#include <QDebug>
#include <QFileInfo>

// Gate of the supplier order export. Until an exporter is in place no order
// goes to a supplier's system: posting goes on and screens are told why.

bool CloudComms::uploadTo3rdParty(const QString &file, const QString &type)
{
    if (QFileInfo::exists(Utils::cfgFolder + QStringLiteral("/edi.cfg")))
        qInfo().noquote() << "uploadTo3rdParty: no supplier exporter, not exported" << QFileInfo(file).fileName() << type;
    return true;
}

QString CloudComms::canSendToEDI(QString ordType)
{
    Q_UNUSED(ordType)
    return QStringLiteral("No EDI configured");
}
