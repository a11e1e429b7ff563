#include "utils.h"

#include "appsettings.h"
#include "inifile.h"
#include "settings.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

QStringList s_worksheetTypes;

QString stripTrailingZeros(QString t)
{
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

QString capitaliseWords(const QString &line)
{
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &w : words)
        w[0] = w.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

} // namespace

QString Utils::moneyText(double value)
{
    // A sum of figures that each fit a double can go beyond one; no row,
    // document or export shows such a sum as "inf" or "nan".
    if (!std::isfinite(value))
        value = 0;
    // A rounding remainder such as -0.0000001 is no credit.
    const QString t = QString::number(value, 'f', 2);
    return t == QLatin1String("-0.00") ? QStringLiteral("0.00") : t;
}

QString Utils::displayPrice(double value)
{
    const QString t = moneyText(value);
    return t == QLatin1String("0.00") ? QString() : t;
}

QString Utils::optionPriceText(double value)
{
    return !std::isfinite(value) || std::fabs(value) < 0.001 ? QString() : moneyText(value);
}

QString Utils::roundedText(double value, int decimals)
{
    // The CSV's discount, the summary's value and the VAT percent are sums or
    // account figures that can go beyond a double: as in moneyText, such a
    // figure is no amount.
    if (!std::isfinite(value))
        value = 0;
    QString t = stripTrailingZeros(QString::number(value, 'f', decimals));
    // A value that rounds to nothing is 0, never "-0" on a document.
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

QString Utils::joinNonEmpty(const QStringList &items, const QString &separator)
{
    QStringList kept;
    for (const QString &i : items) {
        const QString t = i.trimmed();
        if (!t.isEmpty())
            kept << t;
    }
    return kept.join(separator);
}

QString Utils::joinWithLast(const QStringList &items, const QString &separator, const QString &lastSeparator)
{
    if (items.size() <= 2)
        return items.join(lastSeparator);
    return items.mid(0, items.size() - 1).join(separator) + lastSeparator + items.last();
}

void Utils::moveToFront(QStringList &list, const QStringList &items)
{
    for (int i = items.size() - 1; i >= 0; --i) {
        if (list.removeOne(items.at(i)))
            list.prepend(items.at(i));
    }
}

void Utils::sortByLength(QStringList &list)
{
    std::reverse(list.begin(), list.end());
    std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

int Utils::indexOfCaseAware(const QStringList &list, const QString &text, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(text, cs) == 0)
            return i;
    }
    return -1;
}

QString Utils::mmToInches(int mm)
{
    if (mm == 0)
        return QString();
    // In double: eight times a length of an order file may be beyond an int.
    const int eighths = qRound(mm * 8.0 / 25.4);
    const int whole = eighths / 8;
    const int r = eighths % 8;
    if (r == 0)
        return QString::number(whole);
    QString fraction;
    switch (r) {
    case 2:
        fraction = QStringLiteral("1/4");
        break;
    case 4:
        fraction = QStringLiteral("1/2");
        break;
    case 6:
        fraction = QStringLiteral("3/4");
        break;
    default:
        fraction = QStringLiteral("%1/8").arg(r);
        break;
    }
    return QStringLiteral("%1 %2").arg(whole).arg(fraction);
}

QString Utils::inchesToMm(const QString &inches)
{
    // Blanks pasted round the size are no part of it (" 10" is 10 inches,
    // not "no number").
    const QString text = inches.trimmed();
    if (text.isEmpty())
        return QString();
    const int blank = text.indexOf(QLatin1Char(' '));
    bool ok = false;
    const double whole = text.left(blank).toDouble(&ok);
    // Sizes stay far inside an int; anything else is not a size.
    if (!ok || !std::isfinite(whole) || std::fabs(whole) > 1e7)
        return QStringLiteral("0");
    int mm = static_cast<int>(whole * 25.4 + 0.5);
    if (blank >= 0) {
        const QStringList nd = text.mid(blank + 1).trimmed().split(QLatin1Char('/'));
        bool okN = false;
        bool okD = false;
        const double n = nd.value(0).toDouble(&okN);
        const double d = nd.size() >= 2 ? nd.at(1).toDouble(&okD) : 0.0;
        // A zero denominator reads as no fraction: the whole inches stand.
        if (okN && okD && d != 0.0 && std::isfinite(n / d) && std::fabs(n / d) <= 1e7)
            mm = static_cast<int>((n / d + whole) * 25.4);
    }
    return QString::number(mm);
}

void Utils::clearWorksheetTypes()
{
    s_worksheetTypes.clear();
}

QStringList Utils::worksheetTypes()
{
    if (s_worksheetTypes.isEmpty()) {
        QStringList types = Settings::commaText(QStringLiteral("wspTypes_sl")).split(QLatin1Char(','));
        sortByLength(types);
        s_worksheetTypes = types;
    }
    return s_worksheetTypes;
}

QString Utils::worksheetTypeIn(const QString &text)
{
    const QStringList types = worksheetTypes();
    for (const QString &t : types) {
        if (text.contains(t, Qt::CaseInsensitive))
            return t;
    }
    return QStringLiteral("u");
}

