#pragma once

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

class QQmlEngine;

namespace TestSupport {

// Points HOME and the XDG folders at a fresh temporary folder so that no test
// ever reads or writes the real user's settings and data. Call before the
// application object exists; the folder lives until the process ends.
QString isolateHome();

// The temporary home made by isolateHome().
QString homePath();

// Absolute path of a fixture below tests/data.
QString dataPath(const QString &relative);

// Writes bytes to a file, creating its folder; fails the calling test on error.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// The bytes of a string literal, its NULs too.
template<int N>
QByteArray literalBytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// Runs /usr/bin/python3 with a script and arguments; returns its exit code
// (-1 when it did not start or finish within the time-out) and its output.
int runPython(const QString &script, const QStringList &args, QByteArray *out = nullptr,
              int timeoutMs = 60000, QByteArray *err = nullptr);

// Copies every file below `from` into the same place below `to`, replacing
// files already there; false when a copy failed.
bool copyTree(const QString &from, const QString &to);

// Puts the catalogue fixture (tests/data/catalogue) into the data folder of
// Utils::init, replacing the trees of a previous test.
bool installCatalogueFixture();

// Puts the document tests' templates of the customer document and the
// worksheet (tests/data/documents/quote.m, tests/data/worksheet/job.m) into
// the configuration folder of Utils::init, as the account download leaves
// them, replacing earlier copies.
bool installDocumentTemplates();

// Makes the data folder's main catalogue (V3VelaData) the current one, as
// Utils::init leaves it, with no other catalogue chosen and the partner
// prefixes of the fixture's partner tags ("[P]" and "[N]").
void selectMainCatalogue();

// A fresh copy of the catalogue fixture, its main catalogue current.
bool freshCatalogue();

// The catalogue fixture of a test class, copied into the data folder before
// the first test function and again after one that changed its copy, with
// its main catalogue made current before every test function.
class CatalogueFixture
{
public:
    // Call in init(); false when the copy failed.
    bool prepare();
    // The test function changed the copied catalogue.
    void markChanged() { m_changed = true; }

private:
    bool m_changed = true;
};

// Every file below `folder`, hidden ones too, by its name relative to it,
// with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder);

// Every file below the orders folder of Utils::init as "folder/name",
// sorted, without what a save cut short leaves there (no list shows it and
// the next start removes it).
QStringList orderFiles();

// Writes a file of the test's own below the data folder.
bool writeDataFile(const QString &relative, const QByteArray &bytes);

// What a reader sees of an HTML document: its text as Qt's rich-text reader
// lays it out. The empty comment "<!---->", which browsers read as empty but
// Qt's reader takes for an unclosed one, is read as empty.
QString htmlPlainText(QString html);

// The number of matches of an XPath expression in an HTML document as
// xmllint's HTML parser builds it; -1 when xmllint failed.
int htmlXPathCount(const QString &html, const QString &expression);

// Prepares a QML engine as the application does (QmlEngineSetup::prepare)
// and puts the stub WebView module of tests/qml/stubs first on its import
// path, for offscreen runs where the real web view cannot work.
void prepareOffscreenQmlEngine(QQmlEngine *engine);

} // namespace TestSupport

// main() for a Qt Test class: isolated home, then the usual test run.
#define VELA_TEST_MAIN_IMPL(TestObject, AppType)                                                   \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestSupport::isolateHome();                                                                \
        AppType app(argc, argv);                                                                   \
        app.setOrganizationName(QStringLiteral("Vela"));                                           \
        app.setApplicationName(QStringLiteral("Vela Mobile"));                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define VELA_TEST_MAIN(TestObject) VELA_TEST_MAIN_IMPL(TestObject, QCoreApplication)
#define VELA_TEST_GUI_MAIN(TestObject) VELA_TEST_MAIN_IMPL(TestObject, QApplication)
