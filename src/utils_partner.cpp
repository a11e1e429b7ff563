/*
 * Adds and strips the marks in front of product names, and reads partner and account tags from INI
 * files under the data folder. A name is normally reduced to its bare form first, because the
 * partner catalogue folder is looked up by that form, and the folder's existence decides whether
 * the product is a partner one. Tag values have the form "type:::value". The promoted and
 * unpromoted prefixes are shared static state and have to be set before they can be stripped.
 * dunderPartners applies the same naming to the items of a stored order.
 */
#include "utils.h"

#include "atomicfile.h"
#include "inifile.h"
#include "settings.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

QString Utils::s_promotedPrefix;
QString Utils::s_unpromotedPrefix;

QString Utils::promotedPrefix()
{
    return s_promotedPrefix;
}

QString Utils::unpromotedPrefix()
{
    return s_unpromotedPrefix;
}

void Utils::setPromotedPrefix(const QString &tag)
{
    // The blank belongs to the prefix: with the tag "AB" the prefix is "AB ", so a product called
    // "ABC" is not cut.
    s_promotedPrefix = tag + QLatin1Char(' ');
}

void Utils::setUnpromotedPrefix(const QString &tag)
{
    s_unpromotedPrefix = tag + QLatin1Char(' ');
}

void Utils::removePartnerPrefix(QString &product)
{
    if (product.isEmpty())
        return;
    // Repeated marks all go: "____X" becomes "X".
    while (product.startsWith(QLatin1String("__")))
        product.remove(0, 2);
    // Every text starts with an empty prefix and removing it takes nothing away, so the loops
    // below would never end. Until both prefixes are set, just the underscores are stripped.
    if (s_promotedPrefix.isEmpty() || s_unpromotedPrefix.isEmpty()) {
        qInfo() << "removing partner prefix whilst a prefix is empty!";
        return;
    }
    while (product.startsWith(s_promotedPrefix))
        product.remove(0, s_promotedPrefix.size());
    while (product.startsWith(s_unpromotedPrefix))
        product.remove(0, s_unpromotedPrefix.size());
}

QString Utils::withoutPartnerPrefix(const QString &product)
{
    QString p = product;
    removePartnerPrefix(p);
    return p;
}

namespace {

const QString kTagSeparator = QStringLiteral(":::");

// The partner catalogue of one product sits in a folder named "__" and the
// product; the name comes from catalogue or order data, so it must stay one
// path element (findCaseAware gives an empty path otherwise).
QString partnerFolder(const QString &tree, const QString &product)
{
    if (product.isEmpty())
        return QString();
    return Utils::findCaseAware(Utils::dataFolder + tree, QStringLiteral("__") + product);
}

QString partnerTagText(const QString &folder, const QString &file, const QString &key, const QString &defaultValue)
{
    // Without a folder there is no file to look in, and the default stands.
    if (folder.isEmpty())
        return defaultValue;
    const IniFile ini(Utils::findCaseAware(folder, file));
    return ini.text(key, defaultValue);
}

// "type:::value" tested by its value part alone.
bool tagValueIsTrue(const QString &tag)
{
    const QStringList parts = tag.split(kTagSeparator);
    // "boolean:::true" splits into "boolean" and "true" and counts as true. A bare "true" has no
    // second part and counts as false.
    return parts.size() >= 2 && parts.at(1).contains(QLatin1String("true"));
}

} // namespace

void Utils::addPartnerPrefix(QString &product)
{
    if (product.isEmpty())
        return;
    // Stripping first keeps the call repeatable: a marked name does not gain a second "__", and a
    // product that has no partner folder any more loses its old mark.
    removePartnerPrefix(product);
    if (isPartnerProduct(product, true))
        product.prepend(QLatin1String("__"));
}

QString Utils::partnerProductName(const QString &product)
{
    QString p = product;
    addPartnerPrefix(p);
    return p;
}

void Utils::addPromotedPrefix(QString &product)
{
    if (product.isEmpty())
        return;
    removePartnerPrefix(product);
    // A product with no partner folder or no promoted tag falls back to false and so gets the
    // unpromoted prefix.
    const QString prefix = isPromotedProduct(product, true) ? s_promotedPrefix : s_unpromotedPrefix;
    if (!product.startsWith(prefix))
        product.prepend(prefix);
}

QString Utils::promotedProductName(const QString &product)
{
    QString p = product;
    addPromotedPrefix(p);
    return p;
}

