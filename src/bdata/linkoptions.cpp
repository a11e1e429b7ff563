#include "linkoptions.h"

#include "optiongroup.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QDebug>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QVector>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString kLocal = QStringLiteral("Local");
const QString kRuleFile = QStringLiteral("LinkOptions.db3");
// Rows of the full export that are rules; its other record kinds describe
// the supplier's products.
const QString kLinkOptionsKind = QStringLiteral("Link Options");

QString defaultConnection()
{
    return QString::fromLatin1(QSqlDatabase::defaultConnection);
}

// Column names come from the file's own table information; a name is still
// outside text and is quoted as an identifier, never pasted as it is.
QString quotedIdentifier(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Whether two column names are one to SQLite, which folds the case of
// ASCII letters only.
bool sameColumnName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QChar x = a.at(i);
        const QChar y = b.at(i);
        if (x == y)
            continue;
        if (x.unicode() >= 128 || y.unicode() >= 128 || x.toLower() != y.toLower())
            return false;
    }
    return true;
}

QStringList triggerCodes(const QSqlQuery &query, std::initializer_list<int> columns)
{
    QStringList codes;
    for (int c : columns) {
        const QString code = query.value(c).toString();
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

// A rule that names more triggers than it has codes can never be read as
// its author meant it.
bool namesMissingTriggers(const LinkOptionRecord &record)
{
    return record.ruleText.count(QLatin1String("Choice")) > record.codes.size();
}

int clampedInt(double value)
{
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int clampedInt(qlonglong value)
{
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : int(value));
}

// A cell that SQLite gave as a number, as an int: an integer beyond an int
// stands for the nearest one, a real rounds. False for a cell of another
// kind, and for a real that is no finite number.
bool numberCell(const QVariant &value, int *n)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (ok)
            *n = clampedInt(v);
        return ok;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return false;
        *n = clampedInt(std::round(d));
        return true;
    }
    default:
        return false;
    }
}

// A number cell of the full export: an integer, a number rounded, or text
// that is a decimal integer; anything else is 0. A value beyond an int
// stands for the nearest one: a plain conversion to int wraps it around, so
// a limit of 4294968496 read as 1200 and a status of 4294967295 as -1 (a
// withdrawn row).
int exportInt(const QVariant &value)
{
    int n = 0;
    if (numberCell(value, &n))
        return n;
    bool ok = false;
    const qlonglong text = value.toString().toLongLong(&ok);
    return ok ? clampedInt(text) : 0;
}

} // namespace

int varToInt(const QVariant &value)
{
    // A REAL cell holds a number already, and a number taken as an integer
    // rounds, as the full export's cells do; only a size given as text is
    // cut.
    int cell = 0;
    if (numberCell(value, &cell))
        return cell;
    bool ok = false;
    const QString text = value.toString().trimmed();
    const int n = text.toInt(&ok, 10);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d))
        return clampedInt(std::trunc(d));
    qCritical() << "Failed to convert" << value << "to int";
    return 0;
}

LinkOptions::LinkOptions(VelaOrder *parent)
    : QObject(parent)
    , m_order(parent)
{
    if (!QSqlDatabase::contains(defaultConnection()))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
}

LinkOptions::~LinkOptions() = default;

QString LinkOptions::ruleFilePath(const QString &catalogue)
{
    if (!Utils::isSafePathElement(catalogue))
        return QString();
    const QString folder = Utils::findCaseAware(Utils::dataFolder, catalogue);
    if (folder.isEmpty())
        return QString();
    return Utils::findCaseAware(folder, kRuleFile);
}

VelaOrderItem *LinkOptions::item() const
{
    return m_order ? m_order->currentOrderItem() : nullptr;
}

bool LinkOptions::isSelected(const QString &code) const
{
    return m_codeToGroup.contains(code);
}

void LinkOptions::closeDatabase()
{
    QSqlDatabase db = QSqlDatabase::database(defaultConnection(), false);
    if (db.isValid())
        db.close();
}

