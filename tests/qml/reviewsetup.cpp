/*
 * Supplies the review tests with a catalogue, order items and independent readings of what the
 * application produces. One fixture object is kept across engines and is given the current
 * engine's order each time. Items are added straight to that live order, whereas the saved order
 * file and the page's image are read by Python scripts, so that the application's own JSON and
 * image code does not check itself. Without an order, the calls that change it return false.
 */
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
    // The order is checked first, so without one the data folder is left untouched.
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
    // The builder's pointer is reduced to whether an item was made; QML never receives the item
    // itself.
    return OrderBuilder::addItem(order, room, product, supplier, range, colour, width, drop, options, multiple)
           != nullptr;
}

// Gives the in-progress path whatever state the order is in, and does not check that the file
// exists.
QString ReviewFixture::orderFilePath() const
{
    return order ? Utils::orderFilePath(VelaOrder::InProgress, order->orderID()) : QString();
}

// Python parses the file strictly as UTF-8 JSON, so a bad byte or a syntax error ends the script
// with an error and gives an empty map. json.dumps() escapes non-ASCII letters, which keeps the
// output independent of the console's encoding. Without an order the path is empty, the open fails
// and the map is empty too.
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
    // removeRecursively() reports success for a folder that does not exist, so the isDir() check
    // is what makes a missing folder, or a plain file, return false.
    return QFileInfo(path).isDir() && QDir(path).removeRecursively();
}

// Describes the picture in a short text that a test can compare, such as "png 300x150 blue" or
// "png 300x150 blank". One pixel with blue above 150 and red and green below 100 is enough for
// "blue"; alpha is not looked at.
QString ReviewFixture::imageOf(const QString &dataUrl) const
{
    // A small PNG reader of its own: 8-bit RGB or RGBA, not interlaced, the
    // rows unfiltered as the format says.
    QByteArray out;
    // A chunk takes 12 bytes besides its body, so after the 8-byte signature and the 13-byte IHDR
    // the next one starts at 33. Each unpacked row is a filter byte and then stride bytes: 10 RGBA
    // pixels make 41 bytes, and the third row starts at 82. Filters 1 to 4 add back the left,
    // upper, average or Paeth neighbour, with zeros outside the image, so prev must hold the
    // restored row and not the raw one.
    const int rc = TestSupport::runPython(
        QStringLiteral("import base64, struct, sys, zlib\n"
                       "url = sys.argv[1]\n"
                       "head = 'data:image/png;base64,'\n"
                       "if not url.startswith(head):\n"
                       "    print('no png data url'); sys.exit(0)\n"
                       "data = base64.b64decode(url[len(head):], validate=True)\n"
                       "if data[:8] != b'\\x89PNG\\r\\n\\x1a\\n':\n"
                       "    print('not a png'); sys.exit(0)\n"
                       "pos, idat, ihdr = 8, b'', None\n"
                       "while pos < len(data):\n"
                       "    n, kind = struct.unpack('>I4s', data[pos:pos + 8])\n"
                       "    body = data[pos + 8:pos + 8 + n]\n"
                       "    if zlib.crc32(kind + body) != struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])[0]:\n"
                       "        print('bad chunk'); sys.exit(0)\n"
                       "    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)\n"
                       "    if kind == b'IDAT': idat += body\n"
                       "    pos += 12 + n\n"
                       "w, h, depth, ctype, _, _, lace = ihdr\n"
                       "if depth != 8 or ctype not in (2, 6) or lace:\n"
                       "    print('png %dx%d of another kind' % (w, h)); sys.exit(0)\n"
                       "bpp = 3 if ctype == 2 else 4\n"
                       "raw, stride, prev, blue = zlib.decompress(idat), w * bpp, bytearray(w * bpp), False\n"
                       "for y in range(h):\n"
                       "    f = raw[y * (stride + 1)]\n"
                       "    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])\n"
                       "    for i in range(stride):\n"
                       "        a = line[i - bpp] if i >= bpp else 0\n"
                       "        b = prev[i]\n"
                       "        c = prev[i - bpp] if i >= bpp else 0\n"
                       "        if f == 1: line[i] = (line[i] + a) & 255\n"
                       "        elif f == 2: line[i] = (line[i] + b) & 255\n"
                       "        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255\n"
                       "        elif f == 4:\n"
                       "            p = a + b - c\n"
                       "            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)\n"
                       "            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255\n"
                       "    for x in range(w):\n"
                       "        r, g, bl = line[x * bpp:x * bpp + 3]\n"
                       "        if bl > 150 and r < 100 and g < 100: blue = True\n"
                       "    prev = line\n"
                       "print('png %dx%d%s' % (w, h, ' blue' if blue else ' blank'))\n"),
        {dataUrl}, &out);
    // The script exits with 0 for the kinds of bad input it names, so their message is passed on.
    // "python failed" covers the rest, such as invalid base64, which raises an exception. Trimming
    // drops the newline added by print.
    return rc == 0 ? QString::fromUtf8(out).trimmed() : QStringLiteral("python failed");
}

QStringList ReviewFixture::scratchFiles() const
{
    // Lists names only, without subfolders; a missing tmp folder gives an empty list, just as an
    // empty one does.
    return QDir(Utils::dataFolder + QStringLiteral("/tmp")).entryList(QDir::Files);
}

void ReviewTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    WindowTestSetup::qmlEngineAvailable(engine);
    // Created on the first engine and reused, with this setup as its parent, so it outlives each
    // engine that refers to it.
    if (!m_fixture)
        m_fixture = new ReviewFixture(this);
    // Refreshed after the base call for every engine, because the order belongs to that engine's
    // window objects.
    m_fixture->order = m_objects ? m_objects->order : nullptr;
    engine->rootContext()->setContextProperty(QStringLiteral("reviewFixture"), m_fixture);
}