namespace {
// The answers of the innermost live PartnerLookupScope of this thread.
thread_local QHash<QString, bool> *t_partnerLookups = nullptr;
} // namespace

Utils::PartnerLookupScope::PartnerLookupScope()
{
    // A nested scope finds the hash already there and shares it. Only the scope that created it
    // deletes it, so the answers last until the outermost scope ends. A scope has to end on the
    // thread it began on, as the pointer is per thread.
    if (!t_partnerLookups) {
        t_partnerLookups = new QHash<QString, bool>;
        m_outermost = true;
    }
}

Utils::PartnerLookupScope::~PartnerLookupScope()
{
    if (m_outermost) {
        delete t_partnerLookups;
        t_partnerLookups = nullptr;
    }
}

bool Utils::isPartnerProduct(const QString &product, bool plain)
{
    // With plain set, the caller vouches that the name is already bare, and the stripping is
    // skipped.
    const QString name = plain ? product : withoutPartnerPrefix(product);
    if (name.isEmpty())
        return false;
    // Inside a scope both yes and no answers are reused, so a partner folder created or removed
    // meanwhile goes unnoticed until the scope ends. Outside a scope each call looks at the disk.
    if (t_partnerLookups) {
        const auto known = t_partnerLookups->constFind(name);
        if (known != t_partnerLookups->constEnd())
            return known.value();
    }
    const QString folder = partnerFolder(QStringLiteral("/Vela Partners/Products"), name);
    // A plain file of that name does not make a partner product; it has to be a folder.
    const bool partner = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (t_partnerLookups)
        t_partnerLookups->insert(name, partner);
    return partner;
}

bool Utils::isPartnerHidden(const QString &product, bool plain)
{
    const QString name = plain ? product : withoutPartnerPrefix(product);
    // A missing folder or key yields the "boolean:::false" default, so a product is visible unless
    // its tag says otherwise.
    return tagValueIsTrue(partnerTagText(partnerFolder(QStringLiteral("/Vela Partners/Products"), name),
                                         QStringLiteral("tags.ini"), QStringLiteral("hidden"),
                                         QStringLiteral("boolean:::false")));
}

bool Utils::isPromotedProduct(const QString &product, bool plain)
{
    const QString name = plain ? product : withoutPartnerPrefix(product);
    return tagValueIsTrue(partnerTagText(partnerFolder(QStringLiteral("/Vela Partners/Products"), name),
                                         QStringLiteral("tags.ini"), QStringLiteral("promoted_product"),
                                         QStringLiteral("boolean:::false")));
}

bool Utils::partnerAdjTag(const QString &product, const QString &key, bool defaultValue)
{
    const QString name = withoutPartnerPrefix(product);
    // The default is written as tag text so that it passes through the same test as a stored
    // value.
    const QString def = defaultValue ? QStringLiteral("boolean:::true") : QStringLiteral("boolean:::false");
    const QString folder = partnerFolder(QStringLiteral("/Vela Partners_adj/Products"), name);
    if (folder.isEmpty())
        return tagValueIsTrue(def);
    return tagValueIsTrue(partnerTagText(folder, QStringLiteral("tags_adj.ini"), key, def));
}

QVariantList Utils::emptyTagResult()
{
    // Tag results are a pair, whether a usable tag was found and then its value, so a tag set to
    // false can be told from no tag at all.
    return QVariantList{false, QVariant()};
}

QVariantList Utils::okTagResult(const QVariant &value)
{
    return QVariantList{true, value};
}

QString Utils::accountTagFile()
{
    QString account = Settings::accountEmail();
    // The characters Windows refuses in file names.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    account.remove(forbidden);
    const QString name = account + QStringLiteral("_tags.ini");
    // An account that gives no usable file name yields an empty path, which accountTagValue turns
    // into an invalid value and accountGroupTag into "not found".
    if (!isSafePathElement(name))
        return QString();
    return dataFolder + QLatin1Char('/') + name;
}

QVariant Utils::accountTagValue(const QString &group, const QString &key)
{
    const QString file = accountTagFile();
    if (file.isEmpty())
        return QVariant();
    const IniFile ini(file);
    // An empty group and "General" both mean the bare key; any other group gives "group/key".
    const QString fullKey = (group.isEmpty() || group == QLatin1String("General")) ? key : group + QLatin1Char('/') + key;
    return ini.value(fullKey);
}

