#include "velaorder.h"

#include "clock.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The order ID is also the order file's name and travels to the cloud store
// and other users' folders, so what goes into it from the settings keeps to
// the characters the settings page allows.
QString idPart(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            out.append(c);
    }
    return out;
}

// The account's own numbering: the prefix and suffix as they go into an ID.
QString ownPrefix()
{
    return idPart(Settings::ownOrderPrefix());
}

QString ownSuffix()
{
    return idPart(Settings::ownOrderSuffix());
}

// Taken when any state folder holds an entry of that name (a folder of that
// name counts too: no order could be saved there).
bool idTaken(const QStringList &folders, const QString &id)
{
    if (!Utils::isSafePathElement(id))
        return true;
    for (const QString &folder : folders) {
        if (QFileInfo::exists(folder + id))
            return true;
    }
    return false;
}

// An upper bound on the names that can be taken: every entry of every state
// folder. Searching one more candidate than that always ends on a free name.
int stateFolderEntryCount(const QStringList &folders)
{
    int n = 0;
    for (const QString &folder : folders)
        n += QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size();
    return n;
}

} // namespace

bool VelaOrder::isOwnNumber(const QString &id)
{
    const QString prefix = ownPrefix();
    const QString suffix = ownSuffix();
    if (id.size() <= prefix.size() + suffix.size() || !id.startsWith(prefix) || !id.endsWith(suffix))
        return false;
    const QStringRef number = id.midRef(prefix.size(), id.size() - prefix.size() - suffix.size());
    return std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool VelaOrder::isOldOrderID(const QString &id)
{
    // An older version named orders by a random identifier: eight and four
    // lower-case hexadecimal digits at the start (the full form goes on with
    // four, four and twelve more). Twelve decimal digits look the same, and
    // the own numbering makes up to twelve of them, so only the full form or
    // a start with a letter among its twelve digits is taken for one; and a
    // name the own numbering can make is the customer's reference, never
    // renamed.
    static const QRegularExpression fullForm(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    static const QRegularExpression start(QStringLiteral("^([0-9a-f]{8})-?([0-9a-f]{4})"));
    if (isOwnNumber(id))
        return false;
    if (fullForm.match(id).hasMatch())
        return true;
    const QRegularExpressionMatch m = start.match(id);
    if (!m.hasMatch())
        return false;
    const QString digits = m.captured(1) + m.captured(2);
    return std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= QLatin1Char('a'); });
}

void VelaOrder::newOrder()
{
    clear(true);
    set_orderID(newOrderID());
    Utils::setJsonDate(m_json, QStringLiteral("date_created"), Clock::now());
    Q_EMIT jsonChanged(m_json);
}

QString VelaOrder::newOrderID()
{
    Settings::sync();

    const QString own = nextOrderNum();
    if (!own.isEmpty())
        return own;

    const QString user = idPart(Settings::contains(Settings::userIdKey()) ? Settings::userId() : QStringLiteral("x"));
    const QStringList folders = Utils::distinctStateFolders();
    const int tries = 50;
    int limit = tries;
    for (int attempt = 0; attempt < limit; ++attempt) {
        const QDate today = Clock::now().date();
        const int doy = Settings::intValue(QStringLiteral("doy"), -1);
        int n = 1;
        if (doy == -1 || doy != today.dayOfYear())
            Settings::setValue(QStringLiteral("doy"), today.dayOfYear());
        else
            n = Settings::intValue(QStringLiteral("orderSeq"), 0) + 1;
        // Stored before the test, so a taken candidate still uses its number.
        // One write of the store when the search ends keeps the same record
        // (nothing else reads it meanwhile) without rewriting it per try.
        Settings::setValue(QStringLiteral("orderSeq"), n);

        const QString candidate = QStringLiteral("%1-%2-%3").arg(today.toString(QStringLiteral("yyMMdd")), user).arg(n);
        if (!idTaken(folders, candidate)) {
            Settings::sync();
            return candidate;
        }

        if (attempt + 1 == tries) {
            qCritical() << "Cannot create a unique order ID, at least 50 files already exist with created orderIDs";
            // Handing out a taken ID would let the next save overwrite that
            // order, so the sequence goes on until a name is free.
            limit = tries + stateFolderEntryCount(folders) + 1;
        }
    }
    Settings::sync();
    return QString();
}

QString VelaOrder::nextOrderNum()
{
    Settings::sync();
    const QString text = Settings::ownOrderNumber().trimmed();
    if (text.isEmpty())
        return QString();
    bool ok = false;
    const qulonglong start = text.toULongLong(&ok);
    if (!ok)
        return QString();

    const QString prefix = ownPrefix();
    const QString suffix = ownSuffix();
    const QStringList folders = Utils::distinctStateFolders();
    const int tries = 100;
    for (int i = 0; i < tries; ++i) {
        const qulonglong n = start + static_cast<qulonglong>(i);
        if (n < start)
            break; // wrapped past the largest number
        const QString candidate = QStringLiteral("%1%2%3").arg(prefix).arg(n).arg(suffix);
        if (!idTaken(folders, candidate)) {
            Settings::set_ownOrderNumber(QString::number(n + 1));
            Settings::sync();
            return candidate;
        }
    }
    qCritical() << "Cannot create a unique ordernum, at least 100 files already exist with created order nums";
    Settings::set_ownOrderNumber(QString::number(start + tries));
    Settings::sync();
    // No taken number is handed out: the caller falls back to the daily form.
    return QString();
}