void LinkOptions::checkLinkOptions()
{
    if (!init())
        return;
    VelaOrderItem *current = item();
    const bool rulesApply = linkOptsForExtrasGroups();
    // Every group offers its whole list again unless a rule narrows it, so a
    // choice that a rule no longer narrows is open once more. Each list is
    // set once, at the end, so a screen bound to it sees one change at most.
    QHash<OptionGroup *, QStringList> lists = setSelectedOptionGroupMaps();
    QStringList messages;
    QVector<QPair<OptionGroup *, QString>> switched;

    if (rulesApply) {
        QMap<QString, QStringList> allowedCodes;
        QMap<QString, QStringList> allowedDescriptions;
        for (const auto &record : m_records) {
            if (!m_groupToCode.contains(record->targetGroup) || record->choice.isEmpty()
                || !m_codeDescriptions.contains(record->choice) || !checkCondition(*record))
                continue;
            // A rule allows a choice of its own group: an item's groups can
            // share a code, and a group switched to a code it does not offer
            // would be written and priced with another group's option.
            const OptionGroup *grp = current->getOptionGroup(record->targetGroup);
            if (!grp || !grp->m_codeToDescription.contains(record->choice))
                continue;
            QStringList &codes = allowedCodes[record->targetGroup];
            if (codes.contains(record->choice))
                continue;
            codes.append(record->choice);
            allowedDescriptions[record->targetGroup].append(grp->m_codeToDescription.value(record->choice));
        }

        for (auto it = allowedCodes.cbegin(); it != allowedCodes.cend(); ++it) {
            const QString &group = it.key();
            OptionGroup *grp = current->getOptionGroup(group);
            if (!grp)
                continue;
            const QStringList &codes = it.value();
            if (!codes.contains(m_groupToCode.value(group))) {
                const QString code = codes.first();
                const QString description = grp->m_codeToDescription.value(code);
                m_groupToCode.insert(group, code);
                m_codeToGroup.insert(code, group);
                grp->m_optionCode = code;
                switched.append({grp, description});
                messages << QStringLiteral("<b>%1</b> Changed to <b>%2</b>")
                                .arg(group.toHtmlEscaped(), description.toHtmlEscaped());
            }
            lists.insert(grp, allowedDescriptions.value(group));
        }
    }

    // The list first, so a screen showing the new choice finds it offered.
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        it.key()->update_descList(it.value());
    for (const auto &change : qAsConst(switched)) {
        OptionGroup *grp = change.first;
        grp->set_description(change.second);
        // A switch is a choice made for the user: a price typed for the
        // option that was replaced does not belong to the new one.
        if (!grp->optsCalcMap().isEmpty())
            grp->set_optsCalcMap(QVariantMap());
        grp->set_manualPrice(false);
    }

    if (!messages.isEmpty()) {
        const QString text = messages.join(QStringLiteral("<br>"));
        qDebug().noquote() << text;
        Q_EMIT m_order->changedOptions(text);
    }
}

bool LinkOptions::init()
{
    VelaOrderItem *current = item();
    if (!current)
        return false;
    const QString catalogue = current->bl_catalogue();
    if (catalogue.isEmpty() || catalogue == kLocal)
        return false;
    if (m_dbCatalogue == catalogue)
        return true;

    closeDatabase();
    m_records.clear();
    m_productType.clear();
    m_columns.clear();
    m_codeToGroup.clear();
    m_groupToCode.clear();
    m_codeDescriptions.clear();
    // Forgotten until the new file is open: a catalogue without a rule file
    // must not leave the next call believing the old one is still open.
    m_dbCatalogue.clear();

    const QString path = ruleFilePath(catalogue);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;

    QSqlDatabase db = QSqlDatabase::database(defaultConnection(), false);
    db.setDatabaseName(path);
    // The rules are only read; the supplier's file is never written here.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        qCritical() << "Failed to open db" << db.lastError().text();
        return false;
    }

    QSqlQuery query(db);
    const QString pragma = QStringLiteral("PRAGMA table_info(dataset)");
    if (query.exec(pragma)) {
        while (query.next())
            m_columns.append(query.value(1).toString());
    } else {
        qCritical() << pragma << query.lastError().text();
    }
    m_dbCatalogue = catalogue;
    return true;
}

