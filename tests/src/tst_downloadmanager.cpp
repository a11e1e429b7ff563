/*
 * Runs DownloadManager against canned HTTP answers and checks what it leaves behind: files in the
 * download folder, signals, questions to the user and started programs. A test that needs the
 * server first hands startScript() its answers, listed in the order in which the addresses are
 * then appended, and builds those addresses with url(). It waits for finished or shutdown and only
 * then looks at the results. The recording launcher and prompt are shared by the whole run, so
 * init() clears them, the download folder and vchk.ini before each test row.
 */
#include "filesizelimit.h"
#include "testsupport.h"

#include "../cloud/loopbackpeer.h"

#include "downloadmanager.h"
#include "processlauncher.h"
#include "userprompt.h"
#include "utils.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QSignalSpy>

// The download queue against a scripted loopback HTTP server
// (tests/peers/rawhttp.py): answers, redirects, missing files, a pause in
// the middle of a body and a stall. The download folder has a dot in its
// name, so numbering a file must not touch the folder.

namespace {

// Status and body are inserted after the copy of extra, so they win over entries of the same name
// in it. JSON holds text, not bytes; Latin-1 maps each byte to one character, so no byte of the
// body is lost here.
QJsonObject answer(int status, const QByteArray &body = QByteArray(), const QJsonObject &extra = QJsonObject())
{
    QJsonObject a = extra;
    a.insert(QStringLiteral("status"), status);
    a.insert(QStringLiteral("body"), QString::fromLatin1(body));
    return a;
}

// A folder that does not exist gives an empty list, so "nothing was saved" holds whether or not
// the folder was made. Sorting is by character: "report(1).pdf" comes before "report.pdf" because
// "(" sorts before ".".
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestDownloadManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each row of a data-driven test, not just once per function.
    void init();

    void uniqueNames_data();
    void uniqueNames();
    void queueGoesOnAfterFailures();
    void progressIsAFraction();
    void appendWhileDownloading();
    void refusedAddresses_data();
    void refusedAddresses();
    void stalledDownloadGivesUp();
    void installerAtTheEnd_data();
    void installerAtTheEnd();
    void answerThatIsNoFile_data();
    void answerThatIsNoFile();

private:
    bool startScript(const QJsonArray &responses);
    QUrl url(const QString &path) const;

    LoopbackPeer m_script;
    // Keeps script.json out of the download folder, where it would show up in the file lists the
    // tests compare.
    QTemporaryDir m_scriptDir;
    QString m_downloads;
    // This and the prompt are installed by address, so they have to stay alive until
    // cleanupTestCase() has replaced them.
    RecordingProcessLauncher m_launcher;
    RecordingPrompt m_prompt;
};

void TestDownloadManager::initTestCase()
{
    Utils::init();
    ProcessLauncher::install(&m_launcher);
    UserPrompt::install(&m_prompt);
    // On Linux QStandardPaths reads the download folder from this file, which moves it below the
    // test's home folder.
    QVERIFY(TestSupport::writeFile(TestSupport::homePath() + QStringLiteral("/.config/user-dirs.dirs"),
                                   "XDG_DOWNLOAD_DIR=\"$HOME/Down.loads\"\n"));
    m_downloads = TestSupport::homePath() + QStringLiteral("/Down.loads");
    // Stops the run early if the setting was not taken up; otherwise the later tests would look in
    // a folder other than the one downloads go to.
    QCOMPARE(QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0), m_downloads);
}

void TestDownloadManager::cleanupTestCase()
{
    UserPrompt::install(nullptr);
    ProcessLauncher::install(nullptr);
    m_script.stop();
}

void TestDownloadManager::init()
{
    // Made by the first download that needs it.
    QDir(m_downloads).removeRecursively();
    // A checksum written by one row of installerAtTheEnd must not reach the next: the "unchecked"
    // rows follow a "match" row and rely on this file being absent.
    QFile::remove(Utils::dataFolder + QStringLiteral("/vchk.ini"));
    m_launcher.clear();
    m_prompt.clear();
}

