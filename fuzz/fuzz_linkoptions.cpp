// Linked-option rules: a supplier's rule table (LinkOptions.db3) built from
// the input, in the short or the full layout or with columns of its own, with
// cells of any type, and an item with option groups and codes, run through
// the order's entry points (the explicit check, the item processing, the
// option choice). Now and then the rule file is the input's own bytes, or a
// real table cut short.
//
// Input: lines of "|"-separated fields.
//   short | full                          layout of the table (short first)
//   columns|<name>|<name>...              the table's own column names
//   table|<name>                          the table's name (dataset)
//   item|<width>|<drop>|<product type>
//   group|<name>|<flags>|<chosen code>|<code>=<description>...
//                                         flags: r required, d chosen by
//                                         description only
//   rule|<type>|<group>|<code>|<code>|<code>|<min width>|<max width>|
//        <min drop>|<max drop>|<choice>|<text>|<order>|<not in use>|<kind>|
//        <status, or the short layout's sequence>
//   via|check | via|process | via|select|<group>|<description>
//   cut|<bytes>                           the written file cut to that length
//   raw                                   the rest of the input is the file
// A cell "~" is NULL, "#n" an integer (or a real), "%x" a real, "$t" a blob
// of the text; anything else is text.
//
// Always: no crash, no hang. With the whole table: every group ends as a
// plain reading of the rules gives it: a rule text of the form
// "Choice1 and Choice2 or Choice3" (one Choice word per code, "and"/"or"
// read left to right) holds as that reading says, other texts as the
// reader's stated fallbacks say; sizes outside a rule's limits (width
// inclusive, drop above its minimum) never match; a governed group offers
// exactly the descriptions of its own codes that matching rules name, in rule
// order, and keeps its choice when allowed or takes the first allowed one,
// with one message line for each switch; every other group with codes offers
// its whole list; applying again gives what a plain reading of the new
// choices gives, and nothing at all when the first run switched nothing.
// With a file that is not a whole table: a group only ever takes one of its
// own codes that a rule of the table, had it been whole, allows.

#include "fuzzsupport.h"

#include "optiongroup.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString kWriter = QStringLiteral("fuzz-linkoptions");
const QString kRuleFile = QStringLiteral("LinkOptions.db3");
// The rules of a catalogue are read once and kept while its items follow
// one another, so every input's table comes in a catalogue of its own.
QString catalogueName(int turn)
{
    return QStringLiteral("Fuzz %1 EDI").arg(turn);
}
const QString kNotComplete = QStringLiteral("Product selection not complete");

constexpr int kMaxGroups = 12;
constexpr int kMaxCodes = 12;
constexpr int kMaxRules = 48;
constexpr int kMaxColumns = 40;

VelaOrder *s_order = nullptr;
VelaOrderItem *s_item = nullptr;
int s_turn = 0;

const QStringList &shortColumns()
{
    static const QStringList names{"Blind Type", "Option Group", "UnitCostPrice", "Choice 1",   "Choice 2",
                                   "Choice 3",   "Min Width",    "Max Width",     "Min Drop",   "Max Drop",
                                   "Not in Use", "Option Code",  "Sequence",      "Rule"};
    return names;
}

const QStringList &fullColumns()
{
    static const QStringList names{"Id",        "Supplier",  "Export",    "Version",     "Blind Type", "Record Kind",
                                   "Target Group", "Group Order", "Code 1", "Code 2",    "Code 3",     "Min Width",
                                   "Max Width", "Min Drop",  "Max Drop",  "Price",       "Status",     "Choice",
                                   "Note",      "Spare 1",   "Spare 2",   "Rule"};
    return names;
}

QString show(const QStringList &list)
{
    return QLatin1Char('[') + list.join(QLatin1Char('|')) + QLatin1Char(']');
}

