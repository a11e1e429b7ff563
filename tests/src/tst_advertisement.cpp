/*
 * Checks how a cycle of showings is spent, what the panel gives out for the advertisement it drew,
 * and what stays on the disk when a write or a download fails. A test lays out the advertisement
 * folder, forces the draw through m_random, calls reload() or refreshAdData(), and then compares
 * the panel and ad_weights.ini with what it expects. The weights file holds running sums: a draw r
 * picks the first advertisement whose sum is greater than r, and the sums from that one on go down
 * by one. The settings, the folder and the random source outlive a single test, so init() resets
 * the settings and the source, and the tests set up the folder themselves.
 */
#include "filesizelimit.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "clock.h"
#include "inifile.h"
#include "randomsource.h"
#include "utils.h"
#include "velaadvertisement.h"

#include <QBuffer>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>

// The advertisement panel's draw over ad_data.ini and ad_weights.ini with a
// forced random source, and the refresh of the archive from the
// S3-compatible store on loopback (s3rver).

using namespace AccountPeer;

namespace {

// One advertisement as a test lists it. The weight is a text so that a row can also give "-4" or
// "often", which getAds() has to count as 0.
struct Ad
{
    QString weight;
    QString link;
    // File names within img/: reload(false) shows the narrow image, reload(true) the wide one.
    QString narrow;
    QString wide;
};

QString adFile(const QString &name)
{
    return VelaAdvertisement::adFolder() + QLatin1Char('/') + name;
}

// Steps of 67 degrees share no factor with 360, so no hue repeats in the first 360 indexes: 0, 67,
// 134 and so on, with index 6 at 402 - 360 = 42. The brightness keeps the wide image of an
// advertisement apart from its narrow one.
QColor colourOf(int index, bool wide)
{
    return QColor::fromHsv((index * 67) % 360, 200, wide ? 120 : 240);
}

// An image of one colour, 8 pixels high. PNG loses nothing, so shownAd() can compare a single
// decoded pixel exactly, and the width tells it which of the two images it got.
QByteArray png(const QColor &colour, int width)
{
    QImage image(width, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// ad_data.ini with the given advertisements (and `extra` entries after
// them), their images in img/, and no cycle yet.
bool installAds(const QList<Ad> &ads, const QStringList &extra = QStringList())
{
    // This takes ad_weights.ini away too, so the next reload() starts from the full weights. A
    // test that needs its own weights file has to write it after this call.
    QDir(VelaAdvertisement::adFolder()).removeRecursively();
    QStringList entries;
    for (int i = 0; i < ads.size(); ++i) {
        const Ad &ad = ads.at(i);
        entries << ad.weight << QStringLiteral("Ad %1").arg(i) << ad.link << ad.narrow << ad.wide;
        // A name that is no plain path element, such as ../ad_data.ini, is still listed but gets
        // no image. Writing one would overwrite a file outside img/.
        if (Utils::isSafePathElement(ad.narrow)
            && !TestSupport::writeFile(adFile(QStringLiteral("img/") + ad.narrow), png(colourOf(i, false), 20)))
            return false;
        if (Utils::isSafePathElement(ad.wide)
            && !TestSupport::writeFile(adFile(QStringLiteral("img/") + ad.wide), png(colourOf(i, true), 40)))
            return false;
    }
    entries << extra;
    return TestSupport::writeFile(adFile(QStringLiteral("ad_data.ini")), "[General]\nads=" + entries.join(", ").toUtf8() + "\n");
}

QList<Ad> threeAds()
{
    // The weights add up to 6 with running sums 3, 4 and 6, so r from 0 to 2 picks the first, 3
    // the second, and 4 or 5 the third.
    return {{"3", "https://vela.test/a", "a.png", "a-wide.png"},
            {"1", "https://vela.test/b", "b.png", "b-wide.png"},
            {"2", "http://vela.test/c", "c.png", "c-wide.png"}};
}

// Read fresh each time: the settings reader keeps what it read by the file's
// size and time to the millisecond, and this test writes the file itself
// right after the panel did.
QStringList storedWeights()
{
    // The entries are running sums of the showings left, not single weights: 3, 3, 5 means three
    // left for the first advertisement, none for the second and two for the third.
    return IniFile(adFile(QStringLiteral("ad_weights.ini"))).list(QStringLiteral("weights"));
}

// Which advertisement the panel shows, by its image colour; -1 for none,
// -2 for an image that is none of them.
int shownAd(const VelaAdvertisement &panel, int count, bool wide)
{
    if (panel.isEmpty())
        return -1;
    const QImage image = QImage::fromData(QByteArray::fromBase64(panel.adImageB64()), "PNG");
    // A narrow image where the wide one was asked for, or bytes that do not decode and give width
    // 0, count as a wrong image and not as an empty panel.
    if (image.width() != (wide ? 40 : 20))
        return -2;
    for (int i = 0; i < count; ++i) {
        if (image.pixel(0, 0) == colourOf(i, wide).rgb())
            return i;
    }
    return -2;
}

// The 32-bit value that makes the draw over `total` showings come out as r.
quint32 randomFor(quint32 r, quint32 total)
{
    // The added half step puts the value in the middle of the range that yields r, so rounding
    // down in the division cannot slip to r - 1. For r = 3 of 6 this gives 2505397589; times 6 and
    // divided by 2^32 that is about 3.5, which is cut to 3.
    return quint32(((quint64(r) << 32) + (quint64(1) << 31)) / total);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before each test
// function and before each row of its data. The store and the installed clock and random source
// serve the whole run.
class TestAdvertisement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void wholeCycle();
    void oneAdvertisementOfWeightTwo();
    void nothingShown_data();
    void nothingShown();
    void weightsFileFromOutside_data();
    void weightsFileFromOutside();
    void linkAndImage_data();
    void linkAndImage();
    void switchedOffClearsThePanel();
    void adsFromIncompleteList();
    void runningSums_data();
    void runningSums();
    void refreshStartsANewCycle();
    void drawOnFullDiskKeepsTheCycle_data();
    void drawOnFullDiskKeepsTheCycle();
    void refreshOnFullDiskKeepsTheAdvertisements_data();
    void refreshOnFullDiskKeepsTheAdvertisements();

private:
    FixedRandomSource m_random;
    // Declared before the store that works in it, so that the directory is destroyed after the
    // store.
    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    QScopedPointer<Store> m_setup;
    FixedClock m_clock{QDateTime::currentDateTime()};
};

void TestAdvertisement::initTestCase()
{
    Utils::init();
    // The source and the clock are handed over by address and belong to this object, so
    // cleanupTestCase() has to take them out again before the object goes.
    RandomSource::install(&m_random);
    Clock::install(&m_clock);
    QVERIFY(m_storeDir.isValid());
    QVERIFY(startStore(m_store, m_storeDir.path()));
    m_store.useAsProxy();
    m_setup.reset(new Store);
}

void TestAdvertisement::cleanupTestCase()
{
    RandomSource::install(nullptr);
    Clock::install(nullptr);
    // The client goes before the store it talks to is stopped.
    m_setup.reset();
    m_store.stop();
    LoopbackPeer::clearProxy();
}

void TestAdvertisement::init()
{
    configure();
    Utils::settings->setValue(QStringLiteral("cfg_chk"), Clock::now().toSecsSinceEpoch() + 3600);
    // switchedOffClearsThePanel() leaves this switch set; without the removal the tests after it
    // would see an empty panel.
    Utils::settings->remove(QStringLiteral("disable_ads"));
    // Values forced by the test before must not reach this one.
    m_random.setValues({});
}

void TestAdvertisement::wholeCycle()
{
    QVERIFY(installAds(threeAds()));
    // Weights 3, 1, 2: running sums 3, 4, 6. Each step: the draw r, the
    // advertisement it picks and the sums of showings left afterwards.
    struct Step
    {
        quint32 r;
        int ad;
        QStringList left;
    };
    // Traced for the first steps: r = 3 passes the sum 3 and stops at 4, the second advertisement,
    // leaving 3, 3, 5. Then r = 4 of 5 stops at the third and leaves 3, 3, 4. A used up
    // advertisement has the same sum as the one before it and so cannot be picked.
    const QList<Step> steps{{3, 1, {"3", "3", "5"}}, {4, 2, {"3", "3", "4"}}, {0, 0, {"2", "2", "3"}},
                            {2, 2, {"2", "2", "2"}}, {1, 0, {"1", "1", "1"}}, {0, 0, {"0", "0", "0"}},
                            // Every showing of the cycle is used up: a new one starts.
                            {5, 2, {"3", "4", "5"}}};
    QList<quint32> values;
    quint32 total = 6;
    for (const Step &step : steps) {
        values << randomFor(step.r, total);
        // Each draw is over the showings still left, so the totals run 6, 5, 4, 3, 2, 1 and then 6
        // again for the new cycle.
        total = total > 1 ? total - 1 : 6;
    }
    m_random.setValues(values);

    VelaAdvertisement panel;
    QSignalSpy images(&panel, &VelaAdvertisement::adImageB64Changed);
    QList<int> shownCount{0, 0, 0};
    for (int i = 0; i < steps.size(); ++i) {
        // One panel serves all the draws and the sums are compared after each, so a wrong count
        // shows at the step that made it.
        panel.reload(false);
        QCOMPARE(shownAd(panel, 3, false), steps.at(i).ad);
        QCOMPARE(panel.adLink(), threeAds().at(steps.at(i).ad).link);
        QCOMPARE(storedWeights(), steps.at(i).left);
        // The seventh draw belongs to the next cycle and would spoil the count.
        if (i < 6)
            ++shownCount[steps.at(i).ad];
    }
    // Over the cycle each was shown as often as its weight.
    QCOMPARE(shownCount, (QList<int>{3, 1, 2}));
    // The advertisements come in the order 1, 2, 0, 2, 0, 0, 2, so the image differs from the one
    // before in six of the seven draws, the first of them from an empty panel.
    QVERIFY(images.count() >= 5);
}

void TestAdvertisement::oneAdvertisementOfWeightTwo()
{
    QVERIFY(installAds({{"2", "https://vela.test/only", "o.png", "o-wide.png"}}));
    // The greatest value there is: it has to draw the last showing left and not run past the end
    // of the list.
    m_random.setValues({0xffffffffu});
    VelaAdvertisement panel;
    // Two showings use up the cycle, and the third call starts again at 2 and leaves 1.
    const QList<QStringList> left{{"1"}, {"0"}, {"1"}};
    for (const QStringList &expected : left) {
        panel.reload(false);
        QCOMPARE(shownAd(panel, 1, false), 0);
        QCOMPARE(storedWeights(), expected);
    }
}

void TestAdvertisement::nothingShown_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<QStringList>("weights");
    QTest::addColumn<QString>("allWeights"); // every advertisement's weight; empty: the three

    QTest::newRow("never downloaded") << false << QStringList() << "";
    // Two sums for three advertisements cannot belong to this list. The panel shows nothing, and
    // the file has to stay as it was.
    QTest::newRow("weights of other advertisements") << true << QStringList{"2", "3"} << "";
    // All the running sums are 0, so there is no showing to draw from, not even in a new cycle.
    QTest::newRow("every weight 0") << true << QStringList() << "0";
    QTest::newRow("weights that are no numbers") << true << QStringList() << "often";
}

void TestAdvertisement::nothingShown()
{
    QFETCH(bool, withData);
    QFETCH(QStringList, weights);
    QFETCH(QString, allWeights);

    QList<Ad> ads = threeAds();
    if (!allWeights.isEmpty()) {
        for (Ad &ad : ads)
            ad.weight = allWeights;
    }
    if (withData)
        QVERIFY(installAds(ads));
    else
        QDir(VelaAdvertisement::adFolder()).removeRecursively();
    // Written after installAds(), which clears the folder.
    if (!weights.isEmpty())
        QVERIFY(TestSupport::writeFile(adFile(QStringLiteral("ad_weights.ini")),
                                       "[General]\nweights=" + weights.join(", ").toUtf8() + "\n"));
    VelaAdvertisement panel;
    QSignalSpy links(&panel, &VelaAdvertisement::adLinkChanged);
    for (int i = 0; i < 3; ++i) {
        // The values 0, 0x50000000 and 0xa0000000 lie at 0, 31 and 62 percent of the range, so the
        // empty panel does not hang on one lucky draw.
        m_random.setValues({quint32(i) * 0x50000000u});
        panel.reload(false);
        QVERIFY(panel.isEmpty());
        QCOMPARE(panel.adLink(), QString());
    }
    // The link was empty from the start, so setting it to empty again must not be announced as a
    // change.
    QCOMPARE(links.count(), 0);
    if (!weights.isEmpty())
        QCOMPARE(storedWeights(), weights);
}

void TestAdvertisement::weightsFileFromOutside_data()
{
    QTest::addColumn<QByteArray>("weights");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("left");

    // The settings reader's stream form of a list of 0x7fffffff entries,
    // which it would allocate for before reading any; both forms read as no
    // weights, and a new cycle starts.
    QTest::newRow("stream form of a huge list")
        << QByteArray("@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)") << 1 << QStringList{"3", "3", "5"};
    QTest::newRow("stream form of a list") << QByteArray("@Variant(\\0\\0\\0\\t\\0\\0\\0\\x2)") << 1
                                           << QStringList{"3", "3", "5"};
    // Below 0 is no showing left: a cycle that is over, or one whose first
    // advertisement is used up.
    QTest::newRow("entries below 0 at the end of a cycle") << QByteArray("-5, 0, 0") << 1 << QStringList{"3", "3", "5"};
    // The -5 counts as 0, so the sums are 0, 3, 4 with four showings left. The draw r = 2 stops at
    // 3, the second advertisement, and the sums from there on go down to 2 and 3.
    QTest::newRow("entry below 0 in a cycle") << QByteArray("-5, 3, 4") << 1 << QStringList{"0", "2", "3"};
}

void TestAdvertisement::weightsFileFromOutside()
{
    QFETCH(QByteArray, weights);
    QFETCH(int, shown);
    QFETCH(QStringList, left);
    QVERIFY(installAds(threeAds()));
    QVERIFY(TestSupport::writeFile(adFile(QStringLiteral("ad_weights.ini")), "[General]\nweights=" + weights + "\n"));
    // The draw r = 3 of 6 showings, r = 2 of 4.
    m_random.setValues({randomFor(3, 6)});
    VelaAdvertisement panel;
    panel.reload(false);
    QCOMPARE(shownAd(panel, 3, false), shown);
    QCOMPARE(storedWeights(), left);
}

void TestAdvertisement::linkAndImage_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("fat");
    QTest::addColumn<QString>("shownLink");
    QTest::addColumn<int>("shown"); // the ad whose image shows; -1 none

    QTest::newRow("narrow") << "https://vela.test/sale" << "s.png" << false << "https://vela.test/sale" << 0;
    QTest::newRow("wide") << "https://vela.test/sale" << "s.png" << true << "https://vela.test/sale" << 0;
    QTest::newRow("plain http") << "http://vela.test/sale" << "s.png" << false << "http://vela.test/sale" << 0;
    // For this and the next two rows the link is dropped because its scheme is neither http nor
    // https, but the image is still shown.
    QTest::newRow("script link") << "javascript:alert(1)" << "s.png" << false << "" << 0;
    QTest::newRow("local file link") << "file:///etc/passwd" << "s.png" << false << "" << 0;
    QTest::newRow("program link") << "ms-settings:privacy" << "s.png" << false << "" << 0;
    // From img/ this path leads to the ad_data.ini that installAds() has just written. The file is
    // there, so it is not its absence that keeps the panel empty.
    QTest::newRow("image outside img/") << "https://vela.test/sale" << "../ad_data.ini" << false
                                        << "https://vela.test/sale" << -1;
    QTest::newRow("image missing") << "https://vela.test/sale" << "missing.png" << false << "https://vela.test/sale"
                                   << -1;
}

void TestAdvertisement::linkAndImage()
{
    QFETCH(QString, link);
    QFETCH(QString, image);
    QFETCH(bool, fat);
    QFETCH(QString, shownLink);
    QFETCH(int, shown);

    // The other rows use one name for both widths, since neither of them is to show an image.
    const QString wideImage = image == QLatin1String("s.png") ? QStringLiteral("s-wide.png") : image;
    // With weight 2 a counted showing leaves 1, which differs from the 0 of a cycle that is used
    // up.
    QVERIFY(installAds({{"2", link, image, wideImage}}));
    // installAds() has written an image for this name, as it is a plain one, so it has to be taken
    // away again.
    if (image == QLatin1String("missing.png"))
        QFile::remove(adFile(QStringLiteral("img/missing.png")));
    VelaAdvertisement panel;
    panel.reload(fat);
    QCOMPARE(panel.adLink(), shownLink);
    QCOMPARE(shownAd(panel, 1, fat), shown);
    // The showing counts whatever could be shown of it.
    QCOMPARE(storedWeights(), QStringList{QStringLiteral("1")});
}

void TestAdvertisement::switchedOffClearsThePanel()
{
    QVERIFY(installAds(threeAds()));
    VelaAdvertisement panel;
    panel.reload(false);
    QVERIFY(!panel.isEmpty());
    // Kept to show that the switched off reload() below does not use up a showing.
    const QStringList left = storedWeights();

    Utils::settings->setValue(QStringLiteral("disable_ads"), true);
    QSignalSpy links(&panel, &VelaAdvertisement::adLinkChanged);
    QSignalSpy images(&panel, &VelaAdvertisement::adImageB64Changed);
    panel.reload(false);
    QVERIFY(panel.isEmpty());
    QCOMPARE(panel.adLink(), QString());
    // Exactly one signal for each property: the panel had both a link and an image, and clearing
    // them is a single change of each.
    QCOMPARE(links.count(), 1);
    QCOMPARE(images.count(), 1);
    // Nothing was shown, nothing is counted.
    QCOMPARE(storedWeights(), left);
}

void TestAdvertisement::adsFromIncompleteList()
{
    // That makes 13 entries: two whole advertisements of five and three left over, which must add
    // neither a sum nor texts.
    QVERIFY(installAds({{"2", "https://vela.test/a", "a.png", "a-wide.png"}, {"5", "https://vela.test/b", "b.png", "b-wide.png"}},
                       {QStringLiteral("9"), QStringLiteral("Half an ad"), QStringLiteral("https://vela.test/c")}));
    QList<int> sums;
    QList<QStringList> texts;
    VelaAdvertisement::getAds(sums, texts);
    // 2, then 2 + 5 = 7. The weight 9 of the incomplete entry would have made a third sum of 16.
    QCOMPARE(sums, (QList<int>{2, 7}));
    QCOMPARE(texts, (QList<QStringList>{{"Ad 0", "https://vela.test/a", "a.png", "a-wide.png"},
                                        {"Ad 1", "https://vela.test/b", "b.png", "b-wide.png"}}));

    // The two lists still hold the results from above, so this also checks that getAds() empties
    // them when there is no file.
    QDir(VelaAdvertisement::adFolder()).removeRecursively();
    VelaAdvertisement::getAds(sums, texts);
    QVERIFY(sums.isEmpty());
    QVERIFY(texts.isEmpty());
}

void TestAdvertisement::runningSums_data()
{
    QTest::addColumn<QStringList>("weights");
    QTest::addColumn<QList<int>>("sums");

    QTest::newRow("plain weights") << QStringList{"3", "1", "2"} << QList<int>{3, 4, 6};
    // A weight that does not count repeats the sum before it, so the advertisement keeps its place
    // in the list but is never drawn.
    QTest::newRow("below 0 and no number") << QStringList{"-4", "often", "2"} << QList<int>{0, 0, 2};
    // A sum past the int would go negative and draw nothing sensible.
    QTest::newRow("sums past the int") << QStringList{"2000000000", "2000000000", "5"}
                                       << QList<int>{2000000000, 2000000000, 2000000005};
    // 1 + 2147483647 is one more than an int holds, so the second weight is left out. In the row
    // above, 4000000000 would not fit either, while the 5 after it still does and gives
    // 2000000005.
    QTest::newRow("one weight at the int") << QStringList{"1", "2147483647"} << QList<int>{1, 1};
}

void TestAdvertisement::runningSums()
{
    QFETCH(QStringList, weights);
    QFETCH(QList<int>, sums);

    QList<Ad> ads;
    for (int i = 0; i < weights.size(); ++i)
        ads.append({weights.at(i), QStringLiteral("https://vela.test/%1").arg(i), QStringLiteral("n%1.png").arg(i),
                    QStringLiteral("w%1.png").arg(i)});
    QVERIFY(installAds(ads));
    QList<int> read;
    QList<QStringList> texts;
    VelaAdvertisement::getAds(read, texts);
    QCOMPARE(read, sums);
    // The texts keep an entry for an advertisement whose weight does not count; otherwise the
    // index of a sum would point to the wrong texts.
    QCOMPARE(texts.size(), weights.size());
}

void TestAdvertisement::refreshStartsANewCycle()
{
    QDir(VelaAdvertisement::adFolder()).removeRecursively();
    // Without this date the refresh cannot take the archive for one it already has.
    Utils::settings->remove(QStringLiteral("ad_data"));
    const QByteArray archive = AccountPeer::archive(
        {{"ad_data.ini", "[General]\nads=1, Spring, https://vela.test/spring, s.png, s-wide.png\n"},
         {"img/s.png", png(colourOf(0, false), 20)},
         {"img/s-wide.png", png(colourOf(0, true), 40)}});
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("ads/ad_data.zip"), archive));
    // Left over from the advertisements before.
    QVERIFY(TestSupport::writeFile(adFile(QStringLiteral("ad_weights.ini")), "[General]\nweights=4, 9\n"));

    VelaAdvertisement::refreshAdData();
    QVERIFY(QFileInfo::exists(adFile(QStringLiteral("img/s.png"))));
    // The old sums 4 and 9 are gone. A last sum of 0 means a cycle that is over, so the next draw
    // starts with the new weights.
    QCOMPARE(storedWeights(), QStringList{QStringLiteral("0")});
    VelaAdvertisement panel;
    // The new cycle starts at weight 1 and this showing uses it up, which is why the file reads 0
    // again below.
    panel.reload(false);
    QCOMPARE(panel.adLink(), QStringLiteral("https://vela.test/spring"));
    QCOMPARE(storedWeights(), QStringList{QStringLiteral("0")});

    // Unchanged in the store: the cycle goes on.
    QVERIFY(TestSupport::writeFile(adFile(QStringLiteral("ad_weights.ini")), "[General]\nweights=1\n"));
    // The request of the first refresh must not be counted with those of the second.
    m_store.clearRequests();
    VelaAdvertisement::refreshAdData();
    // The store is still asked once. The weight 1 written above tells a cycle that goes on from
    // one that was set back to 0.
    QCOMPARE(countRequests(m_store.requests(), QStringLiteral("GET"), QStringLiteral("/ads/ad_data.zip")), 1);
    QCOMPARE(storedWeights(), QStringList{QStringLiteral("1")});

    // A failed download leaves the advertisements and the cycle as they were.
    m_setup->remove(contentBucket, QStringLiteral("ads/ad_data.zip"));
    // With the date gone, the refresh has to try the whole download and cannot stop at an
    // unchanged archive.
    Utils::settings->remove(QStringLiteral("ad_data"));
    VelaAdvertisement::refreshAdData();
    QVERIFY(QFileInfo::exists(adFile(QStringLiteral("img/s.png"))));
    QCOMPARE(storedWeights(), QStringList{QStringLiteral("1")});
}

