#include "testsupport.h"

#include "supplierpeers.h"

#include "filetransfer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The transfer queue against real servers on loopback: pyftpdlib for FTP,
// an HTTPS server that challenges for Basic credentials, and a peer that
// accepts and never answers.

using namespace SupplierPeers;

namespace {

const QString ftpPassword = QStringLiteral("Ftp:pa55/w@rd");
const QString readerPassword = QStringLiteral("reader-secret-77");
const QString httpsPassword = QStringLiteral("https-s3cret");

QUrl urlFor(const QString &scheme, quint16 port, const QString &user, const QString &password, const QString &path)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setUserName(user);
    url.setPassword(password);
    url.setPath(path);
    return url;
}

} // namespace

class TestFileTransfer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    LoopbackPeer m_ftp;
    LoopbackPeer m_https;
    LoopbackPeer m_stall;

    QString home() const { return m_dir.filePath(QStringLiteral("ftp/edi")); }
    QString local(const QString &name) const { return m_dir.filePath(QStringLiteral("local/") + name); }
    QUrl ftpUrl(const QString &name, const QString &user = QStringLiteral("edi"), const QString &password = ftpPassword) const
    {
        return urlFor(QStringLiteral("ftp"), m_ftp.port(), user, password, QLatin1Char('/') + name);
    }

    // Runs the queue until finished(), bounded.
    static bool runQueue(FileTransfer &queue, int timeoutMs = 30000)
    {
        QSignalSpy done(&queue, &FileTransfer::finished);
        return done.wait(timeoutMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(startFtp(m_ftp, {{QStringLiteral("edi"), ftpPassword, home(), QStringLiteral("elradfmw")},
                                 {QStringLiteral("reader"), readerPassword, m_dir.filePath(QStringLiteral("ftp/reader")),
                                  QStringLiteral("elr")}}));
        QVERIFY(makeTrustedCertificate(m_dir.path()));
        QVERIFY(startHttps(m_https, m_dir.path(), QStringLiteral("shop"), httpsPassword));
        QVERIFY(startStall(m_stall));
    }

    void init()
    {
        QDir(home()).removeRecursively();
        QDir().mkpath(home());
        QDir(m_dir.filePath(QStringLiteral("local"))).removeRecursively();
        m_ftp.clearRequests();
        m_https.clearRequests();
    }

    // What arrives on the server is byte for byte the local file.
    void putArrivesWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("order document") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Transfer>\r\n"
                                                      "  <A B=\"\xc3\xa9\"/>\n</Transfer>\n");
        QByteArray binary;
        for (int i = 0; i < 300000; ++i)
            binary.append(char((uint(i) * 7919u) % 256u));
        QTest::newRow("large binary") << binary;
        QTest::newRow("empty") << QByteArray();
    }

    void putArrivesWhole()
    {
        QFETCH(QByteArray, content);
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("up.xml")), content));
        FileTransfer queue;
        queue.appendUpload(ftpUrl(QStringLiteral("up.xml")), FileTransfer::Put, local(QStringLiteral("up.xml")));
        QVERIFY(runQueue(queue));
        QCOMPARE(queue.errorText(), QString());
        QCOMPARE(TestSupport::readFile(home() + QStringLiteral("/up.xml")), content);
    }

    // Transfers go one after another, in the order they were appended.
    void queueRunsInOrder()
    {
        FileTransfer queue;
        for (const QString &name : {QStringLiteral("one.xml"), QStringLiteral("two.xml"), QStringLiteral("three.xml")}) {
            QVERIFY(TestSupport::writeFile(local(name), name.toUtf8()));
            queue.appendUpload(ftpUrl(name), FileTransfer::Put, local(name));
        }
        QSignalSpy done(&queue, &FileTransfer::finished);
        QVERIFY(done.wait(30000));
        QCOMPARE(done.size(), 1);
        QCOMPARE(queue.errorText(), QString());
        QStringList stored;
        for (const QJsonObject &e : events(m_ftp, QStringLiteral("stored")))
            stored << e.value(QLatin1String("path")).toString();
        QCOMPARE(stored, (QStringList{"one.xml", "two.xml", "three.xml"}));
    }

    // Nothing starts before control is back in the event loop: a file
    // written right after it was appended is the one that goes.
    void startsFromTheEventLoop()
    {
        FileTransfer queue;
        queue.appendUpload(ftpUrl(QStringLiteral("late.xml")), FileTransfer::Put, local(QStringLiteral("late.xml")));
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("late.xml")), "written after appending"));
        QVERIFY(runQueue(queue));
        QCOMPARE(queue.errorText(), QString());
        QCOMPARE(TestSupport::readFile(home() + QStringLiteral("/late.xml")), QByteArray("written after appending"));
    }

    // A local file that cannot be opened ends the run at once with the
    // file's error; what was queued behind it does not go.
    void unreadableFileStopsTheQueue()
    {
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("second.xml")), "second"));
        FileTransfer queue;
        queue.appendUpload(ftpUrl(QStringLiteral("first.xml")), FileTransfer::Put, local(QStringLiteral("missing.xml")));
        queue.appendUpload(ftpUrl(QStringLiteral("second.xml")), FileTransfer::Put, local(QStringLiteral("second.xml")));
        QVERIFY(runQueue(queue));
        QFile probe(local(QStringLiteral("missing.xml")));
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        QCOMPARE(queue.errorText(), probe.errorString());
        QTest::qWait(500);
        QVERIFY(events(m_ftp, QStringLiteral("stored")).isEmpty());
        QVERIFY(!QFile::exists(home() + QStringLiteral("/second.xml")));
    }

    // A fetch needs no local file.
    void getOpensNoLocalFile()
    {
        QVERIFY(TestSupport::writeFile(home() + QStringLiteral("/remote.txt"), "on the server"));
        FileTransfer queue;
        queue.appendUpload(ftpUrl(QStringLiteral("remote.txt")), FileTransfer::Get, local(QStringLiteral("nowhere/x.txt")));
        QVERIFY(runQueue(queue));
        QCOMPARE(queue.errorText(), QString());
        QVERIFY(!QFile::exists(local(QStringLiteral("nowhere/x.txt"))));
    }

    // A refused store or login is an error whose text names no password;
    // the queue goes on, and a later success keeps the earlier error.
    void refusalsAreErrors_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("event");
        QTest::newRow("read-only user") << "reader" << readerPassword << "login";
        QTest::newRow("wrong password") << "edi" << "wrong-password-1" << "login-failed";
        QTest::newRow("unknown user") << "nobody" << "nobody-pass-2" << "login-failed";
    }

    void refusalsAreErrors()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, event);
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("order.xml")), "<Transfer/>"));
        LogCapture log;
        FileTransfer queue;
        queue.appendUpload(ftpUrl(QStringLiteral("order.xml"), user, password), FileTransfer::Put,
                           local(QStringLiteral("order.xml")));
        queue.appendUpload(ftpUrl(QStringLiteral("after.xml")), FileTransfer::Put, local(QStringLiteral("order.xml")));
        QVERIFY(runQueue(queue));
        const QString error = queue.errorText();
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(password), qPrintable(error));
        // Where the text names the server's address, it names whose login it was.
        if (error.contains(QLatin1String("://")))
            QVERIFY2(error.contains(QStringLiteral("://%1:***@127.0.0.1").arg(user)), qPrintable(error));
        QVERIFY2(!log.all().contains(password), qPrintable(log.all()));
        QVERIFY2(!log.all().contains(QString::fromLatin1(QUrl::toPercentEncoding(password))), qPrintable(log.all()));
        QVERIFY2(!log.all().contains(ftpPassword), qPrintable(log.all()));
        QVERIFY(!events(m_ftp, event).isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("ftp/reader/order.xml"))));
        QVERIFY(QFile::exists(home() + QStringLiteral("/after.xml")));
    }

    // Posting over HTTPS answers the server's Basic challenge with the
    // credentials of the URL and sends the file as the body.
    void postAnswersTheChallenge()
    {
        const QByteArray body("<?xml version=\"1.0\"?>\n<Transfer/>\n");
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("EDI-7.xml")), body));
        FileTransfer queue;
        queue.appendUpload(urlFor(QStringLiteral("https"), m_https.port(), QStringLiteral("shop"), httpsPassword,
                                  QStringLiteral("/EDI-7.xml")),
                           FileTransfer::Post, local(QStringLiteral("EDI-7.xml")));
        QVERIFY(runQueue(queue));
        QCOMPARE(queue.errorText(), QString());
        const QList<QJsonObject> requests = m_https.requests();
        QVERIFY(!requests.isEmpty());
        QVERIFY(!requests.first().value(QLatin1String("authorised")).toBool());
        const QJsonObject last = requests.last();
        QVERIFY(last.value(QLatin1String("authorised")).toBool());
        QCOMPARE(last.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(last.value(QLatin1String("path")).toString(), QStringLiteral("/EDI-7.xml"));
        QCOMPARE(last.value(QLatin1String("user")).toString(), QStringLiteral("shop"));
        QCOMPARE(last.value(QLatin1String("contentType")).toString(), QStringLiteral("application/xml"));
        QCOMPARE(QByteArray::fromBase64(last.value(QLatin1String("body")).toString().toLatin1()), body);
    }

    // A server that answers outside 2xx has not taken the file, also when
    // the network stack sees no error in its answer (a redirect).
    void answerOutside2xxIsAFailure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("moved") << "/status/302/EDI-9.xml" << "Server replied 302 Found";
        QTest::newRow("server error") << "/status/500/EDI-9.xml"
                                      << "Error transferring https://shop:***@127.0.0.1:%1/status/500/EDI-9.xml - "
                                         "server replied: Internal Server Error";
    }

    void answerOutside2xxIsAFailure()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("EDI-9.xml")), "<Transfer/>"));
        FileTransfer queue;
        queue.appendUpload(urlFor(QStringLiteral("https"), m_https.port(), QStringLiteral("shop"), httpsPassword, path),
                           FileTransfer::Post, local(QStringLiteral("EDI-9.xml")));
        QVERIFY(runQueue(queue));
        QCOMPARE(queue.errorText(), error.contains(QLatin1String("%1")) ? error.arg(m_https.port()) : error);
    }

    // Credentials the server refuses end in an error, not in a loop of
    // challenges, and the error names no password.
    void refusedHttpsCredentials()
    {
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("EDI-8.xml")), "<Transfer/>"));
        LogCapture log;
        FileTransfer queue;
        queue.appendUpload(urlFor(QStringLiteral("https"), m_https.port(), QStringLiteral("shop"),
                                  QStringLiteral("not-the-password"), QStringLiteral("/EDI-8.xml")),
                           FileTransfer::Post, local(QStringLiteral("EDI-8.xml")));
        QVERIFY(runQueue(queue));
        QVERIFY(!queue.errorText().isEmpty());
        QVERIFY2(!queue.errorText().contains(QLatin1String("not-the-password")), qPrintable(queue.errorText()));
        QVERIFY2(!log.all().contains(QLatin1String("not-the-password")), qPrintable(log.all()));
        for (const QJsonObject &r : m_https.requests())
            QVERIFY(!r.value(QLatin1String("authorised")).toBool());
    }

    // The time limits end a transfer when nothing moves, and only then. A
    // peer that accepts and never answers: FTP waits for a greeting that
    // never comes, so the inactivity timer ends it after 10 s; HTTPS waits
    // for its handshake, so the request's own limit of 5 s ends it first.
    // An upload that keeps moving for longer than the inactivity limit runs
    // to its end, because every sign of progress restarts the timer. The
    // cases wait in parallel, each in its own queue.
    void onlyStalledTransfersTimeOut()
    {
        LoopbackPeer slow;
        const QString slowHome = m_dir.filePath(QStringLiteral("ftp/slow"));
        QVERIFY(startFtp(slow, {{QStringLiteral("edi"), ftpPassword, slowHome, QStringLiteral("elradfmw")}}, 1 << 20));
        QByteArray big;
        big.reserve(16 << 20);
        for (int i = 0; i < (16 << 20) / 16; ++i)
            big.append("0123456789abcde\n");
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("big.xml")), big));
        QVERIFY(TestSupport::writeFile(local(QStringLiteral("stall.xml")), "<Transfer/>"));

        struct Case
        {
            const char *name;
            QUrl url;
            int method;
            QString file;
            QString error;
            // It must not end before this (timers may fire a little early).
            qint64 atLeastMs;
        };
        const QList<Case> cases{
            {"ftp peer that never greets",
             urlFor(QStringLiteral("ftp"), m_stall.port(), QStringLiteral("edi"), ftpPassword, QStringLiteral("/stall.xml")),
             FileTransfer::Put, local(QStringLiteral("stall.xml")), QStringLiteral("Transfer Timed Out"), 9000},
            {"https peer that never shakes hands",
             urlFor(QStringLiteral("https"), m_stall.port(), QStringLiteral("edi"), ftpPassword, QStringLiteral("/stall.xml")),
             FileTransfer::Post, local(QStringLiteral("stall.xml")), QStringLiteral("Operation canceled"), 4000},
            {"ftp upload slower than the inactivity limit",
             urlFor(QStringLiteral("ftp"), slow.port(), QStringLiteral("edi"), ftpPassword, QStringLiteral("/big.xml")),
             FileTransfer::Put, local(QStringLiteral("big.xml")), QString(), 10500},
        };

        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<FileTransfer>> queues;
        QVector<qint64> endedAt(cases.size(), -1);
        for (int i = 0; i < cases.size(); ++i) {
            queues.push_back(std::make_unique<FileTransfer>());
            FileTransfer *queue = queues.back().get();
            connect(queue, &FileTransfer::finished, this, [&endedAt, &clock, i]() {
                if (endedAt[i] < 0)
                    endedAt[i] = clock.elapsed();
            });
            queue->appendUpload(cases.at(i).url, cases.at(i).method, cases.at(i).file);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!endedAt.contains(-1), 60000);

        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases.at(i);
            QVERIFY2(queues.at(i)->errorText() == c.error,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), queues.at(i)->errorText())));
            QVERIFY2(endedAt.at(i) >= c.atLeastMs,
                     qPrintable(QStringLiteral("%1 ended after %2 ms").arg(QLatin1String(c.name)).arg(endedAt.at(i))));
        }
        QCOMPARE(TestSupport::readFile(slowHome + QStringLiteral("/big.xml")), big);
    }
};

VELA_TEST_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