bool TestDownloadManager::startScript(const QJsonArray &responses)
{
    return m_script.startScripted(m_scriptDir.filePath(QStringLiteral("script.json")), responses);
}

// Call it after startScript(), since the port is read from the peer at that moment. The path needs
// its leading slash, as it is joined straight to the port. It is filled in last, so a percent sign
// in it is not taken for a place marker.
QUrl TestDownloadManager::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_script.port()).arg(path));
}

// A taken name gets its number in brackets before the last dot. Without a usable extension the
// number is appended after a dot instead.
void TestDownloadManager::uniqueNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");

    const QStringList none;
    QTest::newRow("free name") << none << "https://vela.test/files/setup.exe" << "setup.exe";
    QTest::newRow("taken") << QStringList{"setup.exe"} << "https://vela.test/files/setup.exe" << "setup(1).exe";
    QTest::newRow("taken twice") << QStringList{"setup.exe", "setup(1).exe"} << "https://vela.test/setup.exe"
                                 << "setup(2).exe";
    QTest::newRow("last dot of the name") << QStringList{"notes.tar.gz"} << "https://vela.test/notes.tar.gz"
                                          << "notes.tar(1).gz";
    QTest::newRow("no extension") << QStringList{"README"} << "https://vela.test/README" << "README.1";
    // Counting goes on from the original name: README and README.1 are taken, so the result is
    // README.2 and not README.1.1.
    QTest::newRow("no extension, taken twice") << QStringList{"README", "README.1"} << "https://vela.test/README"
                                               << "README.2";
    // A leading dot does not start an extension; taken as one, it would give "(1).vela".
    QTest::newRow("name begins with a dot") << QStringList{".vela"} << "https://vela.test/.vela" << ".vela.1";
    // The address decodes to "50%1 off.exe". The "%1" has to survive the numbering, which it would
    // not if the name were used as a pattern for QString::arg().
    QTest::newRow("percent sign in the name") << QStringList{"50%1 off.exe"} << "https://vela.test/50%251%20off.exe"
                                              << "50%1 off(1).exe";
    QTest::newRow("percent sign in a name without extension")
        << QStringList{"rate%1"} << "https://vela.test/rate%251" << "rate%1.1";
    QTest::newRow("path ends in /") << none << "https://vela.test/files/" << "download";
    QTest::newRow("no path") << none << "https://vela.test" << "download";
    // %5C decodes to a backslash, and such a name is dropped as a whole for "download" rather than
    // cut down to its last part. In the next row %2E%2E decodes to "..", which would name the
    // parent of the download folder.
    QTest::newRow("encoded backslashes") << none << "https://vela.test/a%5C..%5C..%5Cevil.exe" << "download";
    QTest::newRow("encoded parent folder") << none << "https://vela.test/files/%2E%2E" << "download";
    QTest::newRow("query is no part of the name") << none << "https://vela.test/get/list.csv?x=1" << "list.csv";
}

void TestDownloadManager::uniqueNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, address);
    QFETCH(QString, name);

    for (const QString &file : existing)
        QVERIFY(TestSupport::writeFile(m_downloads + QLatin1Char('/') + file, "x"));
    // The whole path is compared, folder included. For README, a search for the last dot over the
    // full path would hit the one in Down.loads.
    QCOMPARE(DownloadManager::uniqueDownloadPath(QUrl(address)), m_downloads + QLatin1Char('/') + name);
}