void Utils::splitContact(const QString &contact, QString &name, QString &address, QString &postcode,
                         QString &emails, QString &phones)
{
    static const QRegularExpression phoneRe(QStringLiteral("^[0-9 ]{10,50}$"));
    static const QRegularExpression postcodeRe(QStringLiteral("^[A-Z]{1,2}[0-9][0-9A-Z]? ?[0-9][A-Z]{2}"));

    name.clear();
    address.clear();
    postcode.clear();
    emails.clear();
    phones.clear();

    QString text = contact;
    text.replace(QLatin1String("<br>"), QLatin1String("\n"));
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QStringList addressLines;
    bool first = true;
    for (const QString &raw : lines) {
        const QString line = raw.simplified();
        // A line of only a carriage return or blanks is no line at all.
        if (line.isEmpty())
            continue;
        if (line.contains(QLatin1Char('@'))) {
            if (!emails.isEmpty())
                emails += QLatin1Char(',');
            emails += line.toLower();
        } else if (phoneRe.match(line).hasMatch()) {
            if (!phones.isEmpty())
                phones += QStringLiteral(", ");
            phones += line;
        } else if (postcodeRe.match(line.toUpper()).hasMatch()) {
            postcode = line.toUpper();
        } else if (first) {
            name = capitaliseWords(line);
        } else {
            addressLines << capitaliseWords(line);
        }
        first = false;
    }
    address = addressLines.join(QLatin1Char('\n'));
}

QString Utils::uid2User(const QString &uid)
{
    if (uid == QLatin1String("VelaTime"))
        return uid;
    if (uid == Settings::userId())
        return Settings::userName();
    const QStringList uids = Settings::accountUserIds();
    const int i = uids.indexOf(uid);
    if (i < 0) {
        if (uid != QLatin1String("KvTime"))
            qDebug().noquote() << uid << "not found in uids list";
        return uid;
    }
    const QStringList users = Settings::accountUserNames();
    if (users.size() < i + 1) {
        qCritical().noquote() << uid << "index not found in users list";
        return uid;
    }
    return users.at(i);
}

QString Utils::user2Uid(const QString &user)
{
    bool known = false;
    const QString uid = accountUserId(user, &known);
    return known ? uid : user;
}

QString Utils::accountUserId(const QString &user, bool *known)
{
    if (known)
        *known = false;
    if (user == Settings::userName()) {
        if (known)
            *known = true;
        return Settings::userId();
    }
    const QStringList users = Settings::accountUserNames();
    const int i = users.indexOf(user);
    if (i < 0) {
        qCritical().noquote() << user << "not found in users list";
        return QString();
    }
    const QStringList uids = Settings::accountUserIds();
    if (uids.size() < i + 1) {
        qCritical().noquote() << user << "index not found in uids list";
        return QString();
    }
    if (known)
        *known = true;
    return uids.at(i);
}

namespace {

// A key as the settings store keeps it: the store reads a backslash as a
// slash, drops slashes at the ends and doubled ones ("/datapath/" is
// "datapath"), so a key is judged in that form.
QString storedSettingsKey(QString key)
{
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

} // namespace

bool Utils::isDeviceLocalKey(const QString &key)
{
    static const QStringList exact{
        QStringLiteral("datapath"),   QStringLiteral("imp"),        QStringLiteral("version"),
        QStringLiteral("ver"),        QStringLiteral("lastlaunchversion"), QStringLiteral("diag"),
        QStringLiteral("regem_s"),    QStringLiteral("userid_s"),   QStringLiteral("username_s"),
        QStringLiteral("restart_verblog"),
        // Where the mail credential is sent: an account file must not be
        // able to point it at another host.
        QStringLiteral("mgurl"),      QStringLiteral("maildomain_s"), QStringLiteral("logmaildomain_s"),
        // The product-database upload's enciphered credential.
        QStringLiteral("allweddi")};
    // Names of the cloud access settings: credentials, the scrambler key,
    // the object-store endpoint and the bucket names.
    static const QStringList parts{QStringLiteral("cred"), QStringLiteral("scramble"), QStringLiteral("endpoint"),
                                   QStringLiteral("bucket")};
    // The settings store on Windows ignores case, so an account file's
    // "DataPath" would reach "datapath" there.
    const QString k = storedSettingsKey(key).toLower();
    if (exact.contains(k) || k.startsWith(QLatin1String("pos/")))
        return true;
    for (const QString &p : parts) {
        if (k.contains(p))
            return true;
    }
    return false;
}

void Utils::mergeSettings(AppSettings *target, const QString &iniFile, bool overwrite)
{
    if (!target)
        return;
    if (!QFileInfo(iniFile).isFile()) {
        qCritical().noquote() << iniFile << "does not exist";
        return;
    }
    const IniFile ini(iniFile);
    const QStringList keys = ini.keys();
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1Char('#')))
            continue;
        if (key.startsWith(QLatin1Char('-'))) {
            const QString gone = key.mid(1);
            // Removing a group removes all it holds (and an empty name is
            // every setting): none of this device's own may go with it. The
            // store on Windows ignores case.
            const QString group = storedSettingsKey(gone).toLower() + QLatin1Char('/');
            const QStringList held = target->allKeys();
            const bool takesLocal = group == QLatin1String("/")
                || std::any_of(held.cbegin(), held.cend(), [&group](const QString &k) {
                       return k.toLower().startsWith(group) && isDeviceLocalKey(k);
                   });
            if (isDeviceLocalKey(gone) || takesLocal) {
                qInfo().noquote() << "account file may not remove" << gone;
                continue;
            }
            target->remove(gone);
            continue;
        }
        if (isDeviceLocalKey(key)) {
            qInfo().noquote() << "account file may not set" << key;
            continue;
        }
        if (overwrite || !target->contains(key))
            target->setValue(key, ini.value(key));
    }
    target->sync();
}

bool Utils::anyFailWarnings(const QStringList &warnings)
{
    if (Settings::ignoreFailWarnings())
        return false;
    return std::any_of(warnings.cbegin(), warnings.cend(),
                       [](const QString &w) { return w.startsWith(QLatin1String("fail"), Qt::CaseInsensitive); });
}
