#pragma once

#include <QDateTime>
#include <QString>

// Small stand-ins for what the operating system offers outside Qt.
namespace Platform {

// The name the user logged in with; part of the single-instance key.
QString loginName();

// Sets a file's access and modification times. An invalid time means now.
// Returns false (with errorText) when the file system refused.
bool setFileTimes(const QString &path, const QDateTime &time, QString *errorText = nullptr);

// Whether a process of this ID runs now (of any user). A process that has
// ended is gone for good; a live one may be another program that was given
// the ID again, so "true" only means "not known to be gone".
bool processExists(qint64 pid);

// A folder whose files live in memory, for short-lived copies that must not
// need room on the disk; the temporary folder where the system has none.
QString memoryFolder();

// Lets a window raised for a second start take the focus, where the
// platform integration offers that; elsewhere it does nothing.
// Returns whether the platform offered it.
bool allowWindowActivation();

} // namespace Platform
