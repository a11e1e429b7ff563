// The files the account's cloud store hands the application besides the
// catalogues: the version file of the version check, the advertisement
// list with the weights file of its cycle, the tracking service's due days
// with the card it keeps and its event records, the user records of the
// user list and the partner supplier file; each read as the application
// reads its downloaded copy, with the clock standing at noon on 14 May 2024.
//
// Input: the first byte picks the reader; the rest is a header line of
// "key=value" words and then the reader's files, each after a line "---".
//   version   header run=<running version>;         files: vchk.ini
//   ads       header r=<32-bit draw> fat off;       files: ad_data.ini, ad_weights.ini
//   tracking  header (none);                        files: due-days settings, the
//                                                   service's card, the order document,
//                                                   an event record
//   users     header raw (the record as it comes);  files: the listing key, the record
//   partners  header product=<product name>;        files: partner_suppliers.ini
//
// Always: the version check prompts exactly when the file's version is
// above the running one and the release day (a plain day count of the
// local date) has come, and the days left and the expiry agree with that
// count; the advertisement shown is one with showings left, its link is a
// web link or none, and the weights written back hold one entry, none
// below 0, per advertisement, with exactly the shown one's showing taken;
// the merged card keeps every field of the service's card that the order
// does not set, takes the order's, and is dated only from the largest
// matching due days (or the default) on its date or the clock's day, with
// a real date; user IDs kept are one path element; reading writes nothing
// in the data folder but the advertisement weights.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "inifile.h"
#include "randomsource.h"
#include "simplecrypt.h"
#include "startup.h"
#include "utils.h"
#include "velaadvertisement.h"
#include "velaorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVersionNumber>

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

const QDate kToday(2024, 5, 14);
const quint64 kScramblerKey = 0x5eed1234abcd9876ULL;

FixedRandomSource *s_random = nullptr;
CloudComms *s_comms = nullptr;
// Each file written gets a later time of its own, so a reader that caches
// by file time never takes one input's file for another's.
qint64 s_stamp = 0;

struct Input
{
    QMap<QByteArray, QByteArray> header;
    QList<QByteArray> files;
};

Input split(const QByteArray &rest)
{
    Input in;
    const QByteArray separator("\n---\n");
    int end = rest.indexOf('\n');
    const QByteArray headerLine = end < 0 ? rest : rest.left(end);
    for (const QByteArray &word : headerLine.split(' ')) {
        const int eq = word.indexOf('=');
        if (!word.isEmpty())
            in.header.insert(eq < 0 ? word : word.left(eq), eq < 0 ? QByteArray() : word.mid(eq + 1));
    }
    if (end < 0)
        return in;
    QByteArray body = rest.mid(end + 1);
    if (body.startsWith("---\n"))
        body = body.mid(4);
    int from = 0;
    while (true) {
        const int at = body.indexOf(separator, from);
        if (at < 0) {
            in.files.append(body.mid(from));
            break;
        }
        in.files.append(body.mid(from, at - from));
        from = at + separator.size();
    }
    return in;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), QStringLiteral("cannot write ") + path);
    file.write(bytes);
    file.close();
    ++s_stamp;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1500000000 + s_stamp);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(when, QFileDevice::FileModificationTime);
    file.close();
}

