/*
 * Feeds SQL text to a sqlite3 child process and turns its exit code and output into results. Both
 * build and rows go through run, take a zero code as success and log the tool's error text
 * otherwise.
 */
#include "sqlitecli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QDebug>

namespace SqliteCli {

int run(const QString &database, const QByteArray &sql, QByteArray *out, QByteArray *err)
{
    QProcess p;
    // ASCII mode separates cells and rows by the unit and record separators,
    // so names holding blanks, "|" or line breaks come back whole.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-ascii"), database});
    if (!p.waitForStarted(10000))
        return -1;
    p.write(sql);
    // End of input is what lets sqlite3 finish; with the channel open it would wait for more SQL
    // until the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    // A crash leaves no meaningful exit code, so it gives -1 as well.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool build(const QString &database, const QByteArray &sql)
{
    QFile::remove(database);
    QDir().mkpath(QFileInfo(database).path());
    QByteArray err;
    const int code = run(database, sql, nullptr, &err);
    if (code != 0)
        qWarning().noquote() << "sqlite3 failed:" << code << err;
    return code == 0;
}

QList<QStringList> rows(const QString &database, const QString &select)
{
    QByteArray out;
    QByteArray err;
    QList<QStringList> result;
    if (run(database, select.toUtf8() + ";\n", &out, &err) != 0) {
        qWarning().noquote() << "sqlite3 failed:" << err;
        return result;
    }
    const QString text = QString::fromUtf8(out);
    // Splitting empty text would still give one empty record, so a query without rows ends here.
    if (text.isEmpty())
        return result;
    QStringList records = text.split(QChar(0x1e));
    // Every row ends with the record separator.
    if (records.last().isEmpty())
        records.removeLast();
    for (const QString &row : qAsConst(records))
        result.append(row.split(QChar(0x1f)));
    return result;
}

} // namespace SqliteCli
