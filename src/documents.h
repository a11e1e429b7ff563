#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class VelaOrder;
class VelaOrderItem;

// Builds the documents of the open order from the account's HTML templates:
// the customer document (quote, order, receipt or tax invoice), the fitter's
// worksheet, and the plain CSV and summary forms. Made around the order for
// one use, on the GUI thread. The code is split by document over
// documents*.cpp files.
//
// Templates are account configuration and go into the document as they are;
// every value taken from the order goes through htmlText first, because the
// documents open in a web view with scripts on and go out as mail bodies.
class Documents
{
public:
    enum docType {
        CustomerDocument = 0, // quote.m
        JobSheet = 1          // job.m
    };

    explicit Documents(VelaOrder *order);

    // ---- the one escaping helper of every HTML writer (documents.cpp) ---
    // HTML-escapes an outside text and turns its line breaks into "<br>".
    static QString htmlText(const QString &text);
    // The signature as an image source: only a base64 data URL of a PNG or
    // JPEG image is used; anything else gives an empty text (no signature).
    static QString signatureSource(const QString &signature);

    // ---- template engine (documents.cpp) --------------------------------
    // The whole template text of `type` from the configuration folder, or
    // an empty text when it cannot be read.
    static QString htmlContent(docType type);
    // Copies the terms cell of the quote template into the setting terms_s;
    // stores nothing when the template has no well-formed terms cell.
    static void saveTerms();

    // Splits a template at every "[" and "]" (empty parts kept), so that a
    // key stands alone as one element; starts a new fill.
    QStringList splitTemplate(const QString &html);
    // Fills the first element equal to `key` with `value` (already HTML);
    // false when the template has no such key.
    bool replaceTag(QStringList &parts, const QString &key, const QString &value);
    // Replaces every occurrence of `from` in the template text; elements
    // already filled with a value are never touched.
    void replaceInTemplate(QStringList &parts, const QString &from, const QString &to);
    // The same, where the replacement carries values: `pieces` alternate
    // template text (even indexes) and values (odd indexes, already HTML)
    // that later template rules must not touch.
    void replaceInTemplate(QStringList &parts, const QString &from, const QStringList &pieces);
    static QString joinTemplate(const QStringList &parts);

    // ---- item texts (documents_items.cpp) -------------------------------
    // Item at `row` of the order's item view (mapped through the view to
    // the item list when `mapped`), or null past the last row.
    VelaOrderItem *itemAt(int row, bool mapped) const;
    // which: 0 drop, 1 width, 2 fixing height.
    static QString dimensionText(const VelaOrderItem *item, int which, bool nbsp);
    static QString controlText(const VelaOrderItem *item);
    // visibility: 0 hide default extras, 1 hide all, 2 show all. Values
    // from data go through extrasVisibility first.
    QString optionsText(const VelaOrderItem *item, bool html, bool sortable, int visibility) const;
    static QString notesHtml(const QString &notes);
    // The order's hideExtra with values outside 0 to 2 taken as 0.
    static int extrasVisibility(int hideExtra);
    // The documents always list every item: the review screen's room
    // filter is cleared before the walk.
    void showAllItems();

    int textMode() const { return m_textMode; }
    void setTextMode(int mode) { m_textMode = mode; }

    // ---- customer document (documents_quote.cpp) ------------------------
    QString customerQuote();
    // The customer document an order makes, and the posting names its mails
    // after: a quote until the order is confirmed, a receipt once it is paid
    // in full, else an order.
    enum Kind { Quote = 0, Order = 1, Receipt = 2 };
    static Kind kindOf(const VelaOrder &order);
    // The account's title of a kind of document.
    static QString title(Kind kind);

    // ---- worksheet (documents_worksheet.cpp) ----------------------------
    // The fitter's worksheet from job.m: all items, or with a filter only
    // the items whose worksheet type (VelaOrderItem::wsType) equals it.
    // Empty when the template is missing or empty.
    QString workSheet(const QString *typeFilter = nullptr);
    // Fabric length of one unit of the item in metres (0 when the product
    // has none) and, for vertical blinds, its louvre count.
    static double fabricLength(const VelaOrderItem *item, int &louvres);
    // Adds one item's fabric (times its multiple) to the totals by product,
    // supplier, range and colour; excluded items add nothing.
    static void addToTotals(QMap<QString, double> &fabric, QMap<QString, int> &louvre, const VelaOrderItem *item,
                            double metres, int louvres);
    // The fabric totals as table rows, in key order.
    static QString fabricTotals(const QMap<QString, double> &fabric, const QMap<QString, int> &louvre);
    // The price totals cells; the template closes the row.
    QString priceTotalsRow();
    // The item's price warnings for the workshop (setting jwarn_b).
    static QString warningsHtml(const VelaOrderItem *item);
    // Whether the item belongs on the worksheet of one worksheet type; the
    // one test for the "k of N" count and for the rows shown.
    static bool matchesWorksheetType(const VelaOrderItem *item, const QString *typeFilter);

    // ---- CSV export and mail summary (documents_csv.cpp) ----------------
    // The order as CSV (UTF-8, CRLF lines): the order line, then one line
    // per unit of every item that is not excluded. Empty, with a critical
    // message, when the units would make the file larger than 64 MiB.
    QByteArray csvExport();
    // One CSV field: a field holding a quote, comma, CR or LF is quoted and
    // its quotes doubled; any other text is written as it is.
    static QString csvEscape(const QString &text);
    // Short plain-text summary of the order for the board mailboxes.
    QString orderSummary() const;

protected:
    QPointer<VelaOrder> m_order;
    // Currency text put in front of every amount (account configuration,
    // HTML as it is).
    QString m_currency;
    // 0 while a customer document is built, 1 while a worksheet is: the
    // customer does not see the catalogue's "(default)" marks.
    int m_textMode = 0;

private:
    // Per element of the list being filled: true once it holds a value.
    QVector<bool> m_filled;
    void syncFilled(const QStringList &parts);
};