void TestDownloadManager::queueGoesOnAfterFailures()
{
    // One answer for each address appended below, in the same order. A followed redirect would
    // make a fifth request and shift the later answers.
    QVERIFY(startScript({answer(200, "first report"),
                         answer(302, "moved", QJsonObject{{"headers", QJsonObject{{"Location", "/elsewhere/report.pdf"}}}}),
                         answer(404, "<html>no</html>"), answer(200, "second report")}));
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    QSignalSpy errors(&manager, &DownloadManager::errorMessage);
    for (const char *path : {"/a/report.pdf", "/moved/report.pdf", "/missing/report.pdf", "/b/report.pdf"})
        manager.append(url(QLatin1String(path)));
    // wait() counts only signals that arrive while it runs, so finished has to come from the event
    // loop after the appends.
    QVERIFY(finished.wait(15000));

    // The redirect is not followed and leaves nothing; the missing file is
    // reported and leaves nothing either.
    QCOMPARE(filesIn(m_downloads), (QStringList{"report(1).pdf", "report.pdf"}));
    QCOMPARE(TestSupport::readFile(m_downloads + QStringLiteral("/report.pdf")), QByteArray("first report"));
    QCOMPARE(TestSupport::readFile(m_downloads + QStringLiteral("/report(1).pdf")), QByteArray("second report"));
    // Only the 404 is reported; the redirect ends without an error message. Neither uses up a
    // number, so the second report becomes "report(1).pdf".
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.at(0).at(0).toString().startsWith(QStringLiteral("Download failed: ")),
             qPrintable(errors.at(0).at(0).toString()));
    QCOMPARE(m_script.requests().size(), 4);
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_launcher.calls().isEmpty());
}

void TestDownloadManager::progressIsAFraction()
{
    const QByteArray body(1000, 'p');
    // Progress is reported at most every 100 ms, so the part after the first
    // pause is the one that shows.
    QVERIFY(startScript({answer(200, body, QJsonObject{{"pauseAfter", QJsonArray{100, 300}}, {"pause", 0.5}})}));
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    QSignalSpy prog(&manager, &DownloadManager::progChanged);
    QSignalSpy rate(&manager, &DownloadManager::rateChanged);
    manager.append(url(QStringLiteral("/catalogue.zip")));
    QVERIFY(finished.wait(15000));

    // The search for 0.3 below is an exact comparison. It can succeed because 300.0 / 1000 rounds
    // to the same double as the literal 0.3.
    QList<double> fractions;
    for (const QList<QVariant> &args : prog)
        fractions.append(args.at(0).toDouble());
    // Guards the calls to last() and first() below, which need a list with at least one entry.
    QVERIFY(!fractions.isEmpty());
    QCOMPARE(fractions.last(), 1.0);
    QCOMPARE(manager.prog(), 1.0);
    QCOMPARE(manager.rate(), QStringLiteral("100%"));
    // The pause shows a part: 300 of 1000 bytes is 0.3, "30%", never 0 or
    // a whole number of bytes.
    QVERIFY2(fractions.contains(0.3), qPrintable(QString::number(fractions.first())));
    QStringList rates;
    for (const QList<QVariant> &args : rate)
        rates.append(args.at(0).toString());
    QVERIFY2(rates.contains(QStringLiteral("30%")), qPrintable(rates.join(QLatin1Char(' '))));
    QCOMPARE(TestSupport::readFile(m_downloads + QStringLiteral("/catalogue.zip")), body);
}

void TestDownloadManager::appendWhileDownloading()
{
    // Large enough, with its two pauses, to be still under way when the second address is
    // appended.
    const QByteArray first(4000, 'a');
    QVERIFY(startScript(
        {answer(200, first, QJsonObject{{"pauseAfter", QJsonArray{100, 1000}}, {"pause", 0.5}}), answer(200, "second")}));
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    QSignalSpy prog(&manager, &DownloadManager::progChanged);
    manager.append(url(QStringLiteral("/one.bin")));
    QVERIFY(prog.wait(10000));
    // Precondition of the test: if the first download were already complete, the second append
    // would not meet a running one.
    QVERIFY(manager.prog() < 1.0);
    // Waits for the running download instead of writing beside it.
    manager.append(url(QStringLiteral("/two.bin")));
    QVERIFY(finished.wait(15000));
    // One signal for both downloads: the late address joins the running queue instead of starting
    // a queue with its own end.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(TestSupport::readFile(m_downloads + QStringLiteral("/one.bin")), first);
    QCOMPARE(TestSupport::readFile(m_downloads + QStringLiteral("/two.bin")), QByteArray("second"));
}

void TestDownloadManager::refusedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("plain http to another host") << "http://downloads.vela.test/setup.exe";
    QTest::newRow("ftp") << "ftp://127.0.0.1/setup.exe";
    QTest::newRow("local file") << "file:///etc/passwd";
    QTest::newRow("no address") << "";
}