QString quoted(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QVariant nullCell()
{
    return QVariant(QVariant::String);
}

QVariant cell(const QString &field)
{
    if (field == QLatin1String("~"))
        return nullCell();
    bool ok = false;
    if (field.startsWith(QLatin1Char('#'))) {
        const QString rest = field.mid(1);
        const qlonglong n = rest.toLongLong(&ok);
        if (ok)
            return n;
        const double d = rest.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
        return rest;
    }
    if (field.startsWith(QLatin1Char('%'))) {
        const double d = field.mid(1).toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
        return field.mid(1);
    }
    if (field.startsWith(QLatin1Char('$')))
        return field.mid(1).toUtf8();
    return field;
}

int clamped(double d)
{
    if (d >= double(INT_MAX))
        return INT_MAX;
    if (d <= double(INT_MIN))
        return INT_MIN;
    return int(d);
}

int clamped(qlonglong n)
{
    return n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : int(n));
}

bool isIntegerCell(const QVariant &v)
{
    return v.type() == QVariant::LongLong || v.type() == QVariant::Int;
}

// A size of the short layout: the value as an integer, else its text as a
// decimal integer, else its text as a number cut to an integer, else 0. A
// number beyond an int stands for the nearest one an int holds.
int shortSize(const QVariant &v)
{
    if (isIntegerCell(v))
        return clamped(v.toLongLong());
    if (v.type() == QVariant::Double)
        return std::isfinite(v.toDouble()) ? clamped(std::round(v.toDouble())) : 0;
    const QString text = v.toString().trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, 10);
    if (ok)
        return clamped(n);
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d))
        return clamped(std::trunc(d));
    return 0;
}

// A number of the full layout: plain integer conversion, non-numbers 0.
int fullInt(const QVariant &v)
{
    if (isIntegerCell(v))
        return clamped(v.toLongLong());
    if (v.type() == QVariant::Double)
        return std::isfinite(v.toDouble()) ? clamped(std::round(v.toDouble())) : 0;
    bool ok = false;
    const qlonglong n = v.toString().toLongLong(&ok);
    return ok ? clamped(n) : 0;
}

struct RuleLine
{
    QStringList fields; // after "rule"
    QVariant at(int i, const QVariant &fallback = QVariant()) const
    {
        if (i < fields.size() && !fields.at(i).isNull())
            return cell(fields.at(i));
        return fallback.isValid() ? fallback : nullCell();
    }
};

struct GroupLine
{
    QString name;
    bool required = false;
    bool byDescription = false;
    QString chosen;
    QList<QPair<QString, QString>> codes;
};

struct Input
{
    bool full = false;
    QStringList columns;
    QString table = QStringLiteral("dataset");
    int width = 1200;
    int drop = 1500;
    QString type = QStringLiteral("VT89");
    QList<GroupLine> groups;
    QList<RuleLine> rules;
    QString via = QStringLiteral("check");
    QString selectGroup;
    QString selectDescription;
    int cut = -1;
    bool raw = false;
    QByteArray rawBytes;
};

int sizeField(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? clamped(n) : 0;
}

