#include "mailtextjobs.h"

#include <QTextDocumentFragment>

#include <exception>

MailTextJobs::~MailTextJobs()
{
    clear();
}

bool MailTextJobs::isHtmlDocument(const QString &body)
{
    return body.contains(QLatin1String("<!doctype html"), Qt::CaseInsensitive);
}

QString MailTextJobs::plainText(const QString &html)
{
    // Qt's HTML reader takes the empty comment "<!---->" (the customer
    // document's item rows hold it) for one that never closes and would drop
    // everything after it from the plain text; browsers read it as empty,
    // and so does this with a blank inside.
    QString mended = html;
    mended.replace(QLatin1String("<!---->"), QLatin1String("<!-- -->"));
    return QTextDocumentFragment::fromHtml(mended).toPlainText();
}

void MailTextJobs::prepare(const QString &html)
{
    if (!isHtmlDocument(html))
        return;
    for (const Job &job : m_jobs) {
        if (job.html == html)
            return;
    }
    try {
        m_jobs.push_back(Job{html, std::async(std::launch::async, &MailTextJobs::plainText, html).share()});
    } catch (const std::exception &) {
        // No thread to be had: the mail converts its body itself.
    }
}

QString MailTextJobs::textFor(const QString &html) const
{
    for (const Job &job : m_jobs) {
        if (job.html != html)
            continue;
        try {
            return job.text.get();
        } catch (const std::exception &) {
            break;
        }
    }
    return plainText(html);
}

void MailTextJobs::clear()
{
    for (const Job &job : m_jobs)
        job.text.wait();
    m_jobs.clear();
}
