#pragma once

#include <QSaveFile>

// A QSaveFile that commits only a file that reached the disk whole.
//
// QSaveFile keeps what is written in a buffer and writes it out when it
// commits; when the disk runs full then, it still renames the cut-off file
// over the target and reports success. A short write without an error
// (the disk filled in the middle of it) is not seen as a failure either.
// This one writes straight through and goes on with what a short write left,
// so the full disk's error is met at once, is kept as the error text and
// makes the commit fail: the target stays as it was and the temporary file
// is removed.
class AtomicFile : public QSaveFile
{
public:
    explicit AtomicFile(QObject *parent = nullptr) : QSaveFile(parent) {}
    explicit AtomicFile(const QString &name, QObject *parent = nullptr) : QSaveFile(name, parent) {}

    bool open(OpenMode mode) override;

protected:
    qint64 writeData(const char *data, qint64 len) override;
};