void TestAdvertisement::drawOnFullDiskKeepsTheCycle_data()
{
    QTest::addColumn<int>("count"); // advertisements, each of weight 1
    QTest::addColumn<int>("limit");
    QTest::newRow("no byte") << 3 << 0;
    QTest::newRow("a few bytes") << 3 << 8;
    QTest::newRow("most of the file") << 3 << 24;
    QTest::newRow("many, most of the file") << 60 << 200;
}

// A draw whose weights cannot be written leaves the weights before it whole;
// the cycle goes on from them once there is room.
void TestAdvertisement::drawOnFullDiskKeepsTheCycle()
{
    QFETCH(int, count);
    QFETCH(int, limit);
    QList<Ad> ads;
    // Weight 1 for each gives the sums 1, 2, 3 and so on up to count. A draw of 0 picks the first
    // and takes one off all of them, so the last entry tells how many showings are left.
    for (int i = 0; i < count; ++i)
        ads.append({"1", QStringLiteral("https://vela.test/%1").arg(i), QStringLiteral("n%1.png").arg(i),
                    QStringLiteral("w%1.png").arg(i)});
    QVERIFY(installAds(ads));
    m_random.setValues({0, 0, 0});
    VelaAdvertisement panel;
    panel.reload(false);
    // One showing of the cycle used.
    QCOMPARE(storedWeights().value(count - 1), QString::number(count - 1));
    const QByteArray before = TestSupport::readFile(adFile(QStringLiteral("ad_weights.ini")));
    // If the file fitted within the limit, the write would succeed and the test would show
    // nothing.
    QVERIFY(before.size() > limit);
    {
        // The limit holds only within this block, so the reload() after it can write again.
        FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.isSet());
        panel.reload(false);
    }
    QCOMPARE(TestSupport::readFile(adFile(QStringLiteral("ad_weights.ini"))), before);
    // No half written new file may stay beside the weights.
    QVERIFY(!QFileInfo::exists(adFile(QStringLiteral("ad_weights.ini.new"))));
    panel.reload(false);
    QCOMPARE(storedWeights().size(), count);
    // Two showings are used up after three draws: the one that could not be written was not
    // counted.
    QCOMPARE(storedWeights().value(count - 1), QString::number(count - 2));
}

