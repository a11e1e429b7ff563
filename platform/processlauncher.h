#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Starts another program as a separate, detached process of the operating
// system. The program and its arguments are handed over as they are: no
// command line is put together for a shell, so nothing in a path or an
// argument can become a command.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;

    // False (with errorText) when the program was not started.
    virtual bool startDetached(const QString &program, const QStringList &arguments, QString *errorText) = 0;

    // The launcher in use: the system's unless a test installed another.
    static ProcessLauncher *instance();
    // Installs a launcher (not owned); nullptr restores the system one.
    static void install(ProcessLauncher *launcher);
};

// The operating system's detached start. Only an existing file is started,
// and where files carry an executable permission (everywhere but Windows)
// only one that has it.
class SystemProcessLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments, QString *errorText) override;
};

// Records every start instead of making it, and answers as told.
class RecordingProcessLauncher : public ProcessLauncher
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
    };

    bool startDetached(const QString &program, const QStringList &arguments, QString *errorText) override
    {
        m_calls.append(Call{program, arguments});
        if (!m_result && errorText)
            *errorText = m_errorText;
        return m_result;
    }

    // The answer to every later start: refused with `errorText` when false.
    void setResult(bool started, const QString &errorText = QString())
    {
        m_result = started;
        m_errorText = errorText;
    }
    QList<Call> calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

private:
    QList<Call> m_calls;
    bool m_result = true;
    QString m_errorText;
};
