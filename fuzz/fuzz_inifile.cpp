// The INI reader of catalogue and account files: any bytes as a downloaded
// account file, read as the account's tag file, as a partner product's tag
// files, and merged into the settings store as the account sync does.
//
// Always: nothing is read as a value of another kind than an INI file can
// write (see plainKind); every key read is found again in any case and reads
// the same as text and as a list; a tag is true exactly when its value part
// says so; a merge never sets or removes a setting that belongs to this
// device, and every other value arrives in the settings store as the
// account file gave it.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "inifile.h"
#include "utils.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>

namespace {

const QString kAccount = QStringLiteral("fuzz@example.com");
const QString kProduct = QStringLiteral("Fuzz Shade");

// Settings of this device, with the values they must keep.
const QList<QPair<QString, QString>> &deviceValues()
{
    static const QList<QPair<QString, QString>> values{
        {QStringLiteral("regem_s"), kAccount},
        {QStringLiteral("userID_s"), QStringLiteral("fz")},
        {QStringLiteral("version"), QStringLiteral("4.1.4")},
        {QStringLiteral("cloudCredentials_s"), QStringLiteral("c0ffee")},
        {QStringLiteral("scramblerKey_s"), QStringLiteral("1234abcd")},
        {QStringLiteral("cloudEndpointHost_s"), QStringLiteral("store.example")},
        {QStringLiteral("accountBucket_s"), QStringLiteral("accounts")},
        {QStringLiteral("mgurl"), QStringLiteral("https://mail.example/v3")},
        {QStringLiteral("pos/x"), QStringLiteral("10")},
    };
    return values;
}

const QString kKept = QStringLiteral("keptByAccount_s");

// A key as the settings store keeps it.
QString storedKey(QString key)
{
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool plainValue(const QVariant &v)
{
    return v.type() == QVariant::String || v.type() == QVariant::StringList;
}

bool tagTrue(const QString &text)
{
    const QStringList parts = text.split(QStringLiteral(":::"));
    return parts.size() >= 2 && parts.at(1).contains(QLatin1String("true"));
}

QString show(const QVariant &v)
{
    return v.type() == QVariant::StringList ? v.toStringList().join(QStringLiteral("|")) : v.toString();
}

// The key as a file made elsewhere may spell it: ASCII letters in the other
// case (other letters need not have a case that maps back, as "ß" shows).
QString swappedAsciiCase(QString key)
{
    for (QChar &c : key) {
        if (c.unicode() < 0x80)
            c = c.isUpper() ? c.toLower() : c.toUpper();
    }
    return key;
}

// A value as an INI file can write it: a text, a list, bytes, a shape, a
// number, or a list or map of those.
bool plainKind(const QVariant &v)
{
    switch (v.type()) {
    case QVariant::Invalid:
    case QVariant::Bool:
    case QVariant::Char:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
    case QVariant::String:
    case QVariant::StringList:
    case QVariant::ByteArray:
    case QVariant::Rect:
    case QVariant::Size:
    case QVariant::Point:
        return true;
    case QVariant::List: {
        const QVariantList list = v.toList();
        return std::all_of(list.cbegin(), list.cend(), plainKind);
    }
    case QVariant::Map: {
        const QVariantMap map = v.toMap();
        return std::all_of(map.cbegin(), map.cend(), plainKind);
    }
    default:
        return false;
    }
}

void checkReader(const IniFile &ini)
{
    FUZZ_CHECK(ini.exists(), ini.path());
    for (const QString &key : ini.keys()) {
        FUZZ_CHECK(ini.contains(key) && ini.contains(key.toLower()) && ini.contains(swappedAsciiCase(key)), key);
        // A value the INI reader cannot make sense of ("@Variant(" with
        // rubbish) is there but invalid; it reads as an empty text.
        const QVariant v = ini.value(key);
        FUZZ_CHECK(ini.value(swappedAsciiCase(key)) == ini.value(key.toLower()), key);
        // Nothing in a file from outside is read as a value of another kind.
        FUZZ_CHECK(plainKind(v), key + QStringLiteral(" is a ") + QString::fromLatin1(v.typeName()));
        if (v.type() == QVariant::StringList) {
            FUZZ_CHECK(ini.list(key) == v.toStringList(), key);
            FUZZ_CHECK(ini.text(key) == v.toStringList().join(QStringLiteral(", ")), key);
        } else {
            FUZZ_CHECK(ini.text(key) == v.toString(), key);
            FUZZ_CHECK(ini.list(key) == QStringList{v.toString()}, key);
        }
    }
    FUZZ_CHECK(ini.text(QStringLiteral("no such key \x01"), QStringLiteral("d")) == QStringLiteral("d"), QString());
}

void checkAccountTags(const IniFile &ini)
{
    for (const QString &key : ini.keys()) {
        const int slash = key.lastIndexOf(QLatin1Char('/'));
        const QString group = slash < 0 ? QString() : key.left(slash);
        const QString name = key.mid(slash + 1);
        if (group == QLatin1String("General") || name.isEmpty())
            continue;
        const QVariantList tag = Utils::accountGroupTag(group, name);
        const QStringList parts = ini.text(key).split(QStringLiteral(":::"));
        if (parts.size() >= 2 && parts.at(0) == QLatin1String("boolean"))
            FUZZ_CHECK(tag == Utils::okTagResult(parts.at(1).contains(QLatin1String("true"))), key);
        else
            FUZZ_CHECK(tag == Utils::emptyTagResult(), key + QStringLiteral(" = ") + ini.text(key));
    }
}

void checkPartnerTags(const IniFile &tags, const IniFile &adjustments)
{
    FUZZ_CHECK(Utils::isPartnerHidden(kProduct, true) == tagTrue(tags.text(QStringLiteral("hidden"), QStringLiteral("boolean:::false"))),
               tags.text(QStringLiteral("hidden")));
    FUZZ_CHECK(Utils::isPromotedProduct(kProduct, true)
                   == tagTrue(tags.text(QStringLiteral("promoted_product"), QStringLiteral("boolean:::false"))),
               tags.text(QStringLiteral("promoted_product")));
    for (const bool def : {false, true}) {
        const QString fallback = def ? QStringLiteral("boolean:::true") : QStringLiteral("boolean:::false");
        FUZZ_CHECK(Utils::partnerAdjTag(kProduct, QStringLiteral("user_excluded"), def)
                       == tagTrue(adjustments.text(QStringLiteral("user_excluded"), fallback)),
                   adjustments.text(QStringLiteral("user_excluded")));
    }
}

void checkMerge(const IniFile &ini, bool overwrite)
{
    AppSettings *settings = Utils::settings;
    const QString dataPath = settings->stringValue(QStringLiteral("datapath"));
    settings->clear();
    settings->setValue(QStringLiteral("datapath"), dataPath);
    for (const auto &kv : deviceValues())
        settings->setValue(kv.first, kv.second);
    settings->setValue(kKept, QStringLiteral("before"));

    Utils::mergeSettings(settings, ini.path(), overwrite);

    QSettings *plain = settings;
    FUZZ_CHECK(plain->value(QStringLiteral("datapath")).toString() == dataPath, plain->value(QStringLiteral("datapath")).toString());
    for (const auto &kv : deviceValues())
        FUZZ_CHECK(plain->value(kv.first) == kv.second, kv.first + QStringLiteral(" = ") + show(plain->value(kv.first)));
    for (const QString &key : plain->allKeys()) {
        if (!Utils::isDeviceLocalKey(key))
            continue;
        bool known = key == QLatin1String("datapath");
        for (const auto &kv : deviceValues())
            known = known || kv.first == key;
        FUZZ_CHECK(known, key + QStringLiteral(" set by an account file"));
    }

    // What the account file gives is what the store holds.
    const QStringList keys = ini.keys();
    QStringList removed;
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1Char('-')))
            removed.append(key.mid(1));
    }
    // Keys the store keeps as one ("/a", "a/", "A" and "a" read alike by a
    // lookup that ignores case) leave it holding whichever came last.
    QHash<QString, int> spellings;
    for (const QString &key : keys)
        ++spellings[storedKey(key).toLower()];
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1Char('#')) || key.startsWith(QLatin1Char('-')) || Utils::isDeviceLocalKey(key))
            continue;
        if (spellings.value(storedKey(key).toLower()) > 1)
            continue;
        // A removal of the key or of its group may come before or after it.
        const QString stored = storedKey(key).toLower();
        const bool maybeRemoved = std::any_of(removed.cbegin(), removed.cend(), [&stored](const QString &r) {
            const QString gone = storedKey(r).toLower();
            return gone.isEmpty() || stored == gone || stored.startsWith(gone + QLatin1Char('/'));
        });
        if (maybeRemoved || (!overwrite && key == kKept))
            continue;
        const QVariant expected = ini.value(key);
        FUZZ_CHECK(plain->value(key) == expected || !plainValue(expected), key + QStringLiteral(" = ") + show(plain->value(key)));
    }
    if (!keys.contains(kKept) && removed.contains(kKept))
        FUZZ_CHECK(!plain->contains(kKept), kKept);
    else if (!keys.contains(kKept) && !removed.contains(QString()))
        FUZZ_CHECK(plain->value(kKept) == QStringLiteral("before"), kKept);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    Utils::settings->setValue(QStringLiteral("regem_s"), kAccount);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);

    const QString tagFile = Utils::accountTagFile();
    FUZZ_CHECK(tagFile == Utils::dataFolder + QLatin1Char('/') + kAccount + QStringLiteral("_tags.ini"), tagFile);
    FuzzSupport::writeFile(tagFile, bytes);
    const IniFile ini(tagFile);
    checkReader(ini);
    checkAccountTags(ini);

    const QString tags = Utils::dataFolder + QStringLiteral("/Vela Partners/Products/__") + kProduct + QStringLiteral("/tags.ini");
    const QString adjusted = Utils::dataFolder + QStringLiteral("/Vela Partners_adj/Products/__") + kProduct + QStringLiteral("/tags_adj.ini");
    FuzzSupport::writeFile(tags, bytes);
    FuzzSupport::writeFile(adjusted, bytes);
    checkPartnerTags(IniFile(tags), IniFile(adjusted));

    checkMerge(ini, size % 2 == 0);
    return 0;
}
