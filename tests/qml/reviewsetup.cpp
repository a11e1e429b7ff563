#include "reviewsetup.h"

#include "orderbuilder.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>

bool ReviewFixture::installCatalogue()
{
    if (!order || !TestSupport::installCatalogueFixture())
        return false;
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    // Switching away and back makes the order read the new files.
    Utils::catalogueFolder.clear();
    return order->setCatalogue(QStringLiteral("Local"));
}

bool ReviewFixture::addItem(const QString &room, const QString &product, const QString &supplier,
                            const QString &range, const QString &colour, int width, int drop,
                            const QVariantMap &options, int multiple)
{
    if (!order)
        return false;
    return OrderBuilder::addItem(order, room, product, supplier, range, colour, width, drop, options, multiple)
           != nullptr;
}

QString ReviewFixture::orderFilePath() const
{
    return order ? Utils::ordersFolder + order->orderID() : QString();
}

QVariantMap ReviewFixture::orderFile() const
{
    QByteArray out;
    const int rc = TestSupport::runPython(
        QStringLiteral("import json, sys\n"
                       "with open(sys.argv[1], encoding='utf-8') as f:\n"
                       "    doc = json.load(f)\n"
                       "print(json.dumps(doc))\n"),
        {orderFilePath()}, &out);
    if (rc != 0)
        return QVariantMap();
    return QJsonDocument::fromJson(out).object().toVariantMap();
}

bool ReviewFixture::makeFolder(const QString &path) const
{
    return QDir().mkpath(path);
}

bool ReviewFixture::removeFile(const QString &path) const
{
    return QFile::remove(path);
}

bool ReviewFixture::removeFolder(const QString &path) const
{
    return QFileInfo(path).isDir() && QDir(path).removeRecursively();
}

QString ReviewFixture::imageOf(const QString &dataUrl) const
{
    QByteArray out;
    const int rc = TestSupport::runPython(
        QStringLiteral("import base64, struct, sys\n"
                       "url = sys.argv[1]\n"
                       "head = 'data:image/png;base64,'\n"
                       "if not url.startswith(head):\n"
                       "    print('no png data url'); sys.exit(0)\n"
                       "data = base64.b64decode(url[len(head):], validate=True)\n"
                       "if data[:8] != b'\\x89PNG\\r\\n\\x1a\\n' or data[12:16] != b'IHDR':\n"
                       "    print('not a png'); sys.exit(0)\n"
                       "w, h = struct.unpack('>II', data[16:24])\n"
                       "print('png %dx%d' % (w, h))\n"),
        {dataUrl}, &out);
    return rc == 0 ? QString::fromUtf8(out).trimmed() : QStringLiteral("python failed");
}

QStringList ReviewFixture::scratchFiles() const
{
    return QDir(Utils::dataFolder + QStringLiteral("/tmp")).entryList(QDir::Files);
}

void ReviewTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    WindowTestSetup::qmlEngineAvailable(engine);
    if (!m_fixture)
        m_fixture = new ReviewFixture(this);
    m_fixture->order = m_objects ? m_objects->order : nullptr;
    engine->rootContext()->setContextProperty(QStringLiteral("reviewFixture"), m_fixture);
}
