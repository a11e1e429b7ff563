/*
 * Gives tests their files and tools: an isolated home, fixtures copied into the application's
 * folders, listings of what a folder holds, and child processes for Python and xmllint. Fixture
 * paths come from dataPath and targets from the folders in Utils, so those must be set before
 * templates are installed or order files listed. File and process failures come back as false, -1
 * or an empty value, which the caller has to check.
 */
#include "testsupport.h"

#include "cataloguefiles.h"
#include "isolatedhome.h"

#include "appglobals.h"
#include "qmlenginesetup.h"
#include "utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlEngine>
#include <QTextDocument>


namespace TestSupport {

QString isolateHome()
{
    return IsolatedHome::make(QStringLiteral("velatest"));
}

QString homePath()
{
    return IsolatedHome::path();
}

QString dataPath(const QString &relative)
{
    return QStringLiteral(VELA_TEST_DATA "/") + relative;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // An error (-1) and a short write both differ from the size.
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one give the same empty result.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

int runPython(const QString &script, const QStringList &args, QByteArray *out, int timeoutMs, QByteArray *err)
{
    QProcess p;
    // With -c the script is program text, and args reach it from sys.argv[1] onward.
    p.start(QStringLiteral(VELA_PYTHON), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!p.waitForFinished(timeoutMs)) {
        // Killed and waited for, so that the QProcess is not destroyed with its child still
        // running.
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    else
        p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool copyTree(const QString &from, const QString &to)
{
    return CatalogueFiles::copyTree(from, to);
}

bool installCatalogueFixture()
{
    return CatalogueFiles::install(dataPath(QStringLiteral("catalogue")));
}

bool installDocumentTemplates()
{
    bool ok = true;
    for (const char *fixture : {"documents/quote.m", "worksheet/job.m"}) {
        // Section 1 of "documents/quote.m" is "quote.m", so the subfolder is dropped from the
        // target.
        const QString name = QString::fromLatin1(fixture).section(QLatin1Char('/'), 1);
        const QString target = Utils::cfgFolder + QLatin1Char('/') + name;
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(target);
        // The copy stands left of the && so that it still runs after an earlier template failed.
        ok = QFile::copy(dataPath(QString::fromLatin1(fixture)), target) && ok;
    }
    return ok;
}

void selectMainCatalogue()
{
    CatalogueFiles::selectMain();
}

bool freshCatalogue()
{
    if (!installCatalogueFixture())
        return false;
    selectMainCatalogue();
    return true;
}

bool CatalogueFixture::prepare()
{
    // The flag starts out true, so the first call copies the fixture; an unchanged copy only needs
    // its selection restored.
    if (!m_changed) {
        selectMainCatalogue();
        return true;
    }
    m_changed = false;
    return freshCatalogue();
}

QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    // The map sorts by name, so two listings compare equal whatever order the iterator took.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(QDir(folder).relativeFilePath(it.filePath()), readFile(it.filePath()));
    }
    return files;
}

QStringList orderFiles()
{
    QStringList files;
    QDirIterator it(Utils::ordersFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!Utils::isSaveLeftover(it.fileName()))
            files << QDir(Utils::ordersFolder).relativeFilePath(it.filePath());
    }
    files.sort();
    return files;
}

bool writeDataFile(const QString &relative, const QByteArray &bytes)
{
    return writeFile(Utils::dataFolder + QLatin1Char('/') + relative, bytes);
}

QString htmlPlainText(QString html)
{
    html.replace(QStringLiteral("<!---->"), QStringLiteral("<!-- -->"));
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

int htmlXPathCount(const QString &html, const QString &expression)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.html"));
    if (!writeFile(path, html.toUtf8()))
        return -1;
    QProcess p;
    // "//td" is sent as "count(//td)", which prints 0 when nothing matches and so keeps that apart
    // from a failure.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--nowarning"), QStringLiteral("--xpath"),
                                        QStringLiteral("count(%1)").arg(expression), path});
    if (!p.waitForFinished(20000))
        return -1;
    bool ok = false;
    const int n = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? n : -1;
}

void prepareOffscreenQmlEngine(QQmlEngine *engine)
{
    QmlEngineSetup::prepare(engine);
    // addImportPath puts its path in front, so calling it after prepare keeps the stubs ahead of
    // paths added there.
    engine->addImportPath(QStringLiteral(VELA_QML_STUBS_DIR));
}

} // namespace TestSupport
