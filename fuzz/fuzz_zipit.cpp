// Zip extraction: any bytes as a downloaded archive, extracted into a folder
// that already holds a link to a folder outside and a link to a file
// outside, as a hostile archive or a tampered data folder would meet them.
//
// Always: a failure comes with a reason; every path written is a plain file
// inside the destination; nothing outside it changes, no link is made and
// neither link is followed or replaced; what was extracted packs and
// extracts again to the same files.

#include "fuzzsupport.h"

#include "zipit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString s_work;

QString work(const QString &name)
{
    return s_work + QLatin1Char('/') + name;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), path);
}

void prepare(const QByteArray &archive)
{
    FuzzSupport::emptyFolder(s_work);
    writeFile(work(QStringLiteral("in.zip")), archive);
    QDir().mkpath(work(QStringLiteral("outside/inner")));
    writeFile(work(QStringLiteral("outside/secret.txt")), "outside the destination");
    QDir().mkpath(work(QStringLiteral("dest")));
    writeFile(work(QStringLiteral("dest/keep.txt")), "already here");
    FUZZ_CHECK(QFile::link(work(QStringLiteral("outside")), work(QStringLiteral("dest/outside-folder-link"))), QString());
    FUZZ_CHECK(QFile::link(work(QStringLiteral("outside/secret.txt")), work(QStringLiteral("dest/outside-file-link"))), QString());
}

QStringList linksBelow(const QString &folder)
{
    QStringList links;
    for (const QString &rel : FuzzSupport::entriesBelow(folder)) {
        const QFileInfo fi(folder + QLatin1Char('/') + rel);
        if (fi.isSymLink())
            links.append(rel + QStringLiteral(" -> ") + fi.symLinkTarget());
    }
    return links;
}

// The links are left out of packing by name, and packing leaves out every
// entry of such a name, in any case, at any depth.
const QStringList kLinkNames{QStringLiteral("outside-folder-link"), QStringLiteral("outside-file-link")};

// The regular files that packing takes: hidden entries, links and what is
// left out by name stay out.
QByteArray packedContent(const QString &folder)
{
    QByteArray out;
    for (const QString &rel : FuzzSupport::entriesBelow(folder)) {
        const QFileInfo fi(folder + QLatin1Char('/') + rel);
        bool left = false;
        for (const QString &part : rel.split(QLatin1Char('/')))
            left = left || part.startsWith(QLatin1Char('.')) || kLinkNames.contains(part, Qt::CaseInsensitive);
        if (left || fi.isSymLink() || !fi.isFile())
            continue;
        QFile f(fi.filePath());
        FUZZ_CHECK(f.open(QIODevice::ReadOnly), fi.filePath());
        out += rel.toUtf8() + '\n' + f.readAll() + '\n';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    s_work = FuzzSupport::scratchFolder() + QStringLiteral("/zip");
    QDir().mkpath(s_work);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    prepare(FuzzSupport::bytes(data, size));
    const QString dest = work(QStringLiteral("dest"));
    const QString canonicalDest = QFileInfo(dest).canonicalFilePath();
    const QStringList topBefore = QDir(s_work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList outsideBefore = FuzzSupport::entriesBelow(work(QStringLiteral("outside")));
    const QByteArray outsideContent = FuzzSupport::treeContent(work(QStringLiteral("outside")));
    const QStringList linksBefore = linksBelow(dest);

    const bool keepTimes = size % 2 == 0;
    const QStringList skip{QStringLiteral("skip/")};
    QStringList written;
    QString error;
    const bool ok = Zipit::unzip(work(QStringLiteral("in.zip")), dest, &written, keepTimes, &skip, &error);
    const QString how = QStringLiteral("keepTimes %1: %2").arg(keepTimes).arg(error);

    FUZZ_CHECK(ok || !error.isEmpty(), how + QStringLiteral(" failed without a reason"));
    FUZZ_CHECK(QDir(s_work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) == topBefore,
               how + QStringLiteral(": written beside the destination"));
    FUZZ_CHECK(FuzzSupport::entriesBelow(work(QStringLiteral("outside"))) == outsideBefore,
               how + QStringLiteral(": written through a link"));
    FUZZ_CHECK(FuzzSupport::treeContent(work(QStringLiteral("outside"))) == outsideContent,
               how + QStringLiteral(": a file outside changed"));
    FUZZ_CHECK(linksBelow(dest) == linksBefore, how + QStringLiteral(": links made or replaced: ")
                                                    + linksBelow(dest).join(QStringLiteral(", ")));
    for (const QString &path : qAsConst(written)) {
        const QFileInfo fi(path);
        FUZZ_CHECK(fi.isFile() && !fi.isSymLink(), how + QStringLiteral(": not a plain file: ") + path);
        FUZZ_CHECK(fi.canonicalFilePath().startsWith(canonicalDest + QLatin1Char('/')),
                   how + QStringLiteral(": written outside: ") + path);
    }
    if (!ok)
        return 0;

    // What came out packs and extracts again to the very same files.
    const QString repacked = work(QStringLiteral("repacked.zip"));
    const QString again = work(QStringLiteral("again"));
    QString packError;
    FUZZ_CHECK(Zipit::zipDir(dest, repacked, kLinkNames, &packError),
               how + QStringLiteral(" packing: ") + packError);
    QString againError;
    FUZZ_CHECK(Zipit::unzipNoFileTime(repacked, again, &againError), how + QStringLiteral(" again: ") + againError);
    const QByteArray extracted = packedContent(dest);
    const QByteArray reextracted = packedContent(again);
    FUZZ_CHECK(extracted == reextracted, how + QStringLiteral(": packing changed the files\n")
                                             + QString::fromUtf8(extracted.left(300)) + QStringLiteral("\nvs\n")
                                             + QString::fromUtf8(reextracted.left(300)));
    return 0;
}