bool LinkOptions::linkOptsForExtrasGroups()
{
    VelaOrderItem *current = item();
    // The groups and their code tables change with every product and every
    // catalogue load, so the descriptions are read afresh each time.
    m_codeDescriptions.clear();
    for (const OptionGroup *grp : current->optionGroups()) {
        for (auto it = grp->m_codeToDescription.cbegin(); it != grp->m_codeToDescription.cend(); ++it)
            m_codeDescriptions.insert(it.key(), it.value());
    }

    if (current->btypeCode.isEmpty()) {
        // Rules belong to one product type; an item whose type is not known
        // yet is governed by none, not by those of the item before it.
        m_order->addItemWarning(QStringLiteral("Product selection not complete"));
        return false;
    }
    if (m_productType == current->btypeCode)
        return true;

    m_productType = current->btypeCode;
    m_records.clear();
    switch (m_columns.size()) {
    case 14:
        linkOptiosFromMinDB();
        break;
    case 22:
        linkOptiosFromFullDB(4);
        break;
    case 0:
        break;
    default:
        qCritical() << "LinkOptions: a rule table of" << m_columns.size() << "columns is not understood";
        break;
    }
    return true;
}

void LinkOptions::linkOptiosFromMinDB()
{
    // SQLite reads a quoted name that is no column as a text: without these
    // columns the rows of every product type would match, in no order.
    for (const char *name : {"Blind Type", "UnitCostPrice", "Not in Use", "Sequence"}) {
        const QString wanted = QString::fromLatin1(name);
        if (std::none_of(m_columns.cbegin(), m_columns.cend(),
                         [&wanted](const QString &column) { return sameColumnName(column, wanted); })) {
            qCritical() << "LinkOptions: the rule table has no column" << wanted;
            return;
        }
    }
    QSqlQuery query(QSqlDatabase::database(defaultConnection(), false));
    const QString statement = QStringLiteral(
        "SELECT * FROM dataset WHERE \"Blind Type\" = ? "
        "ORDER BY CAST(\"UnitCostPrice\" AS INTEGER), CAST(\"Not in Use\" AS INTEGER), CAST(\"Sequence\" AS INTEGER)");
    if (!query.prepare(statement)) {
        qCritical() << statement << query.lastError().text();
        return;
    }
    query.addBindValue(m_productType);
    if (!query.exec()) {
        qCritical() << statement << query.lastError().text();
        return;
    }
    while (query.next()) {
        auto record = std::make_unique<LinkOptionRecord>();
        record->targetGroup = query.value(1).toString();
        record->codes = triggerCodes(query, {3, 4, 5});
        record->minWidth = varToInt(query.value(6));
        record->maxWidth = varToInt(query.value(7));
        record->minDrop = varToInt(query.value(8));
        record->maxDrop = varToInt(query.value(9));
        record->choice = query.value(11).toString();
        record->ruleText = query.value(13).toString();
        if (!namesMissingTriggers(*record))
            m_records.push_back(std::move(record));
    }
}

void LinkOptions::linkOptiosFromFullDB(int firstColumn)
{
    auto column = [this, firstColumn](int offset) { return quotedIdentifier(m_columns.value(firstColumn + offset)); };
    QSqlQuery query(QSqlDatabase::database(defaultConnection(), false));
    const QString statement = QStringLiteral("SELECT * FROM dataset WHERE %1 = ? AND %2 = ? "
                                             "ORDER BY CAST(%3 AS INTEGER), CAST(%4 AS INTEGER)")
                                  .arg(column(0), column(1), column(3), column(12));
    if (!query.prepare(statement)) {
        qCritical() << statement << query.lastError().text();
        return;
    }
    query.addBindValue(m_productType);
    query.addBindValue(kLinkOptionsKind);
    if (!query.exec()) {
        qCritical() << statement << query.lastError().text();
        return;
    }
    while (query.next()) {
        // A row marked -1 has been withdrawn by the supplier.
        if (exportInt(query.value(firstColumn + 12)) == -1)
            continue;
        auto record = std::make_unique<LinkOptionRecord>();
        record->targetGroup = query.value(firstColumn + 2).toString();
        record->codes = triggerCodes(query, {firstColumn + 4, firstColumn + 5, firstColumn + 6});
        record->minWidth = exportInt(query.value(firstColumn + 7));
        record->maxWidth = exportInt(query.value(firstColumn + 8));
        record->minDrop = exportInt(query.value(firstColumn + 9));
        record->maxDrop = exportInt(query.value(firstColumn + 10));
        record->choice = query.value(firstColumn + 13).toString();
        record->ruleText = query.value(firstColumn + 17).toString();
        if (record->choice.isEmpty() || namesMissingTriggers(*record))
            continue;
        m_records.push_back(std::move(record));
    }
}

