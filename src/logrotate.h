#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QtGlobal>

// When on, every log line carries its source location; otherwise only
// critical and fatal lines do.
extern bool verboseLogging;

// The diagnostic log writer: `count` files "<path>/<name><index>.txt" of at
// most `maxSize` bytes each, used in turn. The index of the current file is
// kept in the settings key `name`.
class LogRotate
{
public:
    LogRotate(quint64 maxSize, const QString &path, const QString &name, int count);
    ~LogRotate();

    // The stream to write the next `size` bytes to, after moving on to the
    // next file when the current one would grow past the maximum.
    QTextStream &stream(qint64 size);
    QString nextFileName();
    QString currentFileName() const;

private:
    QString fileName(int index) const;
    int storedIndex() const;
    void storeIndex(int index);

    quint64 m_maxSize;
    int m_count;
    QString m_name;
    QString m_path;
    QTextStream m_stream;
    QFile m_file;
};

// The handler installed for the framework's messages; writes through the
// process-wide log writer (AppGlobals::logWriter).
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// The text of one log line, without its newline (exposed for the tests).
QString formatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &msg,
                      const QDateTime &now, bool verbose);
