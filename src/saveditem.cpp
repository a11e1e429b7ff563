#include "saveditem.h"

#include "utils.h"
#include "velaorder.h"

#include <QLocale>

SavedItem::SavedItem(QObject *parent)
    : QObject(parent)
{
}

SavedItem::SavedItem(const QJsonObject &doc, const QFileInfo &file, int state, QObject *parent)
    : QObject(parent)
{
    // The day headings and appointment times are English whatever the
    // machine's language, like the rest of the lists.
    const QLocale c = QLocale::c();

    m_orderID = file.fileName().section(QLatin1Char('.'), 0, 0);
    m_orderState = state;

    // Appointments matter only while the order is still to be visited.
    const bool visiting = state == VelaOrder::Received || state == VelaOrder::InProgress;
    QDateTime appointment;
    if (visiting) {
        appointment = Utils::parseDateTime(doc.value(QStringLiteral("apmnt")).toString());
        if (appointment.isValid()) {
            appointment = appointment.toLocalTime();
            m_appTime = c.toString(appointment, QStringLiteral("h:mm a"));
        }
    }

    m_fitting = doc.value(QStringLiteral("apType")).toString().toLower() == QLatin1String("fitting");
    m_custAddr = doc.value(QStringLiteral("custAddr")).toString().replace(QLatin1Char('\n'), QLatin1Char(','));
    m_confirmed = Utils::jsonBool(doc, QStringLiteral("confirm"), false);
    m_xfrom = doc.value(QStringLiteral("xfrom")).toString();
    m_supplierRcpt = doc.value(QStringLiteral("supplierRcpt")).toString();
    m_pif = Utils::jsonBool(doc.value(QStringLiteral("props")).toObject(), QStringLiteral("pif"), false);

    m_custPhone = doc.value(QStringLiteral("custPhone")).toString().remove(QLatin1Char(' '));
    m_custEmail = doc.value(QStringLiteral("custEmail")).toString();
    m_xto = doc.value(QStringLiteral("xto")).toString();

    // Visits are listed by when they happen, the queue by when the order was
    // queued, everything else by the order's own date. The file time is
    // read only when it is used: it is the dearest part of a long list.
    if (visiting && appointment.isValid()) {
        m_sortDate = appointment;
    } else if (state == VelaOrder::ForPosting) {
        m_sortDate = file.lastModified();
    } else {
        const QDateTime date = Utils::parseDateTime(doc.value(QStringLiteral("date")).toString());
        m_sortDate = date.isValid() ? date.toLocalTime() : file.lastModified();
    }
    m_sortDate_s = dayHeading(m_sortDate);
}

QString SavedItem::dayHeading(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("ddd d MMM yyyy"));
}
