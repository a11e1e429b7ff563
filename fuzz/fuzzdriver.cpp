// The main() of a fuzz target built without libFuzzer: feeds the target every
// file named on the command line, or found below a folder named there, once
// and in name order. CTest runs it over the committed corpus, so the targets
// and their invariants are checked in every build without clang.

#include "fuzzsupport.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);

    QStringList inputs;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            QStringList found;
            while (it.hasNext())
                found.append(it.next());
            found.sort();
            inputs += found;
        } else {
            inputs.append(arg);
        }
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    for (const QString &path : qAsConst(inputs)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        // A buffer of exactly the input's size (a byte array has a zero
        // after its end), so that reading past the end is caught by the
        // sanitizers as in a libFuzzer run.
        const std::unique_ptr<uint8_t[]> copy(new uint8_t[size_t(qMax(bytes.size(), 1))]);
        std::memcpy(copy.get(), bytes.constData(), size_t(bytes.size()));
        std::fprintf(stderr, "%s\n", qPrintable(QFileInfo(path).fileName()));
        LLVMFuzzerTestOneInput(copy.get(), size_t(bytes.size()));
    }
    std::fprintf(stderr, "%d inputs ran\n", int(inputs.size()));
    return 0;
}
