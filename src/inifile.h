#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// Read access to an INI file from a catalogue or an account download. Those
// files were written on a case-insensitive system, so keys are found
// whatever their case; a value holding a comma (which the INI reader turns
// into a list) is joined with ", " where a text is asked for.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    bool exists() const { return m_exists; }
    QString path() const { return m_path; }
    // Names the content read: readers of the file see the same number until
    // the file changes, so what is worked out from the content can be kept
    // under it. 0 for a file that is not there.
    quint64 revision() const { return m_revision; }
    // The INI reader found lines it could not make sense of; what it could
    // read is there.
    bool formatError() const { return m_formatError; }

    // Keys as written in the file, groups as "group/key", in file order
    // of the INI reader (sorted).
    QStringList keys() const { return m_keys; }
    bool contains(const QString &key) const;

    // The stored value (a text or a list of texts, or a value the file names
    // in the settings reader's "@" forms, such as a map); defaultValue when
    // absent. A form that is not read from a file from outside is an
    // invalid value.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // The value as one text: lists are joined with ", ".
    QString text(const QString &key, const QString &defaultValue = QString()) const;
    // The value as a list of texts: a plain text is one entry.
    QStringList list(const QString &key, const QStringList &defaultValue = QStringList()) const;

    // Whether the platform's settings writer wrote the file whole: it holds
    // exactly `keys` and ends its last line, as every file the writer
    // finishes does. The writer reports a file cut short by a full disk as
    // written.
    static bool isWrittenWhole(const QString &path, const QStringList &keys);

private:
    QString m_path;
    bool m_exists = false;
    QStringList m_keys;
    QHash<QString, QVariant> m_values; // by lower-case key
    quint64 m_revision = 0;
    bool m_formatError = false;
};