void TestDownloadManager::refusedAddresses()
{
    QFETCH(QString, address);
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    QSignalSpy errors(&manager, &DownloadManager::errorMessage);
    manager.append(QUrl(address));
    // A refusal also has to end the queue from the event loop. If finished were emitted inside
    // append(), this wait would run into its timeout.
    QVERIFY(finished.wait(5000));
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.at(0).at(0).toString().startsWith(QStringLiteral("Download refused")),
             qPrintable(errors.at(0).at(0).toString()));
    QVERIFY(filesIn(m_downloads).isEmpty());
}

void TestDownloadManager::stalledDownloadGivesUp()
{
    QVERIFY(startScript({QJsonObject{{"stall", 12}}, answer(200, "after the stall")}));
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    QSignalSpy errors(&manager, &DownloadManager::errorMessage);
    manager.append(url(QStringLiteral("/slow.bin")));
    manager.append(url(QStringLiteral("/next.bin")));
    // Longer than the other waits, because the manager first has to give up on the silent answer
    // and then fetch the next file.
    QVERIFY(finished.wait(20000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("Download failed: Connection timeout. Bad Internet connection?"));
    // The stalled file leaves nothing, not even an empty slow.bin, and the queue still reaches the
    // address behind it.
    QCOMPARE(filesIn(m_downloads), QStringList{QStringLiteral("next.bin")});
}

// In the rows that must not start anything although the checksum matches, userAgrees is true, so
// the user's answer cannot be what held the installer back.
void TestDownloadManager::installerAtTheEnd_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("lastFails");
    QTest::addColumn<QString>("published"); // "match", "" (none)
    QTest::addColumn<bool>("userAgrees");
    QTest::addColumn<bool>("started");

    // The user's answer is set to no, yet the installer starts: with a matching checksum nobody is
    // asked.
    QTest::newRow("checked installer last") << QStringList{"/notes.txt", "/VelaSetup.exe"} << false << "match" << false
                                            << true;
    QTest::newRow("unchecked installer, the user starts it")
        << QStringList{"/VelaSetup.exe"} << false << "" << true << true;
    QTest::newRow("unchecked installer, the user says no")
        << QStringList{"/VelaSetup.exe"} << false << "" << false << false;
    QTest::newRow("installer not last") << QStringList{"/VelaSetup.exe", "/notes.txt"} << false << "match" << true
                                        << false;
    QTest::newRow("installer download failed") << QStringList{"/VelaSetup.exe"} << true << "match" << true << false;
    // The extension is compared with regard to case, so ".EXE" is saved like an ordinary file.
    QTest::newRow("name only ends like an installer")
        << QStringList{"/VelaSetup.EXE"} << false << "match" << true << false;
}

void TestDownloadManager::installerAtTheEnd()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, lastFails);
    QFETCH(QString, published);
    QFETCH(bool, userAgrees);
    QFETCH(bool, started);

    const QByteArray installer("MZ the installer");
    QJsonArray responses;
    for (int i = 0; i < paths.size(); ++i) {
        const bool last = i == paths.size() - 1;
        // Only the last answer can be a 404. With "/notes.txt" and "/VelaSetup.exe" and lastFails
        // false, the bodies are "notes" and then the installer bytes.
        responses.append(last && lastFails ? answer(404) : answer(200, paths.at(i).endsWith("txt") ? "notes" : installer));
    }
    QVERIFY(startScript(responses));
    // The checksum is taken from the same bytes the server sends, so it matches. Otherwise no
    // vchk.ini exists, as init() removed it.
    if (published == QLatin1String("match"))
        QVERIFY(TestSupport::writeFile(Utils::dataFolder + QStringLiteral("/vchk.ini"),
                                       "[VelaMobile]\nversion=4.2.0\nsha256="
                                           + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex()
                                           + "\n"));
    m_prompt.setAnswer(userAgrees);

    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    QSignalSpy shutdown(&manager, &DownloadManager::shutdown);
    for (const QString &path : paths)
        manager.append(url(path));

    // The two endings exclude each other: a started installer ends in shutdown without finished,
    // anything else in finished without shutdown.
    if (started) {
        // The owner is told to close the application once the installer had
        // a few seconds to start.
        QVERIFY(shutdown.wait(15000));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_launcher.calls().size(), 1);
        const QString program = m_launcher.calls().first().program;
        // The paths begin with a slash, so joining them to the folder gives the full file name.
        QCOMPARE(program, m_downloads + paths.last());
        QCOMPARE(TestSupport::readFile(program), installer);
        QCOMPARE(m_launcher.calls().first().arguments, QStringList());
    } else {
        QVERIFY(finished.wait(15000));
        QCOMPARE(shutdown.count(), 0);
        QVERIFY(m_launcher.calls().isEmpty());
    }
    // A question is expected whatever the answer to it is. This formula ignores the file name,
    // which works because each row without a published checksum ends in an installer; a new row
    // with "" and a text file last would need it changed.
    const bool asked = published.isEmpty() && !lastFails;
    QCOMPARE(m_prompt.shown().size(), asked ? 1 : 0);
    if (asked)
        QVERIFY(m_prompt.shown().first().question);
}