QHash<OptionGroup *, QStringList> LinkOptions::setSelectedOptionGroupMaps()
{
    QHash<OptionGroup *, QStringList> lists;
    m_groupToCode.clear();
    m_codeToGroup.clear();
    const bool requiredHasEmpty = Settings::requiredHasEmpty();
    for (OptionGroup *grp : item()->optionGroups()) {
        const QString name = grp->optionGroup();
        // Only groups whose choices carry codes can be governed; a group
        // without codes (one the user typed) keeps the list it has.
        if (!grp->m_codeToDescription.isEmpty()) {
            QStringList list = grp->codeDescriptions();
            // The empty entry stays where the catalogue offers it, so an
            // optional extra can still be taken off the item.
            if (!(grp->isReqd() && !requiredHasEmpty))
                list.prepend(QString());
            lists.insert(grp, list);
        }
        if (grp->m_optionCode.isEmpty() && !grp->description().isEmpty()) {
            grp->m_optionCode = grp->m_codeToDescription.key(grp->description());
            if (grp->m_optionCode.isEmpty())
                qDebug() << "No option code found for " << name << grp->description();
        }
        if (!grp->m_optionCode.isEmpty()) {
            m_groupToCode.insert(name, grp->m_optionCode);
            m_codeToGroup.insert(grp->m_optionCode, name);
        } else {
            qInfo() << "Empty m_optionCode for" << name;
        }
    }
    return lists;
}

bool LinkOptions::checkSize(const LinkOptionRecord &record) const
{
    const VelaOrderItem *current = item();
    if (!current)
        return false;
    const int width = current->bl_width();
    const int drop = current->bl_drop();
    // The drop range leaves out its minimum: a rule "above 1500" starts at 1501.
    return width >= record.minWidth && width <= record.maxWidth && drop > record.minDrop && drop <= record.maxDrop;
}

bool LinkOptions::checkCondition(const LinkOptionRecord &record) const
{
    if (record.ruleText.isEmpty()) {
        if (!checkSize(record))
            return false;
        return record.codes.isEmpty() || isSelected(record.codes.first());
    }
    if (!record.ruleText.contains(QLatin1String("and"), Qt::CaseInsensitive)) {
        bool any = false;
        for (const QString &code : record.codes) {
            if (!code.isEmpty() && isSelected(code)) {
                any = true;
                break;
            }
        }
        return any && checkSize(record);
    }

    const bool s0 = record.codes.size() > 0 && isSelected(record.codes.at(0));
    const bool s1 = record.codes.size() > 1 && isSelected(record.codes.at(1));
    const bool s2 = record.codes.size() > 2 && isSelected(record.codes.at(2));
    if (record.codes.size() != 3)
        return s0 && s1 && checkSize(record);

    // Read left to right: the first operator joins codes 0 and 1, the
    // second joins that pair with code 2.
    const QStringList words = record.ruleText.toLower().simplified().split(QLatin1Char(' '));
    const bool pair = words.value(1) == QLatin1String("and") ? (s0 && s1) : (s0 || s1);
    bool result = false;
    if (words.value(3) == QLatin1String("and"))
        result = pair && s2;
    else if (words.value(3) == QLatin1String("or"))
        result = pair || s2;
    return result && checkSize(record);
}