Input parse(const QByteArray &bytes)
{
    Input in;
    int pos = 0;
    while (pos < bytes.size()) {
        int end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        const QString line = QString::fromUtf8(bytes.mid(pos, end - pos));
        pos = end + 1;
        const QStringList f = line.split(QLatin1Char('|'));
        const QString &what = f.first();
        if (what == QLatin1String("raw")) {
            in.raw = true;
            in.rawBytes = bytes.mid(qMin(pos, bytes.size()));
            break;
        } else if (what == QLatin1String("short")) {
            in.full = false;
        } else if (what == QLatin1String("full")) {
            in.full = true;
        } else if (what == QLatin1String("columns")) {
            in.columns = f.mid(1, kMaxColumns);
        } else if (what == QLatin1String("table") && f.size() > 1) {
            in.table = f.at(1);
        } else if (what == QLatin1String("item")) {
            in.width = sizeField(f.value(1));
            in.drop = sizeField(f.value(2));
            in.type = f.value(3);
        } else if (what == QLatin1String("group") && f.size() > 1 && in.groups.size() < kMaxGroups) {
            GroupLine g;
            g.name = f.at(1);
            g.required = f.value(2).contains(QLatin1Char('r'));
            g.byDescription = f.value(2).contains(QLatin1Char('d'));
            g.chosen = f.value(3);
            for (int i = 4; i < f.size() && g.codes.size() < kMaxCodes; ++i) {
                const int eq = f.at(i).indexOf(QLatin1Char('='));
                if (eq < 0)
                    g.codes.append({f.at(i), f.at(i)});
                else
                    g.codes.append({f.at(i).left(eq), f.at(i).mid(eq + 1)});
            }
            // One group of a name in an item, as the catalogue makes them.
            bool taken = false;
            for (const GroupLine &other : qAsConst(in.groups))
                taken = taken || other.name == g.name;
            if (!taken)
                in.groups.append(g);
        } else if (what == QLatin1String("rule") && in.rules.size() < kMaxRules) {
            in.rules.append({f.mid(1)});
        } else if (what == QLatin1String("via")) {
            in.via = f.value(1);
            in.selectGroup = f.value(2);
            in.selectDescription = f.value(3);
        } else if (what == QLatin1String("cut")) {
            in.cut = sizeField(f.value(1));
        }
    }
    return in;
}

// The cells of one rule line in a table of `count` columns: the short
// layout's places, the full layout's, or the short ones cut or padded.
QVector<QVariant> rowCells(const RuleLine &r, int count, int row)
{
    QVector<QVariant> cells;
    if (count == 22) {
        cells = {qlonglong(row),
                 QStringLiteral("Acme"),
                 QStringLiteral("x"),
                 qlonglong(1),
                 r.at(0),
                 r.at(13, QStringLiteral("Link Options")),
                 r.at(1),
                 r.at(11, qlonglong(0)),
                 r.at(2),
                 r.at(3),
                 r.at(4),
                 r.at(5),
                 r.at(6),
                 r.at(7),
                 r.at(8),
                 qlonglong(0),
                 r.at(14, qlonglong(1000 + row)),
                 r.at(9),
                 QString(),
                 QString(),
                 QString(),
                 r.at(10)};
    } else {
        cells = {r.at(0), r.at(1), r.at(11, qlonglong(0)), r.at(2),  r.at(3),
                 r.at(4), r.at(5), r.at(6),                r.at(7),  r.at(8),
                 r.at(12, qlonglong(0)), r.at(9), r.at(14, qlonglong(row)), r.at(10)};
    }
    cells.resize(count);
    for (QVariant &c : cells) {
        if (!c.isValid())
            c = nullCell();
    }
    return cells;
}

// Writes the rule file through Qt SQL on the target's own connection, closed
// again before the reader opens the file.
void writeTable(const QString &path, const Input &in, const QStringList &names)
{
    QSqlDatabase db = QSqlDatabase::database(kWriter, false);
    db.setDatabaseName(path);
    FUZZ_CHECK(db.open(), db.lastError().text());
    {
        QSqlQuery q(db);
        // Nothing here needs to survive a power cut.
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        q.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        QStringList columns;
        for (const QString &name : names)
            columns << quoted(name);
        if (!names.isEmpty()
            && q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(in.table), columns.join(QStringLiteral(", "))))) {
            db.transaction();
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            if (q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoted(in.table), marks.join(QLatin1Char(','))))) {
                for (int r = 0; r < in.rules.size(); ++r) {
                    for (const QVariant &c : rowCells(in.rules.at(r), names.size(), r + 1))
                        q.addBindValue(c);
                    q.exec();
                }
            }
            db.commit();
        }
    }
    db.close();
}

struct Record
{
    QString group;
    QStringList codes;
    int minWidth = 0;
    int maxWidth = 0;
    int minDrop = 0;
    int maxDrop = 0;
    QString choice;
    QString text;
    // The rows' order: the integer values of the order columns, a NULL
    // before every number.
    QList<QPair<bool, qlonglong>> key;
};

