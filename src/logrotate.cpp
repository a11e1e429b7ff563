#include "logrotate.h"

#include "appglobals.h"
#include "clock.h"
#include "settings.h"
#include "utils.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMutex>

bool verboseLogging = false;

LogRotate::LogRotate(quint64 maxSize, const QString &path, const QString &name, int count)
    : m_maxSize(maxSize), m_count(count > 0 ? count : 1), m_name(name), m_path(path)
{
    m_file.setFileName(fileName(storedIndex()));
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        m_stream.setDevice(&m_file);
        m_stream.setCodec("UTF-8");
        m_stream << "logs init\n";
        m_stream.flush();
    } else {
        qDebug() << "LogRotate::stream" << m_file.errorString();
    }
}

LogRotate::~LogRotate()
{
    m_stream.flush();
    m_file.close();
}

int LogRotate::storedIndex() const
{
    return Settings::intValue(m_name, 1) % m_count;
}

QString LogRotate::fileName(int index) const
{
    return QStringLiteral("%1/%2%3.txt").arg(m_path, m_name).arg(index);
}

QString LogRotate::currentFileName() const
{
    return m_file.fileName();
}

QString LogRotate::nextFileName()
{
    const int next = (storedIndex() + 1) % m_count;
    storeIndex(next);
    return fileName(next);
}

void LogRotate::storeIndex(int index)
{
    Settings::setValue(m_name, index);
    Settings::sync();
}

QTextStream &LogRotate::stream(qint64 size)
{
    // A write that failed (a full disk) leaves the stream refusing every
    // later line: the log would stay silent for the rest of the run after
    // the disk has room again. Each line is tried afresh.
    if (m_stream.status() != QTextStream::Ok)
        m_stream.resetStatus();
    // QFile::size() reads the size from the file system when the file could
    // not be opened; writing then goes nowhere until the next rotation.
    if (static_cast<quint64>(m_file.size() + size) <= m_maxSize)
        return m_stream;
    m_stream.flush();
    m_file.close();
    // The next file is emptied before it is named the current one: named
    // first, an end of the application between the two left the next start
    // appending to a file of two rotations ago, read as the newest but one.
    const int next = (storedIndex() + 1) % m_count;
    m_file.setFileName(fileName(next));
    const bool opened = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    storeIndex(next);
    if (opened) {
        m_stream.setDevice(&m_file);
        m_stream.setCodec("UTF-8");
    } else {
        m_stream.setDevice(nullptr);
        qDebug() << "LogRotate::stream" << m_file.errorString();
    }
    return m_stream;
}

namespace {

QString shortSourceFile(const char *file)
{
    QString f = QString::fromUtf8(file ? file : "");
    int at = f.lastIndexOf(QLatin1String("..\\"));
    if (at >= 0)
        f = f.mid(at + 3);
    at = f.lastIndexOf(QLatin1String("veladev"));
    if (at >= 0)
        f = f.mid(at + 7);
    at = f.lastIndexOf(QLatin1String("Veladev"));
    if (at >= 0)
        f = f.mid(at + 7);
    return f;
}

// The version-check thread logs too; one line at a time.
QMutex s_logMutex(QMutex::Recursive);
bool s_inHandler = false;

} // namespace

QString formatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &msg,
                      const QDateTime &now, bool verbose)
{
    QString line = now.toString(QStringLiteral("dd/MM/yy hh:mm:ss.zzz"));
    if (verbose || type == QtCriticalMsg || type == QtFatalMsg) {
        line += QStringLiteral("(%1 : %2 : %3)")
                    .arg(shortSourceFile(context.file), QString::fromUtf8(context.function ? context.function : ""))
                    .arg(context.line);
    }
    switch (type) {
    case QtDebugMsg:
        line += QStringLiteral(" Debug: %1").arg(msg);
        break;
    case QtInfoMsg:
        line += QStringLiteral(" Info: %1").arg(msg);
        break;
    case QtCriticalMsg:
        line += QStringLiteral(" Critical: %1").arg(msg);
        break;
    case QtFatalMsg:
        line += QStringLiteral(" Fatal: %1").arg(msg);
        break;
    default:
        break;
    }
    return line;
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type == QtWarningMsg || msg.startsWith(QLatin1String("QMetaProperty::read")))
        return;
    QMutexLocker lock(&s_logMutex);
    LogRotate *log = AppGlobals::logWriter;
    if (!log || s_inHandler)
        return;
    // A rotation may itself log (a failed open); that line must not recurse.
    s_inHandler = true;
    const QString line = formatLogLine(type, context, msg, Clock::now(), verboseLogging);
    QTextStream &s = log->stream(0);
    if (s.device()) {
        s << line << '\n';
        s.flush();
    }
    s_inHandler = false;
}
