// The words every document uses for an item: sizes, control, extras and
// notes, and the walk over the order's items in the order the view shows.

#include "documents.h"

#include "optiongroup.h"
#include "ordersortfilterproxymodel.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <algorithm>

// Turns order items into the text that the customer document and the worksheet print, and walks
// those items in view order. A caller sorts the order, calls showAllItems so that a room filter
// drops no rows, then counts up from 0 with itemAt until it returns null. optionsText takes its
// visibility from extrasVisibility and also reads m_textMode, which customerQuote sets to 0 and
// workSheet to 1 before they build anything. Its HTML result, like that of notesHtml, starts with
// its own line break, so callers append it directly to a description.
VelaOrderItem *Documents::itemAt(int row, bool mapped) const
{
    if (!m_order || !m_order->orderItemsProxyModel() || !m_order->orderItemsModel())
        return nullptr;
    OrderSortFilterProxyModel *proxy = m_order->orderItemsProxyModel();
    if (row < 0 || row >= proxy->rowCount())
        return nullptr;
    int sourceRow = row;
    // mapToSource gives row -1 for an invalid index, which the range check below turns into null.
    if (mapped)
        sourceRow = proxy->mapToSource(proxy->index(row, 0)).row();
    if (sourceRow < 0 || sourceRow >= m_order->orderItemsModel()->count())
        return nullptr;
    return m_order->orderItemsModel()->at(sourceRow);
}

// Changes the order's own proxy, so the cleared filter outlasts the document.
void Documents::showAllItems()
{
    if (m_order && m_order->orderItemsProxyModel())
        m_order->orderItemsProxyModel()->setRoomFilter(QString());
}

// The number which selects drop (0), width (1) or fixing height (2); others give an empty text.
QString Documents::dimensionText(const VelaOrderItem *item, int which, bool nbsp)
{
    if (!item)
        return QString();
    int value = 0;
    switch (which) {
    case 0:
        value = item->bl_drop();
        break;
    case 1:
        value = item->bl_width();
        break;
    case 2:
        value = item->bl_fixheight();
        break;
    default:
        return QString();
    }
    // The account decides the unit for all documents, unless it lets each
    // item carry its own choice.
    const bool inches =
        Settings::boolValue(QStringLiteral("jusr_b"), false) ? item->bl_inchesJob() : Settings::documentsInInches();
    // The nbsp flag is for HTML output, where it stops a measure wrapping inside its cell.
    if (inches) {
        QString t = Utils::mmToInches(value);
        if (nbsp)
            t.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
        return t + QLatin1Char('"');
    }
    return QString::number(value);
}

// The result is plain text: callers pass it through htmlText for printing, and fabricLength
// searches it for "split".
QString Documents::controlText(const VelaOrderItem *item)
{
    if (!item || item->bl_controls().isEmpty())
        return QString();
    if (!item->bl_controls().startsWith(QLatin1String("select in"), Qt::CaseInsensitive))
        return item->bl_controls();
    // The control was chosen among the extras: the last control group says
    // what was fitted.
    QString text;
    // There is no early exit, so a later control group overwrites an earlier one, and no match
    // leaves the text empty.
    const QList<OptionGroup *> groups = item->optionGroups();
    for (const OptionGroup *group : groups) {
        if (group && group->optionGroup().startsWith(QLatin1String("control"), Qt::CaseInsensitive))
            text = group->description();
    }
    return text;
}

// 0 leaves out extras still at their default, 1 leaves out all extras, 2 shows defaults too.
// Out-of-range values such as -1 or 5 become 0.
int Documents::extrasVisibility(int hideExtra)
{
    return (hideExtra < 0 || hideExtra > 2) ? 0 : hideExtra;
}

QString Documents::optionsText(const VelaOrderItem *item, bool html, bool sortable, int visibility) const
{
    if (!item || visibility == 1)
        return QString();

    QList<OptionGroup *> groups = item->optionGroups();
    // The sort works on a local copy of the list, so the item keeps its order; groups with equal
    // seq stay as they were.
    if (sortable && Settings::boolValue(QStringLiteral("prodSortEx_b"), false)) {
        std::stable_sort(groups.begin(), groups.end(), [](const OptionGroup *a, const OptionGroup *b) {
            return (a ? a->seq() : 0) < (b ? b->seq() : 0);
        });
    }
    const bool underline = Settings::boolValue(QStringLiteral("undopts_b"), false);
    auto text = [html](const QString &t) { return html ? htmlText(t) : t; };

    QStringList lines;
    for (const OptionGroup *group : qAsConst(groups)) {
        if (!group)
            continue;
        QString description = group->description();
        const QString name = group->optionGroup();
        if (description.isEmpty())
            continue;
        // Groups named with a trailing hyphen are internal to the catalogue.
        if (name.endsWith(QLatin1Char('-')))
            continue;
        // This comparison must come before "(default)" is removed below, or a default that carries
        // the marker would no longer match.
        if (visibility == 0 && !group->defaultItem().isEmpty() && group->defaultItem() == description)
            continue;
        if (m_textMode == 0)
            description.remove(QStringLiteral("(default)"));

        QString line;
        if (!html)
            line = name + QLatin1String(": ") + description;
        else if (underline)
            line = QLatin1String("<u>") + text(name) + QLatin1String("</u>: ") + text(description);
        else
            line = QLatin1String("<i>") + text(name) + QLatin1String("</i>: ") + text(description);
        if (group->multiple() > 1)
            line += QStringLiteral(" (x %1)").arg(group->multiple());
        lines << line;
    }

    // A false flag or an empty value prints nothing, while a true flag prints as "key: true".
    const QVariantMap data = item->dataMap();
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const QVariant &v = it.value();
        if (v.type() == QVariant::Bool && !v.toBool())
            continue;
        const QString value = v.toString();
        if (!value.isEmpty())
            lines << text(it.key()) + QLatin1String(": ") + text(value);
    }

    if (lines.isEmpty())
        return QString();
    if (!html)
        return lines.join(QLatin1Char('\n'));
    const QString separator = QStringLiteral("<br>&nbsp;&nbsp;");
    return separator + lines.join(separator);
}

QString Documents::notesHtml(const QString &notes)
{
    const QString t = htmlText(notes.trimmed());
    if (t.isEmpty())
        return notes;
    return QStringLiteral("<br><i><font color='#6495ED'>") + t + QStringLiteral("</font></i>");
}
