/*
 * Writes unbuffered and repeats short writes until all bytes are out or one fails.
 */
#include "atomicfile.h"

bool AtomicFile::open(OpenMode mode)
{
    return QSaveFile::open(mode | QIODevice::Unbuffered);
}

qint64 AtomicFile::writeData(const char *data, qint64 len)
{
    qint64 done = 0;
    while (done < len) {
        // After 4 of 10 bytes, the next pass sends 6.
        const qint64 n = QSaveFile::writeData(data + done, len - done);
        if (n < 0)
            return -1;
        if (n == 0) {
            // Nothing written and no error given: the write can never end.
            cancelWriting();
            // Set after cancelWriting, whose own error text it replaces.
            setErrorString(QStringLiteral("Nothing could be written to the file"));
            return -1;
        }
        done += n;
    }
    return done;
}
