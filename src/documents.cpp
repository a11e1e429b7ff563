// The template engine shared by the customer document and the worksheet, the
// one escaping helper for order values, and the terms text taken from the
// quote template.

#include "documents.h"

#include "settings.h"
#include "utils.h"
#include "velaorder.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

Documents::Documents(VelaOrder *order)
    : m_order(order)
{
    m_currency = Settings::currency();
}

QString Documents::htmlText(const QString &text)
{
    QString t = text.toHtmlEscaped();
    // Templates may put a key inside a single-quoted attribute.
    t.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    t.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    t.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    t.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return t;
}

QString Documents::signatureSource(const QString &signature)
{
    // The signature screen stores a PNG data URL; anything else in an order
    // file (a remote address, a script URL, broken quoting) must never reach
    // the image's src attribute.
    static const QRegularExpression dataUrl(QStringLiteral("^data:image/(png|jpeg);base64,[A-Za-z0-9+/]+={0,2}\\z"),
                                            QRegularExpression::CaseInsensitiveOption);
    return dataUrl.match(signature).hasMatch() ? signature : QString();
}

QString Documents::htmlContent(docType type)
{
    const QString path =
        Utils::cfgFolder + (type == CustomerDocument ? QStringLiteral("/quote.m") : QStringLiteral("/job.m"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Failed to open:" << path;
        return QString();
    }
    // The whole file: QByteArray's own conversion stops at a NUL, and a
    // stray one in a downloaded template would drop the totals and terms
    // after it from the customer's document.
    const QByteArray bytes = file.readAll();
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

void Documents::saveTerms()
{
    if (!Utils::settings)
        return;
    const QString html = htmlContent(CustomerDocument);
    const QString cell = QStringLiteral("class=\"terms\">");
    const int s = html.indexOf(cell);
    // Without the terms cell the earlier terms stay: a template that lost
    // its cell must not wipe them or store a slice of the page instead.
    if (s < 0)
        return;
    const int g = html.indexOf(QLatin1Char('>'), s + cell.size() + 1);
    const int e = html.lastIndexOf(QLatin1String("</td>"));
    if (g < 0 || e < 0 || e < g + 1)
        return;
    Settings::setValue(QStringLiteral("terms_s"), html.mid(g + 1, e - g - 1));
}

QStringList Documents::splitTemplate(const QString &html)
{
    static const QRegularExpression brackets(QStringLiteral("\\[|\\]"));
    const QStringList parts = html.split(brackets, Qt::KeepEmptyParts);
    m_filled = QVector<bool>(parts.size(), false);
    return parts;
}

void Documents::syncFilled(const QStringList &parts)
{
    if (m_filled.size() != parts.size())
        m_filled.resize(parts.size());
}

bool Documents::replaceTag(QStringList &parts, const QString &key, const QString &value)
{
    syncFilled(parts);
    for (int i = 0; i < parts.size(); ++i) {
        if (!m_filled.at(i) && parts.at(i) == key) {
            parts[i] = value;
            m_filled[i] = true;
            return true;
        }
    }
    return false;
}

void Documents::replaceInTemplate(QStringList &parts, const QString &from, const QString &to)
{
    if (from.isEmpty())
        return;
    syncFilled(parts);
    for (int i = 0; i < parts.size(); ++i) {
        if (!m_filled.at(i))
            parts[i].replace(from, to);
    }
}

void Documents::replaceInTemplate(QStringList &parts, const QString &from, const QStringList &pieces)
{
    if (from.isEmpty())
        return;
    syncFilled(parts);
    for (int i = 0; i < parts.size(); ++i) {
        if (m_filled.at(i) || !parts.at(i).contains(from))
            continue;
        // The element is cut where the values go, so the values become
        // elements of their own, marked filled.
        const QStringList chunks = parts.at(i).split(from);
        QStringList newParts;
        QVector<bool> newFilled;
        QString text = chunks.first();
        for (int c = 1; c < chunks.size(); ++c) {
            for (int p = 0; p < pieces.size(); ++p) {
                if (p % 2 == 0) {
                    text += pieces.at(p);
                } else {
                    newParts << text << pieces.at(p);
                    newFilled << false << true;
                    text.clear();
                }
            }
            text += chunks.at(c);
        }
        newParts << text;
        newFilled << false;

        parts.removeAt(i);
        m_filled.removeAt(i);
        for (int k = 0; k < newParts.size(); ++k) {
            parts.insert(i + k, newParts.at(k));
            m_filled.insert(i + k, newFilled.at(k));
        }
        i += newParts.size() - 1;
    }
}

QString Documents::joinTemplate(const QStringList &parts)
{
    return parts.join(QString());
}
