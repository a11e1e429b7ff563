#include "velaadvertisement.h"

#include "appsettings.h"

#include "cloudcomms.h"
#include "inifile.h"
#include "netaddress.h"
#include "randomsource.h"
#include "settings.h"
#include "utils.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QSettings>

#include <algorithm>
#include <limits>

namespace {

const QString weightsKey = QStringLiteral("weights");

QString dataFile()
{
    return VelaAdvertisement::adFolder() + QStringLiteral("/ad_data.ini");
}

QString weightsFile()
{
    return VelaAdvertisement::adFolder() + QStringLiteral("/ad_weights.ini");
}

// The weights file can come with the advertisement archive, so it is read
// as outside input: the settings reader would also take the stream forms
// of its own values ("@Variant(...)"), whose counts it believes and
// allocates for before it reads a byte.
QList<int> readWeights()
{
    QList<int> weights;
    // An entry below 0 has no showings left; kept, it would be written back
    // below 0 by every draw after it.
    for (const QString &entry : IniFile(weightsFile()).list(weightsKey))
        weights.append(qMax(0, entry.trimmed().toInt()));
    return weights;
}

bool writeWeights(const QList<int> &weights)
{
    // The settings writer formats the file in a scratch file of its own (it
    // reads the file it updates first, and the old content is not kept
    // anyway); the weights are then put in place whole, so on a full disk
    // the previous weights stay as they were instead of going missing, which
    // would stop the panel until the next advertisement download.
    const QString scratch = weightsFile() + QStringLiteral(".new");
    QFile::remove(scratch);
    bool written = false;
    {
        QSettings ini(scratch, QSettings::IniFormat);
        QStringList entries;
        for (const int w : weights)
            entries.append(QString::number(w));
        // A single entry is stored as a plain value, which reads back the same.
        if (entries.size() == 1)
            ini.setValue(weightsKey, entries.first());
        else
            ini.setValue(weightsKey, entries);
        ini.sync();
        written = ini.status() == QSettings::NoError;
    }
    // The settings writer may report a file cut short by a full disk as
    // written.
    written = written && IniFile::isWrittenWhole(scratch, {weightsKey});
    QString error;
    written = written && Utils::copyFileAtomic(scratch, weightsFile(), &error);
    if (!written)
        qCritical().noquote() << "advertisement weights not saved" << error;
    QFile::remove(scratch);
    return written;
}

QByteArray imageBase64(const QString &name)
{
    // The name comes with the downloaded data: only a plain name inside img/.
    if (!Utils::isSafePathElement(name))
        return QByteArray();
    const QImage image(VelaAdvertisement::adFolder() + QStringLiteral("/img/") + name);
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QByteArray();
    return png.toBase64();
}

} // namespace

VelaAdvertisement::VelaAdvertisement(QObject *parent) : QObject(parent) {}

QString VelaAdvertisement::adFolder()
{
    return Utils::dataFolder + QStringLiteral("/ad_data");
}

void VelaAdvertisement::refreshAdData()
{
    CloudComms comms(nullptr);
    QString prefix = QStringLiteral("ads");
    QByteArray bucket = CloudComms::bucket(CloudComms::ContentBucket);
    const QString name = QStringLiteral("ad_data");
    QDateTime stamp;
    if (comms.checkForNewZip(name, &prefix, &bucket, &stamp, nullptr) != 1)
        return;
    // New advertisements, new weights: the next pick starts a new cycle.
    // The archive's time is kept only once they are written: kept before, a
    // start ended between the two would find the archive unchanged ever
    // after, and the weights of the old advertisements, counted for another
    // number of them, would keep the panel empty until the next archive.
    if (!writeWeights(QList<int>{0}) || !Utils::settings || !stamp.isValid())
        return;
    Utils::settings->setValue(name, stamp);
    Utils::settings->sync();
}

void VelaAdvertisement::getAds(QList<int> &sums, QList<QStringList> &texts)
{
    sums.clear();
    texts.clear();
    const IniFile ini(dataFile());
    if (ini.formatError()) {
        qInfo() << "error getting ad vector";
        return;
    }
    const QStringList ads = ini.list(QStringLiteral("ads"));
    int sum = 0;
    for (int i = 0; i + 5 <= ads.size(); i += 5) {
        // A weight that is no number, or below 0, means not shown. The sums
        // stay within an int: a weight that would carry them past it adds
        // nothing, and its advertisement is not shown this cycle.
        const int weight = qMax(0, ads.at(i).trimmed().toInt());
        if (weight <= std::numeric_limits<int>::max() - sum)
            sum += weight;
        sums.append(sum);
        QStringList group = ads.mid(i + 1, 4);
        for (QString &text : group)
            text = text.trimmed();
        texts.append(group);
    }
}

void VelaAdvertisement::reload(bool fat)
{
    if (Settings::adsDisabled()) {
        update_adLink(QString());
        update_adImageB64(QByteArray());
        return;
    }

    if (IniFile(dataFile()).formatError() || IniFile(weightsFile()).formatError()) {
        qInfo() << "ad data/weights not present";
        return;
    }

    QList<int> left = readWeights();
    QList<int> sums;
    QList<QStringList> texts;
    getAds(sums, texts);

    // A cycle is over, or none has started: every advertisement gets its
    // full weight again.
    if (std::all_of(left.cbegin(), left.cend(), [](int w) { return w == 0; })) {
        writeWeights(sums);
        left = readWeights();
    }
    // Weights of another set of advertisements (the archive changed without
    // a new cycle) say nothing about these.
    if (texts.isEmpty() || left.size() != texts.size() || left.last() <= 0)
        return;

    // r is uniform in 0 .. total-1; the advertisement chosen is the first
    // whose running sum of showings left is above it.
    const quint32 total = quint32(left.last());
    const quint32 r = quint32((quint64(total) * RandomSource::instance()->generate()) >> 32);
    int chosen = 0;
    while (chosen < left.size() - 1 && quint32(qMax(0, left.at(chosen))) <= r)
        ++chosen;
    // It has one showing fewer left: every sum from it on drops by one.
    for (int i = chosen; i < left.size(); ++i)
        left[i] = qMax(0, left.at(i) - 1);
    writeWeights(left);

    const QStringList &ad = texts.at(chosen);
    const QUrl link(ad.value(1), QUrl::StrictMode);
    // The link first: a panel takes the new image as its cue to show it.
    update_adLink(NetAddress::isWebLink(link) ? ad.value(1) : QString());
    update_adImageB64(imageBase64(ad.value(fat ? 3 : 2)));
}
