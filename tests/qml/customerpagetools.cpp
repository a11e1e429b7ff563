/*
 * Gives the page tests file, clipboard and HTML helpers, which QML reaches through a context
 * property set on the engine after the base setup has run. The helpers share no state, and the
 * file operations report failure by an empty map or false, so a test must check what they return.
 * Target paths are used as given; only a fixture's source is looked up in the test data.
 */
#include "customerpagetools.h"

#include "testsupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>

QVariantMap CustomerPageTools::readOrder(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse gives a null document, which isObject() turns down just as it does
    // an array.
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
}

bool CustomerPageTools::writeOrder(const QString &path, const QVariantMap &document) const
{
    return TestSupport::writeFile(path, QJsonDocument(QJsonObject::fromVariantMap(document)).toJson(QJsonDocument::Compact));
}

bool CustomerPageTools::copyFixture(const QString &relative, const QString &to) const
{
    // QFile::copy() does not overwrite, so a file left at the target would make the copy fail.
    QFile::remove(to);
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(TestSupport::dataPath(relative), to);
}

bool CustomerPageTools::installCatalogue() const
{
    return TestSupport::installCatalogueFixture();
}

bool CustomerPageTools::makeFolder(const QString &path) const
{
    return QDir().mkpath(path);
}

bool CustomerPageTools::removePath(const QString &path) const
{
    const QFileInfo info(path);
    if (info.isDir())
        return QDir(path).removeRecursively();
    // A path that is already absent counts as removed, so a cleanup can be repeated.
    return !info.exists() || QFile::remove(path);
}

void CustomerPageTools::setClipboard(const QString &text) const
{
    QGuiApplication::clipboard()->setText(text);
}

QString CustomerPageTools::htmlText(const QString &html) const
{
    return TestSupport::htmlPlainText(html);
}

void CustomerPagesSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    WindowTestSetup::qmlEngineAvailable(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("pageTools"), &m_tools);
}