struct Rules
{
    QList<Record> records; // in the order the reader takes them
    bool tied = false;     // two rules of the same order: their order is not defined
};

QStringList triggerCodes(const QVector<QVariant> &row, std::initializer_list<int> columns)
{
    QStringList codes;
    for (int c : columns) {
        const QString code = row.value(c).toString();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

// The column SQLite takes a name for: ASCII letters in any case.
int columnNamed(const QStringList &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i) {
        const QString &c = columns.at(i);
        bool same = c.size() == name.size();
        for (int k = 0; same && k < c.size(); ++k)
            same = c.at(k) == name.at(k) || (c.at(k).unicode() < 128 && c.at(k).toLower() == name.at(k).toLower());
        if (same)
            return i;
    }
    return -1;
}

bool isText(const QVariant &v, const QString &text)
{
    return v.type() == QVariant::String && !v.isNull() && v.toString() == text;
}

// The rules of a product type as the table holds them, read back through the
// target's own connection: column names from the table information, the
// rows of the type in the order of their integer order columns.
Rules readRules(const QString &path, const QString &type)
{
    Rules rules;
    QSqlDatabase db = QSqlDatabase::database(kWriter, false);
    db.setDatabaseName(path);
    if (!db.open())
        return rules;
    {
        QSqlQuery q(db);
        QStringList columns;
        if (q.exec(QStringLiteral("PRAGMA table_info(dataset)"))) {
            while (q.next())
                columns << q.value(1).toString();
        }
        QList<int> filter;
        QList<int> order;
        QStringList kinds;
        if (columns.size() == 14) {
            const int typeColumn = columnNamed(columns, QStringLiteral("Blind Type"));
            for (const char *name : {"UnitCostPrice", "Not in Use", "Sequence"})
                order << columnNamed(columns, QString::fromLatin1(name));
            if (typeColumn < 0 || order.contains(-1))
                order.clear(); // a table without the columns the rules are found by holds none
            else
                filter << typeColumn;
        } else if (columns.size() == 22) {
            filter << 4 << 5;
            order << 7 << 16;
        }
        if (!order.isEmpty()) {
            QStringList select{QStringLiteral("*")};
            for (int c : qAsConst(order))
                select << QStringLiteral("CAST(%1 AS INTEGER)").arg(quoted(columns.at(c)));
            if (q.exec(QStringLiteral("SELECT %1 FROM dataset").arg(select.join(QStringLiteral(", "))))) {
                while (q.next()) {
                    QVector<QVariant> row;
                    for (int i = 0; i < columns.size(); ++i)
                        row << q.value(i);
                    if (!isText(row.at(filter.at(0)), type))
                        continue;
                    Record r;
                    for (int k = 0; k < order.size(); ++k)
                        r.key << qMakePair(!q.isNull(columns.size() + k), q.value(columns.size() + k).toLongLong());
                    if (columns.size() == 14) {
                        r.group = row.at(1).toString();
                        r.codes = triggerCodes(row, {3, 4, 5});
                        r.minWidth = shortSize(row.at(6));
                        r.maxWidth = shortSize(row.at(7));
                        r.minDrop = shortSize(row.at(8));
                        r.maxDrop = shortSize(row.at(9));
                        r.choice = row.at(11).toString();
                        r.text = row.at(13).toString();
                    } else {
                        if (!isText(row.at(5), QStringLiteral("Link Options")) || fullInt(row.at(16)) == -1)
                            continue;
                        r.group = row.at(6).toString();
                        r.codes = triggerCodes(row, {8, 9, 10});
                        r.minWidth = fullInt(row.at(11));
                        r.maxWidth = fullInt(row.at(12));
                        r.minDrop = fullInt(row.at(13));
                        r.maxDrop = fullInt(row.at(14));
                        r.choice = row.at(17).toString();
                        r.text = row.at(21).toString();
                        if (r.choice.isEmpty())
                            continue;
                    }
                    // More Choice words than codes: a rule no one can read as meant.
                    if (r.text.count(QLatin1String("Choice")) > r.codes.size())
                        continue;
                    rules.records << r;
                }
            }
        }
    }
    db.close();
    std::stable_sort(rules.records.begin(), rules.records.end(),
                     [](const Record &a, const Record &b) { return a.key < b.key; });
    for (int i = 1; i < rules.records.size(); ++i)
        rules.tied = rules.tied || rules.records.at(i - 1).key == rules.records.at(i).key;
    return rules;
}

// An option group as the reference sees it.
struct Group
{
    QString name;
    QHash<QString, QString> table;
    QStringList whole; // the list a group offers when no rule narrows it
    QString code;
    QString description;
    QStringList list;
};

QList<Group> snapshot()
{
    QList<Group> groups;
    const bool requiredHasEmpty = Settings::requiredHasEmpty();
    for (const OptionGroup *g : s_item->optionGroups()) {
        Group r;
        r.name = g->optionGroup();
        r.table = g->m_codeToDescription;
        r.whole = g->codeDescriptions();
        if (!(g->isReqd() && !requiredHasEmpty))
            r.whole.prepend(QString());
        r.code = g->m_optionCode;
        r.description = g->description();
        r.list = g->descList();
        groups << r;
    }
    return groups;
}

// The plain reading of a rule text: one word containing "Choice" per code,
// joined by "and" or "or" and read left to right. False when the text is not
// of that form. The reader looks for "and" anywhere in the text, so a Choice
// word with those letters in it ("ChoiceStandard") makes another form.
bool plainForm(const QString &text, int codes, QStringList *words)
{
    *words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (codes < 1 || words->size() != 2 * codes - 1)
        return false;
    for (int i = 0; i < words->size(); ++i) {
        const QString w = words->at(i).toLower();
        const bool op = w == QLatin1String("and") || w == QLatin1String("or");
        const bool operand = !op && words->at(i).contains(QLatin1String("Choice"))
                             && !words->at(i).contains(QLatin1String("and"), Qt::CaseInsensitive);
        if (i % 2 == 1 ? !op : !operand)
            return false;
    }
    return true;
}

bool condition(const Record &r, const QSet<QString> &selected, int width, int drop, bool *plain)
{
    const bool size = width >= r.minWidth && width <= r.maxWidth && drop > r.minDrop && drop <= r.maxDrop;
    auto sel = [&](int i) { return i < r.codes.size() && selected.contains(r.codes.at(i)); };
    QStringList words;
    *plain = plainForm(r.text, r.codes.size(), &words);
    if (*plain) {
        bool value = sel(0);
        for (int k = 1; k < r.codes.size(); ++k)
            value = words.at(2 * k - 1).toLower() == QLatin1String("and") ? (value && sel(k)) : (value || sel(k));
        return value && size;
    }
    // The reader's fallbacks for texts of no plain form.
    if (r.text.isEmpty())
        return size && (r.codes.isEmpty() || sel(0));
    if (!r.text.contains(QLatin1String("and"), Qt::CaseInsensitive))
        return size && (sel(0) || sel(1) || sel(2));
    if (r.codes.size() != 3)
        return sel(0) && sel(1) && size;
    words = r.text.toLower().simplified().split(QLatin1Char(' '));
    const bool pair = words.value(1) == QLatin1String("and") ? (sel(0) && sel(1)) : (sel(0) || sel(1));
    if (words.value(3) == QLatin1String("and"))
        return pair && sel(2) && size;
    if (words.value(3) == QLatin1String("or"))
        return (pair || sel(2)) && size;
    return false;
}

struct Outcome
{
    QList<Group> groups;
    QStringList messages;
    // Per governed group, the codes matching rules allow, in rule order.
    QMap<QString, QStringList> allowed;
    QSet<QString> switched;
};

// One application of the rules as a plain reading has it.
Outcome apply(const Rules &rules, QList<Group> groups, int width, int drop, bool typeKnown)
{
    Outcome out;
    QSet<QString> selected;
    QHash<QString, QString> groupToCode;
    for (Group &g : groups) {
        if (!g.table.isEmpty())
            g.list = g.whole;
        if (g.code.isEmpty() && !g.description.isEmpty())
            g.code = g.table.key(g.description);
        if (!g.code.isEmpty()) {
            groupToCode.insert(g.name, g.code);
            selected.insert(g.code);
        }
    }
    if (!typeKnown) {
        out.groups = groups;
        return out;
    }
    auto groupNamed = [&](const QString &name) -> Group * {
        for (Group &g : groups) {
            if (g.name == name)
                return &g;
        }
        return nullptr;
    };
    for (const Record &r : rules.records) {
        bool plain = false;
        // A rule governs a group that has a choice, and allows one of its
        // own codes.
        const Group *target = groupNamed(r.group);
        if (!target || !groupToCode.contains(r.group) || r.choice.isEmpty() || !target->table.contains(r.choice)
            || !condition(r, selected, width, drop, &plain))
            continue;
        QStringList &codes = out.allowed[r.group];
        if (!codes.contains(r.choice))
            codes << r.choice;
    }
    for (auto it = out.allowed.cbegin(); it != out.allowed.cend(); ++it) {
        Group *g = groupNamed(it.key());
        QStringList descriptions;
        for (const QString &code : it.value())
            descriptions << g->table.value(code);
        if (!it.value().contains(g->code)) {
            g->code = it.value().first();
            g->description = g->table.value(g->code);
            out.switched.insert(g->name);
            out.messages << QStringLiteral("<b>%1</b> Changed to <b>%2</b>")
                                .arg(g->name.toHtmlEscaped(), g->description.toHtmlEscaped());
        }
        g->list = descriptions;
    }
    out.groups = groups;
    return out;
}

QString describe(const Group &g)
{
    return QStringLiteral("group %1: code %2, description %3, list %4")
        .arg(g.name, g.code, g.description, show(g.list));
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// The groups as the order left them against what the reference expects
// after its last pass; `messages` are the texts the order sent.
void compare(const QList<Outcome> &passes, const QList<Group> &actual, const QStringList &messages, bool tied,
             const QString &how)
{
    const Outcome &expected = passes.last();
    FUZZ_CHECK(actual.size() == expected.groups.size(), how);
    QStringList expectedMessages;
    for (const Outcome &pass : passes) {
        if (!pass.messages.isEmpty())
            expectedMessages << pass.messages.join(QStringLiteral("<br>"));
    }
    if (!tied) {
        for (int i = 0; i < actual.size(); ++i) {
            const Group &a = actual.at(i);
            const Group &e = expected.groups.at(i);
            FUZZ_CHECK(a.code == e.code && a.description == e.description && a.list == e.list,
                       how + QStringLiteral("\n  got ") + describe(a) + QStringLiteral("\n  not ") + describe(e));
        }
        FUZZ_CHECK(messages == expectedMessages,
                   how + QStringLiteral("\n  messages ") + show(messages) + QStringLiteral(" not ") + show(expectedMessages));
        return;
    }
    // Rules of the same order: any order of the allowed ones will do, for
    // one pass (a second one reads choices that depend on it).
    if (passes.size() > 1)
        return;
    for (int i = 0; i < actual.size(); ++i) {
        const Group &a = actual.at(i);
        const Group &e = expected.groups.at(i);
        const QString detail = how + QStringLiteral("\n  got ") + describe(a) + QStringLiteral("\n  not ") + describe(e);
        if (!expected.allowed.contains(e.name)) {
            FUZZ_CHECK(a.code == e.code && a.description == e.description && a.list == e.list, detail);
            continue;
        }
        const QStringList &allowed = expected.allowed.value(e.name);
        FUZZ_CHECK(sorted(a.list) == sorted(e.list), detail);
        FUZZ_CHECK(allowed.contains(a.code) && a.description == a.table.value(a.code), detail);
        if (!expected.switched.contains(e.name))
            FUZZ_CHECK(a.code == e.code, detail);
    }
    FUZZ_CHECK(messages.size() == expectedMessages.size(), how + QStringLiteral(" messages ") + show(messages));
    if (!messages.isEmpty())
        FUZZ_CHECK(messages.first().count(QStringLiteral("<br>")) == expected.messages.size() - 1, show(messages));
}

// A file that is not the whole table: each group keeps its choice or takes
// one of its own codes, and narrows only to its own descriptions of codes the
// whole table would allow.
void checkWithin(const Outcome &whole, const QList<Group> &before, const QList<Group> &actual, const QString &how)
{
    FUZZ_CHECK(actual.size() == before.size(), how);
    for (int i = 0; i < actual.size(); ++i) {
        const Group &a = actual.at(i);
        const Group &b = before.at(i);
        const QString detail = how + QStringLiteral("\n  got ") + describe(a) + QStringLiteral("\n  was ") + describe(b);
        if (b.table.isEmpty()) {
            FUZZ_CHECK(a.list == b.list && a.description == b.description && a.code == b.code, detail);
            continue;
        }
        const QStringList allowed = whole.allowed.value(a.name);
        if (a.code != b.code && !(b.code.isEmpty() && a.code == b.table.key(b.description)))
            FUZZ_CHECK(allowed.contains(a.code) && a.description == a.table.value(a.code), detail);
        if (a.list != b.whole) {
            for (const QString &d : a.list) {
                bool named = false;
                for (const QString &code : allowed)
                    named = named || a.table.value(code) == d;
                FUZZ_CHECK(named, detail + QStringLiteral(": ") + d);
            }
        }
    }
}

void buildItem(const Input &in, const QString &catalogue)
{
    s_item->clearOptionGroups();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s_item->set_bl_catalogue(catalogue);
    s_item->set_bl_width(in.width);
    s_item->set_bl_drop(in.drop);
    s_item->btypeCode = in.type;
    s_item->update_m_warnings(QStringList());
    for (const GroupLine &line : in.groups) {
        auto *g = new OptionGroup(s_item);
        g->set_optionGroup(line.name);
        QStringList list;
        for (const auto &c : line.codes) {
            g->addCode(c.first, c.second);
            list << c.second;
        }
        g->update_isReqd(line.required);
        if (!line.required)
            list.prepend(QString());
        g->update_descList(list);
        if (!line.chosen.isEmpty()) {
            const QString description = g->m_codeToDescription.value(line.chosen, line.chosen);
            if (!line.byDescription)
                g->m_optionCode = line.chosen;
            g->set_description(description);
        }
        s_item->appendOptionGroup(g);
    }
}

QString fileFor(const QString &catalogue)
{
    return Utils::dataFolder + QLatin1Char('/') + catalogue + QLatin1Char('/') + kRuleFile;
}

// Runs the entry point the input names; gives how many times it applies the
// rules (the option choice and the item processing apply them again).
int drive(const Input &in)
{
    const bool several = s_item->optionGroups().size() > 1;
    if (in.via == QLatin1String("process")) {
        s_order->processOrderItem(true);
        return several ? 1 : 0;
    }
    if (in.via == QLatin1String("select")) {
        if (!s_item->getOptionGroup(in.selectGroup))
            return -1;
        s_order->optionSelected(in.selectGroup, in.selectDescription, 0);
        return several ? 2 : 1;
    }
    s_order->checkLinkOptions();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initOrderRun(argc, argv);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kWriter);
    s_order = FuzzSupport::makeOrder();
    s_item = new VelaOrderItem(s_order);
    s_item->set_room(QStringLiteral("Lounge"));
    s_item->set_bl_product(QStringLiteral("Vertical 89"));
    s_item->set_bl_supplier(QStringLiteral("Acme Blinds"));
    s_item->set_bl_measureType(QStringLiteral("Recess"));
    s_item->set_bl_controls(QStringLiteral("Chain Left"));
    s_item->set_bl_fixheight(2100);
    s_item->set_bl_multiple(1);
    s_order->orderItemsModel()->append(s_item);
    s_order->setCurrentOrderItem(s_item);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Input in = parse(FuzzSupport::bytes(data, size));
    QDir(Utils::dataFolder + QLatin1Char('/') + catalogueName(s_turn)).removeRecursively();
    const QString catalogue = catalogueName(++s_turn);
    QDir().mkpath(Utils::dataFolder + QLatin1Char('/') + catalogue);
    const QString path = fileFor(catalogue);

    QStringList names = in.columns;
    if (names.isEmpty())
        names = in.full ? fullColumns() : shortColumns();
    if (in.raw) {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(in.rawBytes) == in.rawBytes.size(), path);
    } else {
        writeTable(path, in, names);
    }
    // The rules as the whole table holds them, before any cut.
    const Rules rules = readRules(path, in.type);
    const bool cut = !in.raw && in.cut >= 0;
    if (cut) {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::ReadWrite) && f.resize(in.cut % qMax<qint64>(f.size(), 1)), path);
    }
    const bool whole = !in.raw && !cut;

    buildItem(in, catalogue);
    QStringList messages;
    const QMetaObject::Connection seen =
        QObject::connect(s_order, &VelaOrder::changedOptions, [&](const QString &text) { messages << text; });

    QList<Group> before = snapshot();
    if (in.via == QLatin1String("select")) {
        // The choice as the screen makes it, before the rules see it.
        for (Group &g : before) {
            if (g.name == in.selectGroup) {
                g.description = in.selectDescription;
                if (!g.table.isEmpty())
                    g.code = g.table.key(g.description);
                break;
            }
        }
    }
    const int times = drive(in);
    const QList<Group> after = snapshot();
    const bool typeKnown = !in.type.isEmpty();
    const QString how = QStringLiteral("via %1 (%2 passes), %3 rules, item %4 x %5, type %6")
                            .arg(in.via)
                            .arg(times)
                            .arg(rules.records.size())
                            .arg(in.width)
                            .arg(in.drop)
                            .arg(in.type);

    // The item processing after an option choice starts its warnings
    // afresh, and applies the rules only to an item of several groups.
    const bool lastApplied = in.via != QLatin1String("select") || times > 1;
    if (times > 0 && !typeKnown && lastApplied)
        FUZZ_CHECK(s_item->m_warnings().contains(kNotComplete), how);

    if (times > 0 && whole) {
        QList<Outcome> passes;
        QList<Group> state = before;
        for (int t = 0; t < times; ++t) {
            passes << apply(rules, state, in.width, in.drop, typeKnown);
            state = passes.last().groups;
        }
        compare(passes, after, messages, rules.tied, how);

        // Applying again gives what the rules give for the choices now
        // made, and changes nothing when the last pass switched nothing.
        const bool settled = passes.last().messages.isEmpty();
        messages.clear();
        s_order->checkLinkOptions();
        const QList<Group> twice = snapshot();
        compare({apply(rules, after, in.width, in.drop, typeKnown)}, twice, messages, rules.tied,
                how + QStringLiteral(", again"));
        if (settled) {
            FUZZ_CHECK(messages.isEmpty(), how + QStringLiteral(", again: ") + show(messages));
            for (int i = 0; i < twice.size(); ++i)
                FUZZ_CHECK(twice.at(i).code == after.at(i).code && twice.at(i).description == after.at(i).description
                               && twice.at(i).list == after.at(i).list,
                           how + QStringLiteral(", again: ") + describe(twice.at(i)));
        }
    } else if (times > 0) {
        const Outcome reference = apply(rules, before, in.width, in.drop, typeKnown);
        checkWithin(reference, before, after, how + (in.raw ? QStringLiteral(", raw file") : QStringLiteral(", cut")));
    }

    QObject::disconnect(seen);
    return 0;
}
