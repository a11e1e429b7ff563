#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The sqlite3 command-line tool as a reader and writer of database files
// that is independent of Qt's SQLite driver: tests build their databases
// from SQL text with it and read back what the application stored.
namespace SqliteCli {

// Runs sqlite3 on a database file with `sql` on its standard input;
// gives its exit code (-1 when it did not start or finish in time).
int run(const QString &database, const QByteArray &sql, QByteArray *out = nullptr, QByteArray *err = nullptr);

// Makes a new database file from SQL text, replacing one already there;
// false (with the tool's message as a test warning) when the text failed.
bool build(const QString &database, const QByteArray &sql);

// The rows of a query, each a list of its cells as text (NULL reads "").
QList<QStringList> rows(const QString &database, const QString &select);

} // namespace SqliteCli