QVariantList Utils::accountGroupTag(const QString &group, const QString &key)
{
    const QVariant raw = accountTagValue(group, key);
    if (!raw.isValid())
        return emptyTagResult();
    // A comma in the value makes the INI reader hand back a list.
    const QString text = raw.type() == QVariant::StringList ? raw.toStringList().join(QStringLiteral(", ")) : raw.toString();
    const QStringList parts = text.split(kTagSeparator);
    // Only boolean tags are answered: "boolean:::false" gives found with false, while another
    // type, such as "text:::abc", gives not found.
    if (parts.size() >= 2 && parts.at(0) == QLatin1String("boolean"))
        return okTagResult(parts.at(1).contains(QLatin1String("true")));
    return emptyTagResult();
}

QVariantList Utils::accountTag(const QString &key)
{
    return accountGroupTag(QString(), key);
}

QString Utils::partnerSuppliersFile()
{
    return dataFolder + QStringLiteral("/partner_suppliers.ini");
}

QString Utils::partnerQuoteEmail()
{
    return IniFile(partnerSuppliersFile()).text(QStringLiteral("partnerQuoteEmail"));
}

QString Utils::stripPartnerSupplier(const QString &product)
{
    QString name = withoutPartnerPrefix(product);
    // Supplier names are cut from partner products only; any other product returns with just its
    // prefixes stripped.
    if (!isPartnerProduct(name, true))
        return name;
    const QByteArray json = IniFile(partnerSuppliersFile()).text(QStringLiteral("hashmap")).toUtf8();
    // The "hashmap" entry is JSON text that maps a bare product name to an array of supplier
    // prefixes. Missing or malformed JSON gives an empty map, and the name stays whole.
    const QJsonObject map = QJsonDocument::fromJson(json).object();
    const QJsonArray suppliers = map.value(name).toArray();
    for (const QJsonValue &s : suppliers) {
        const QString prefix = s.toString();
        // The first match ends the search, so the order of the array counts. An empty entry is
        // passed over, since it would match every name. With the prefix "ABC", "ABC Roller"
        // becomes "Roller".
        if (!prefix.isEmpty() && name.startsWith(prefix)) {
            name = name.mid(prefix.size()).trimmed();
            break;
        }
    }
    return name;
}

bool Utils::dunderPartners(const QString &fileName, int state)
{
    lastError.clear();
    const QString path = orderFilePath(state, fileName);
    QFile in(path);
    // An empty path is tested before the open, and the error then names the file asked for, as no
    // file error exists.
    if (path.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        qCritical() << "failed to open dunderpartners";
        lastError = QStringLiteral("the order file could not be read: ") + (path.isEmpty() ? fileName : in.errorString());
        return false;
    }
    const QByteArray data = in.readAll();
    in.close();

    QJsonObject order;
    // A document that is not an order object would come back empty; writing
    // that would wipe the file.
    if (!dataToJsonObject(data, order) || order.isEmpty()) {
        qCritical() << "failed to load dunderpartners";
        lastError = QStringLiteral("the order file holds no order");
        return false;
    }

    QJsonArray items = order.value(QStringLiteral("items")).toArray();
    for (int i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        QString product = jsonString(item.value(QStringLiteral("product")));
        // Items not flagged as partner orders, or without a product name, keep their text
        // untouched.
        if (!jsonBool(item, QStringLiteral("partnerOrder"), false) || product.isEmpty())
            continue;
        removePartnerPrefix(product);
        if (isPartnerProduct(product, true))
            product.prepend(QLatin1String("__"));
        item.insert(QStringLiteral("product"), product);
        // The item is a copy, so the changed one has to be put back into the array, and the array
        // into the order below.
        items.replace(i, item);
    }
    // An order without "items" does not gain an empty list.
    if (order.contains(QStringLiteral("items")))
        order.insert(QStringLiteral("items"), items);

    // Written through a temporary file and a rename: a failed write leaves
    // the order as it was instead of a cut-off file in the posting queue. A
    // file that already reads so (no partner items, or prefixed before) is
    // left as it is.
    const QByteArray bytes = QJsonDocument(order).toJson(QJsonDocument::Compact);
    // The comparison is byte by byte against compact JSON, so an order stored with indentation is
    // rewritten even when no name changed.
    if (bytes == data)
        return true;
    AtomicFile out(path);
    // The tests run from left to right: commit is reached only after the open succeeded and every
    // byte was accepted.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        lastError = QStringLiteral("the order file could not be written: ") + out.errorString();
        qCritical() << "Couldn't dunder file." << path << out.errorString();
        out.cancelWriting();
        return false;
    }
    return true;
}