// Days since 1 January 1970 of a civil date, counted plainly.
qint64 civilDays(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// ---- version file ----

void versionFile(const Input &in)
{
    const QString running = QString::fromUtf8(in.header.value("run", "4.1.4"));
    const QByteArray ini = in.files.value(0);
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/vchk.ini");
    writeFile(path, ini);
    const QVariantList result = CloudComms::versionCheckResultFrom(path, running);

    FUZZ_CHECK(result.size() == 1 || result.size() == 3, QStringLiteral("result of %1 values").arg(result.size()));
    const bool prompt = result.value(0).toBool();
    FUZZ_CHECK(prompt == (result.size() == 3), QStringLiteral("prompt without its values"));

    const IniFile file(path);
    if (file.formatError()) {
        FUZZ_CHECK(!prompt, QStringLiteral("prompt from a file that does not read"));
        return;
    }
    const QVersionNumber runningVersion = QVersionNumber::fromString(running);
    const QVersionNumber latest =
        QVersionNumber::fromString(file.text(QStringLiteral("VelaMobile/version"), QStringLiteral("0.0.0")));
    const bool newer = !runningVersion.isNull() && !latest.isNull() && QVersionNumber::compare(runningVersion, latest) < 0;
    const qint64 released = file.value(QStringLiteral("VelaMobile/lastUpdate"), 0).toLongLong();
    const qint64 delay = file.value(QStringLiteral("VelaMobile/updateMaxDelay"), 0).toLongLong();
    if (!newer) {
        FUZZ_CHECK(!prompt, QStringLiteral("prompt for %1 over %2").arg(latest.toString(), runningVersion.toString()));
        return;
    }

    // The release day as the local date of its time, where the C library
    // can give one (years 1 to 9999 here).
    const qint64 firstSecond = -62135596800LL;
    const qint64 lastSecond = 253402300799LL;
    if (released > lastSecond) {
        FUZZ_CHECK(!prompt, QStringLiteral("prompt before a release day far ahead: %1").arg(released));
        return;
    }
    if (released < firstSecond) {
        FUZZ_CHECK(prompt, QStringLiteral("no prompt after a release day long past: %1").arg(released));
        return;
    }
    const time_t t = time_t(released);
    struct tm local = {};
    FUZZ_CHECK(localtime_r(&t, &local), QStringLiteral("no local date of %1").arg(released));
    const qint64 releaseDays = civilDays(qint64(local.tm_year) + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
    const qint64 today = civilDays(kToday.year(), unsigned(kToday.month()), unsigned(kToday.day()));
    if (today < releaseDays) {
        FUZZ_CHECK(!prompt, QStringLiteral("prompt %1 days before the release day").arg(releaseDays - today));
        return;
    }
    FUZZ_CHECK(prompt, QStringLiteral("no prompt for %1 over %2 on or after the release day")
                           .arg(latest.toString(), runningVersion.toString()));

    // Days left: release day plus the delay, from today; counted without
    // running past the 64 bits.
    const qint64 since = today - releaseDays;
    qint64 left = 0;
    if (__builtin_sub_overflow(delay, since, &left))
        left = std::numeric_limits<qint64>::min();
    const bool expired = left < 1;
    const QString message = result.value(2).toString();
    FUZZ_CHECK(result.value(1).toBool() == expired,
               QStringLiteral("expired %1 with %2 days left: %3").arg(result.value(1).toBool()).arg(left).arg(message));
    const QString notice = expired ? QStringLiteral("This version has now expired.")
        : left == 1               ? QStringLiteral("You have 1 day left with this version.")
                                  : QStringLiteral("You have %1 days left with this version.").arg(left);
    FUZZ_CHECK(message.contains(notice), QStringLiteral("notice for %1 days left: %2").arg(left).arg(message));
    FUZZ_CHECK(message.contains(QLatin1Char('(') + latest.toString() + QLatin1Char(')'))
                   && message.contains(QLatin1Char('(') + runningVersion.toString() + QLatin1Char(')')),
               message);
}

// ---- advertisements ----

QString adFile(const QString &name)
{
    return VelaAdvertisement::adFolder() + QLatin1Char('/') + name;
}

// The weights file's entries; as showings left, an entry below 0 is none.
QList<int> storedWeights(bool asShowings)
{
    QList<int> weights;
    for (const QString &w : IniFile(adFile(QStringLiteral("ad_weights.ini"))).list(QStringLiteral("weights")))
        weights.append(asShowings ? qMax(0, w.trimmed().toInt()) : w.trimmed().toInt());
    return weights;
}

QString listText(const QList<int> &list)
{
    QStringList parts;
    for (const int v : list)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

void advertisements(const Input &in)
{
    const QString folder = VelaAdvertisement::adFolder();
    QFile::remove(adFile(QStringLiteral("ad_data.ini")));
    QFile::remove(adFile(QStringLiteral("ad_weights.ini")));
    if (in.files.size() > 0)
        writeFile(adFile(QStringLiteral("ad_data.ini")), in.files.at(0));
    if (in.files.size() > 1)
        writeFile(adFile(QStringLiteral("ad_weights.ini")), in.files.at(1));
    const bool off = in.header.contains("off");
    Utils::settings->setValue(QStringLiteral("disable_ads"), off);
    s_random->setValues({quint32(in.header.value("r").toULongLong())});

    QList<int> sums;
    QList<QStringList> texts;
    VelaAdvertisement::getAds(sums, texts);
    const IniFile data(adFile(QStringLiteral("ad_data.ini")));
    const int complete = data.formatError() ? 0 : data.list(QStringLiteral("ads")).size() / 5;
    FUZZ_CHECK(sums.size() == complete && texts.size() == complete,
               QStringLiteral("%1 sums, %2 advertisements of %3 groups").arg(sums.size()).arg(texts.size()).arg(complete));
    for (int i = 0; i < sums.size(); ++i)
        FUZZ_CHECK(sums.at(i) >= (i ? sums.at(i - 1) : 0), QStringLiteral("running sums ") + listText(sums));

    QList<int> before = storedWeights(true);
    const QByteArray weightsBefore = FuzzSupport::treeContent(folder);
    VelaAdvertisement panel;
    panel.reload(in.header.contains("fat"));
    const QList<int> after = storedWeights(false);

    const QString link = panel.adLink();
    if (!link.isEmpty()) {
        const QUrl url(link);
        const QString scheme = url.scheme().toLower();
        FUZZ_CHECK((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty(),
                   QStringLiteral("link that is no web link: ") + link);
    }
    if (off) {
        FUZZ_CHECK(link.isEmpty() && panel.isEmpty(), QStringLiteral("advertisement shown while switched off"));
        FUZZ_CHECK(FuzzSupport::treeContent(folder) == weightsBefore, QStringLiteral("weights changed while off"));
        return;
    }
    if (IniFile(adFile(QStringLiteral("ad_data.ini"))).formatError()
        || IniFile(adFile(QStringLiteral("ad_weights.ini"))).formatError()) {
        FUZZ_CHECK(link.isEmpty() && panel.isEmpty(), QStringLiteral("advertisement shown from files that do not read"));
        FUZZ_CHECK(FuzzSupport::treeContent(folder) == weightsBefore, QStringLiteral("weights changed without a draw"));
        return;
    }

    // A new cycle starts from the full weights.
    const bool newCycle = std::all_of(before.cbegin(), before.cend(), [](int w) { return w == 0; });
    if (newCycle)
        before = sums;
    const bool draws = !texts.isEmpty() && before.size() == texts.size() && before.last() > 0;
    if (!draws) {
        FUZZ_CHECK(link.isEmpty() && panel.isEmpty(), QStringLiteral("advertisement shown without showings left"));
        if (!newCycle)
            FUZZ_CHECK(FuzzSupport::treeContent(folder) == weightsBefore, QStringLiteral("weights changed without a draw"));
        return;
    }

    FUZZ_CHECK(after.size() == texts.size(),
               QStringLiteral("%1 weights for %2 advertisements").arg(after.size()).arg(texts.size()));
    for (const int w : after)
        FUZZ_CHECK(w >= 0, QStringLiteral("weights below 0: ") + listText(after));
    // The advertisement shown is the first whose entry dropped; the ones
    // before it keep theirs, the ones from it on lose one showing.
    int shown = 0;
    while (shown < after.size() && after.at(shown) == before.at(shown))
        ++shown;
    FUZZ_CHECK(shown < after.size(),
               QStringLiteral("no showing taken: %1 -> %2").arg(listText(before), listText(after)));
    const int showingsLeft = before.at(shown) - (shown ? qMax(0, before.at(shown - 1)) : 0);
    FUZZ_CHECK(showingsLeft > 0, QStringLiteral("advertisement %1 shown without showings left: %2")
                                     .arg(shown)
                                     .arg(listText(before)));
    for (int i = shown; i < after.size(); ++i)
        FUZZ_CHECK(after.at(i) == qMax(0, before.at(i) - 1),
                   QStringLiteral("showing of %1 taken as %2 -> %3").arg(shown).arg(listText(before), listText(after)));
    FUZZ_CHECK(link.isEmpty() || link == texts.at(shown).value(1), QStringLiteral("link of another advertisement"));
}

// ---- tracking ----

int firstNumber(const IniFile &ini, const QString &key)
{
    return ini.list(key).value(0).trimmed().toInt();
}

// The most due days of the keys an item matches (product text, and the
// supplier text when there is one, each contained ignoring case), else the
// default's.
int plainDueDays(const QString &settingsPath, const QJsonObject &card)
{
    const IniFile ini(settingsPath);
    int days = 0;
    int fallback = 0;
    const QJsonArray items = card.value(QStringLiteral("items")).toArray();
    for (const QString &key : ini.keys()) {
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash < 0 || key.left(slash).compare(QLatin1String("duedays"), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = key.mid(slash + 1);
        if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
            fallback = firstNumber(ini, key);
            continue;
        }
        const QString product = name.section(QLatin1Char('|'), 0, 0);
        const QString supplier = name.contains(QLatin1Char('|')) ? name.section(QLatin1Char('|'), 1) : QString();
        for (const QJsonValue &v : items) {
            const QJsonObject item = v.toObject();
            if (Utils::jsonString(item.value(QStringLiteral("product"))).contains(product, Qt::CaseInsensitive)
                && (supplier.isEmpty()
                    || Utils::jsonString(item.value(QStringLiteral("supplier"))).contains(supplier, Qt::CaseInsensitive)))
                days = qMax(days, firstNumber(ini, key));
        }
    }
    return days > 0 ? days : fallback;
}

void tracking(const Input &in)
{
    const QString settingsPath = FuzzSupport::scratchFolder() + QStringLiteral("/settings.ini");
    writeFile(settingsPath, in.files.value(0));
    const QByteArray cardBody = in.files.value(1);
    const QJsonObject order = QJsonDocument::fromJson(in.files.value(2)).object();
    const bool confirmed = Utils::jsonBool(order, QStringLiteral("confirm"), false);

    QJsonObject card;
    bool needsDue = false;
    const CloudComms::CardMerge merge = CloudComms::mergeTrackingCard(cardBody, order, card, needsDue);
    QJsonObject existing;
    if (merge == CloudComms::CardMerge::Invalid) {
        FUZZ_CHECK(cardBody.size() > 20, QStringLiteral("a stub taken for a bad card"));
    } else if (merge == CloudComms::CardMerge::FirstCard) {
        FUZZ_CHECK(cardBody.size() <= 20 && card == order && needsDue, QStringLiteral("first card is not the order"));
    } else {
        FUZZ_CHECK(Utils::dataToJsonObject(cardBody, existing), QStringLiteral("merged a card that does not read"));
        for (auto it = order.constBegin(); it != order.constEnd(); ++it)
            FUZZ_CHECK(card.value(it.key()) == it.value(), QStringLiteral("order field lost: ") + it.key());
        for (auto it = existing.constBegin(); it != existing.constEnd(); ++it) {
            if (!order.contains(it.key()))
                FUZZ_CHECK(card.value(it.key()) == it.value(), QStringLiteral("card field lost: ") + it.key());
        }
        FUZZ_CHECK(card.size() <= existing.size() + order.size(), QStringLiteral("fields from nowhere"));
    }

    if (merge != CloudComms::CardMerge::Invalid && confirmed && needsDue) {
        const QJsonObject undated = card;
        CloudComms::dueDateFromSettings(settingsPath, card);
        QJsonObject rest = card;
        rest.remove(QStringLiteral("due"));
        QJsonObject restBefore = undated;
        restBefore.remove(QStringLiteral("due"));
        FUZZ_CHECK(rest == restBefore, QStringLiteral("dating changed more than the due date"));
        // The card's date, or the clock's day, plus the days; a day no
        // date text can name is no due date.
        const int days = plainDueDays(settingsPath, undated);
        QDate base = Utils::parseDateTime(Utils::jsonString(undated.value(QStringLiteral("date")))).date();
        if (!base.isValid())
            base = kToday;
        const QString expected = days > 0 ? base.addDays(days).toString(Qt::ISODate) : QString();
        const QJsonValue due = card.value(QStringLiteral("due"));
        if (expected.isEmpty()) {
            FUZZ_CHECK(due == undated.value(QStringLiteral("due")),
                       QStringLiteral("due date \"%1\" for %2 days").arg(due.toString()).arg(days));
        } else {
            FUZZ_CHECK(due.toString() == expected && base.daysTo(QDate::fromString(expected, Qt::ISODate)) == days,
                       QStringLiteral("due \"%1\" from %2 with %3 days").arg(due.toString(), base.toString(Qt::ISODate)).arg(days));
        }
    }

    const QByteArray event = in.files.value(3);
    const QJsonObject record = CloudComms::eventRecordFrom(event);
    QJsonObject plain;
    if (!Utils::dataToJsonObject(event, plain))
        plain = QJsonObject();
    FUZZ_CHECK(record == plain, QStringLiteral("event record differs from its body"));
}

// ---- users ----

void users(const Input &in)
{
    const QString key = QString::fromUtf8(in.files.value(0));
    const QByteArray plain = in.files.value(1);
    const QString id = CloudComms::userIdFromKey(key);
    if (!id.isEmpty()) {
        FUZZ_CHECK(Utils::isSafePathElement(id), QStringLiteral("user ID that is no plain name: ") + id);
        FUZZ_CHECK(key.endsWith(QLatin1Char('/') + id) || key == id, QStringLiteral("user ID not of its key"));
    }

    QByteArray body = plain;
    if (!in.header.contains("raw")) {
        SimpleCrypt crypt(kScramblerKey);
        crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
        body = crypt.encryptToByteArray(plain).toBase64();
    }
    QString name;
    const bool read = s_comms->userNameFromRecord(body, name);
    const QList<QByteArray> fields = plain.split(':');
    bool number = !fields.value(0).isEmpty();
    for (const char c : fields.value(0))
        number = number && c >= '0' && c <= '9';
    const bool record = fields.size() >= 2 && number;
    if (!in.header.contains("raw")) {
        FUZZ_CHECK(read == record, QStringLiteral("record read %1: %2").arg(read).arg(QString::fromUtf8(plain.toHex())));
        if (read)
            FUZZ_CHECK(name == QString::fromUtf8(fields.at(1)), QStringLiteral("name of another field: ") + name);
    }
}

// ---- partner suppliers ----

void partners(const Input &in)
{
    writeFile(Utils::partnerSuppliersFile(), in.files.value(0));
    Startup::readPartnerSuppliers();
    const IniFile ini(Utils::partnerSuppliersFile());
    Utils::partnerQuoteEmail();
    const QList<QPair<QString, QString>> pairs = VelaOrder::quotablePartners();
    FUZZ_CHECK(pairs.size() == ini.list(QStringLiteral("quotables")).size() / 2, QStringLiteral("quotable pairs"));
    const QString product = QString::fromUtf8(in.header.value("product", "Roller"));
    const QString stripped = Utils::stripPartnerSupplier(product);
    FUZZ_CHECK(Utils::withoutPartnerPrefix(product).contains(stripped),
               QStringLiteral("stripped name %1 is not of %2").arg(stripped, product));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    static FixedClock clock(QDateTime(kToday, QTime(12, 0)));
    Clock::install(&clock);
    s_random = new FixedRandomSource;
    RandomSource::install(s_random);
    Utils::settings->setValue(QStringLiteral("scramblerKey_s"), QString::number(kScramblerKey, 16));
    s_comms = new CloudComms(nullptr);
    // Two images the advertisement list can name, and a partner product.
    QDir().mkpath(VelaAdvertisement::adFolder() + QStringLiteral("/img"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(VelaAdvertisement::adFolder() + QStringLiteral("/img/a.png"));
    image.save(VelaAdvertisement::adFolder() + QStringLiteral("/img/b.png"));
    QDir().mkpath(Utils::dataFolder + QStringLiteral("/Vela Partners/Products/__Roller"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const Input in = split(FuzzSupport::bytes(data + 1, size - 1));
    const QStringList outsideBefore = FuzzSupport::entriesBelow(Utils::dataFolder);
    const QByteArray contentBefore = FuzzSupport::treeContent(Utils::dataFolder + QStringLiteral("/Vela Partners"));
    switch (data[0] % 5) {
    case 0:
        versionFile(in);
        break;
    case 1:
        advertisements(in);
        break;
    case 2:
        tracking(in);
        break;
    case 3:
        users(in);
        break;
    default:
        partners(in);
        break;
    }
    // Reading leaves the data folder as it was, but for the downloads the
    // target wrote and the advertisement weights.
    QStringList outsideAfter = FuzzSupport::entriesBelow(Utils::dataFolder);
    const auto written = [](const QString &e) {
        return e.startsWith(QLatin1String("ad_data/ad_")) || e == QLatin1String("partner_suppliers.ini");
    };
    QStringList before = outsideBefore;
    before.erase(std::remove_if(before.begin(), before.end(), written), before.end());
    outsideAfter.erase(std::remove_if(outsideAfter.begin(), outsideAfter.end(), written), outsideAfter.end());
    FUZZ_CHECK(before == outsideAfter, QStringLiteral("data folder changed:\n") + outsideAfter.join(QLatin1Char('\n')));
    FUZZ_CHECK(FuzzSupport::treeContent(Utils::dataFolder + QStringLiteral("/Vela Partners")) == contentBefore,
               QStringLiteral("partner folders changed"));
    return 0;
}
