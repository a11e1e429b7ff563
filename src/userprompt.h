#pragma once

#include <QList>
#include <QString>

// The few questions and notices that engine code puts to the user itself,
// outside any page: message boxes without a parent window. Tests install a
// recorder that answers as told, so no box ever waits for a click.
class UserPrompt
{
public:
    virtual ~UserPrompt() = default;

    // A failure notice with one OK button.
    virtual void critical(const QString &title, const QString &text) = 0;
    // A yes/no question; true for yes.
    virtual bool confirm(const QString &title, const QString &text) = 0;

    // The prompt in use: message boxes unless a test installed another.
    static UserPrompt *instance();
    // Installs a prompt (not owned); nullptr restores the message boxes.
    static void install(UserPrompt *prompt);
};

class MessageBoxPrompt : public UserPrompt
{
public:
    void critical(const QString &title, const QString &text) override;
    bool confirm(const QString &title, const QString &text) override;
};

// Keeps every notice and question and answers questions as told.
class RecordingPrompt : public UserPrompt
{
public:
    struct Shown
    {
        bool question;
        QString title;
        QString text;
    };

    void critical(const QString &title, const QString &text) override { m_shown.append(Shown{false, title, text}); }
    bool confirm(const QString &title, const QString &text) override
    {
        m_shown.append(Shown{true, title, text});
        return m_answer;
    }

    void setAnswer(bool yes) { m_answer = yes; }
    QList<Shown> shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    bool m_answer = false;
};