// The error column is compared as a beginning only, so the rows for a full disk can leave out what
// follows "Failed to save file ".
void TestDownloadManager::answerThatIsNoFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("limit"); // -1: room on the disk
    QTest::addColumn<QString>("error");

    QTest::newRow("part of the file") << 206 << -1 << "Download failed: unexpected answer (status 206)";
    QTest::newRow("not modified, never asked") << 304 << -1 << "Download failed: unexpected answer (status 304)";
    QTest::newRow("full disk") << 200 << 0 << "Failed to save file ";
    // The answer has 1000 bytes and the limit is 100, so writing fails after a part was stored,
    // and that part has to be removed again. With 0 in the row above, not even the first byte
    // fits.
    QTest::newRow("disk full part way") << 200 << 100 << "Failed to save file ";
}

// Such an answer leaves no file, is not counted and starts nothing; the same
// download afterwards, whole and with room, is saved whole.
void TestDownloadManager::answerThatIsNoFile()
{
    QFETCH(int, status);
    QFETCH(int, limit);
    QFETCH(QString, error);

    const QByteArray body(3000, 'z');
    // A 304 answer carries no body in HTTP. The others send 1000 of the 3000 bytes, so a cut file
    // could not pass for the whole one.
    const QByteArray first = status == 304 ? QByteArray() : body.left(1000);
    QVERIFY(startScript({answer(status, first), answer(200, body)}));
    {
        DownloadManager manager;
        QSignalSpy finished(&manager, &DownloadManager::finished);
        QSignalSpy errors(&manager, &DownloadManager::errorMessage);
        // Named like an installer and last in the queue, so a wrongly accepted answer could also
        // lead to a start, which the launcher check below covers.
        manager.append(url(QStringLiteral("/VelaSetup.exe")));
        {
            // The limit lasts only for this inner block. It has to be gone before the second
            // download, which writes all 3000 bytes. With -1 the pointer stays null and the next
            // check lets that pass.
            QScopedPointer<FileSizeLimit> full(limit < 0 ? nullptr : new FileSizeLimit(rlim_t(limit)));
            QVERIFY(!full || full->isSet());
            QVERIFY(finished.wait(15000));
        }
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.at(0).at(0).toString().startsWith(error), qPrintable(errors.at(0).at(0).toString()));
        QVERIFY(filesIn(m_downloads).isEmpty());
        QVERIFY(m_launcher.calls().isEmpty());
    }

    // A new manager takes the second answer of the script that is still running. Finding
    // report.pdf alone also shows that nothing of the failed download turned up later.
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    QSignalSpy errors(&manager, &DownloadManager::errorMessage);
    manager.append(url(QStringLiteral("/report.pdf")));
    QVERIFY(finished.wait(15000));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(filesIn(m_downloads), QStringList{QStringLiteral("report.pdf")});
    QCOMPARE(TestSupport::readFile(m_downloads + QStringLiteral("/report.pdf")), body);
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// here, after its definition.
VELA_TEST_MAIN(TestDownloadManager)
#include "tst_downloadmanager.moc"
