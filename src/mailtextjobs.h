#pragma once

#include <QString>

#include <future>
#include <vector>

// The plain-text part of an HTML mail. Reading a whole document with Qt's
// HTML reader takes milliseconds of the posting's own time, so the posting
// starts the conversions of its two documents on worker threads as soon as
// they exist; they run while the cloud copies, the supplier export and the
// business mail's round trip go on, and a mail whose body is one of them
// takes the finished text.
//
// Each conversion works on its own copy of the text. The object waits for
// every conversion it started before it forgets it, so none outlives the
// posting that asked for it.
class MailTextJobs
{
public:
    MailTextJobs() = default;
    ~MailTextJobs();
    MailTextJobs(const MailTextJobs &) = delete;
    MailTextJobs &operator=(const MailTextJobs &) = delete;

    // Whether a mail body is an HTML document (and so goes out with a
    // plain-text part beside it).
    static bool isHtmlDocument(const QString &body);
    // The plain text of an HTML body, made now.
    static QString plainText(const QString &html);

    // Starts converting `html` on a worker thread; a body that is no HTML
    // document, or one already started, starts nothing.
    void prepare(const QString &html);
    // The plain text of `html`: the prepared conversion of the same text
    // when there is one (waiting for it to finish), else made now.
    QString textFor(const QString &html) const;
    // Waits for every conversion and forgets them.
    void clear();

private:
    struct Job
    {
        QString html;
        std::shared_future<QString> text;
    };
    std::vector<Job> m_jobs;
};