void TestAdvertisement::refreshOnFullDiskKeepsTheAdvertisements_data()
{
    QTest::addColumn<int>("limit"); // -1: the archive fits, its extraction does not
    QTest::newRow("no byte") << 0;
    QTest::newRow("a few bytes") << 12;
    QTest::newRow("archive but not its extraction") << -1;
}

void TestAdvertisement::refreshOnFullDiskKeepsTheAdvertisements()
{
    QFETCH(int, limit);
    QVERIFY(installAds(threeAds()));
    QVERIFY(TestSupport::writeFile(adFile(QStringLiteral("ad_weights.ini")), "[General]\nweights=2, 3, 4\n"));
    Utils::settings->remove(QStringLiteral("ad_data"));
    // Much larger unpacked than packed.
    const QByteArray data = "[General]\nads=1, Summer, https://vela.test/summer, s.png, s-wide.png\n;"
                            + QByteArray(20000, '-') + "\n";
    const QByteArray archive = AccountPeer::archive(
        {{"ad_data.ini", data}, {"img/s.png", png(colourOf(0, false), 20)}, {"img/s-wide.png", png(colourOf(0, true), 40)}});
    // The last row needs the packed archive to be far smaller than the more than 20000 bytes of
    // ad_data.ini in it. The long line starts with a semicolon, so it is read as a comment and not
    // as an advertisement.
    QVERIFY(archive.size() < 4000);
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("ads/ad_data.zip"), archive));
    const QByteArray adsBefore = TestSupport::readFile(adFile(QStringLiteral("ad_data.ini")));
    {
        // For -1 the archive fits with 100 bytes to spare, and the write that fails is that of the
        // unpacked ad_data.ini. With 0 or 12 bytes the archive itself cannot be stored.
        FileSizeLimit full(rlim_t(limit < 0 ? archive.size() + 100 : limit));
        QVERIFY(full.isSet());
        VelaAdvertisement::refreshAdData();
    }
    QCOMPARE(TestSupport::readFile(adFile(QStringLiteral("ad_data.ini"))), adsBefore);
    QCOMPARE(storedWeights(), (QStringList{"2", "3", "4"}));
    // The old images have to be there along with the old list, and none of the new ones among
    // them, or the list would name images that are missing.
    QVERIFY(QFileInfo::exists(adFile(QStringLiteral("img/a.png"))));
    QVERIFY(!QFileInfo::exists(adFile(QStringLiteral("img/s.png"))));
    // Whether the refresh failed early or late, no folder of this name may be left beside the
    // advertisements.
    QVERIFY(!QFileInfo::exists(VelaAdvertisement::adFolder() + QStringLiteral(".save")));
    // Nothing recorded as downloaded: the next refresh fetches it whole.
    QVERIFY(!Utils::settings->value(QStringLiteral("ad_data")).toDateTime().isValid());

    // The same archive now goes through, so the failed attempt has left nothing that blocks a
    // later one.
    VelaAdvertisement::refreshAdData();
    QCOMPARE(TestSupport::readFile(adFile(QStringLiteral("ad_data.ini"))), data);
    QCOMPARE(storedWeights(), QStringList{QStringLiteral("0")});
    VelaAdvertisement panel;
    panel.reload(false);
    QCOMPARE(panel.adLink(), QStringLiteral("https://vela.test/summer"));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class is complete.
VELA_TEST_MAIN(TestAdvertisement)
#include "tst_advertisement.moc"
