/*
 * Sends mails through CloudComms::sendMultiPart and sendLogs to a local peer, then inspects the
 * HTTP request the peer recorded and the form parts parsed from it. init() rewrites the settings
 * and empties the peer's record before each test or row, so request counts refer to that one
 * alone. A test changes a setting after that, makes its own CloudComms and reads the outcome as
 * soon as the call returns. Failures are followed along three paths: the return value,
 * lastMessage() and the asyncResult signal. The remaining tests cover the conversion of a business
 * name into the local part of a sender address.
 */
#include "mailpeer.h"
#include "testsupport.h"
#include "typednames.h"

#include "appsettings.h"
#include "cloudcomms.h"
#include "simplecrypt.h"
#include "utils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTemporaryDir>

// The mail client against a loopback peer that checks the request as the
// mail service does and parses the form with Python's email parser.

namespace {

// One key serves both sides: blobFor() encrypts with it and configure() stores it in the settings.
// If the two differed, the credentials could not be decrypted.
constexpr quint64 testKey = 0x5be0cd19137e2179ULL;
const QString mailDomainForTest = QStringLiteral("mg.test.example");
// The user and password pair exactly as Basic authentication encodes it, so the expected header is
// "Basic " plus the Base64 of this whole value.
const QByteArray mailCredential = "api:key-3ax6xnjp29jd6fds4gc373sgvjxteol0";

// Encrypts with an integrity hash, which lets decryption notice a wrong key or damaged data, and
// returns hexadecimal text that can be kept as a setting.
QString blobFor(const QByteArray &plain)
{
    SimpleCrypt crypt(testKey);
    crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
    return QString::fromLatin1(crypt.encryptToByteArray(plain).toHex());
}

// Lives outside the class because a Qt message handler is a plain function pointer and cannot
// carry an object along.
QStringList capturedLog;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedLog.append(text);
}

using Part = MailPeer::Part;

} // namespace

// The peer and the temporary directory last for the whole run. Files of the same name are
// overwritten by later tests, so a test creates what it attaches.
class TestCloudCommsMail : public QObject
{
    Q_OBJECT

    MailPeer m_peer;
    QTemporaryDir m_files;

    // Keeps order and repetitions, so a comparison with its result checks where each part stands
    // as well as whether it is there.
    static QStringList namesOf(const QList<Part> &parts)
    {
        QStringList names;
        for (const Part &p : parts)
            names.append(p.name);
        return names;
    }

    // Returns the first part of that name, decoded as UTF-8. A missing part yields "(absent)",
    // which keeps it apart from a part that was sent empty; sendLogs_data() uses the same word as
    // an expected value.
    static QString field(const QList<Part> &parts, const QString &name)
    {
        for (const Part &p : parts) {
            if (p.name == name)
                return QString::fromUtf8(p.data);
        }
        return QStringLiteral("(absent)");
    }

    // Returns the path alone; callers append a semicolon and the shown name to get the form in
    // which sendMultiPart() takes an attachment.
    QString makeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        TestSupport::writeFile(path, bytes);
        return path;
    }

    // Writes a complete, working mail set-up. Tests call it again to swap the credential or to
    // supply one late.
    void configure(const QByteArray &credential)
    {
        Utils::settings->setValue(QStringLiteral("scramblerKey_s"), QString::number(testKey, 16));
        // The mail credential is the third of three values separated by commas; the first two are
        // fillers here.
        Utils::settings->setValue(QStringLiteral("cloudCredentials_s"), blobFor("AKIDMAIL,secretMAIL," + credential));
        Utils::settings->setValue(QStringLiteral("mgurl"), m_peer.messagesUrl());
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("shop@example.com"));
    }

private slots:
    void initTestCase()
    {
        Utils::init();
        QVERIFY(m_files.isValid());
        // The peer is given the same credential that init() configures, so a request is rejected
        // for its credential just in the test that configures another one.
        QVERIFY(m_peer.start(mailDomainForTest, QString::fromLatin1(mailCredential), 280));
    }

    void cleanupTestCase()
    {
        m_peer.stop();
    }

    void init()
    {
        // Settings outlast a test, so optional keys set by a sendLogs() row would otherwise show
        // up in the next one. The removal has to come before configure(), which writes three of
        // these keys afresh.
        for (const char *key : {"mgurl", "cloudCredentials_s", "scramblerKey_s", "bus_s", "busem_s", "busreplyto_loc",
                                "busreplyto_s", "supportEmail_s", "logMailDomain_s"})
            Utils::settings->remove(QString::fromLatin1(key));
        configure(mailCredential);
        m_peer.reset();
    }

    // Every field in its place and order, the credential as Basic
    // authentication, attachments typed by their shown name.
    void formFieldsInOrder()
    {
        // The leading doctype is what makes the body count as HTML, so the form gets an html part
        // and a text part derived from it.
        const QByteArray html = "<!DOCTYPE html><html><body><p>Dear Ann</p><p>Total 5.00</p></body></html>";
        const QByteArray csv = "room,width\nKitchen,1200\n";
        // The length must be given because the data contains a zero byte: 9 bytes for the first
        // line, 3 control bytes, 6 for "binary" and 1 for the last make 19. The literal is split
        // because "b" is a hexadecimal digit, and \x02 followed directly by it would be read as
        // one escape.
        const QByteArray pdf("%PDF-1.4\n\x00\x01\x02" "binary\xff", 19);
        const QByteArray vela = "{\"orderID\":\"A-7\"}";
        // Path and shown name are separated by a semicolon, and the type follows the shown name:
        // the file A-7 has no extension at all. "Plan.PDF;ignored" checks that a third field is
        // dropped and that an upper-case extension is recognised.
        const QStringList attachments{
            makeFile(QStringLiteral("order.html"), html) + QStringLiteral(";Quote-A-7.html"),
            makeFile(QStringLiteral("A-7"), vela) + QStringLiteral(";Order-A-7.VELA"),
            makeFile(QStringLiteral("worksheet.csv"), csv) + QStringLiteral(";Worksheet-Order-A-7.csv"),
            makeFile(QStringLiteral("plan.pdf"), pdf) + QStringLiteral(";Plan.PDF;ignored"),
            makeFile(QStringLiteral("notes.txt"), "notes") + QStringLiteral(";notes.txt"),
        };
        CloudComms comms;
        QSignalSpy results(&comms, &CloudComms::asyncResult);
        const QString replyTo = QStringLiteral("office@shop.example");
        const QString from = QStringLiteral("Jo Bloggs <jo@mg.test.example>");
        // The accented letters and the pound sign take two bytes each in UTF-8, so a wrong
        // encoding would show in the comparisons below.
        const QString subject = QStringLiteral("Vela worksheet for Order A-7 Café Crème, £5");
        const QString body = QString::fromUtf8(html);
        // The call returns when the exchange is over, so the recorded request can be read right
        // after it. The optional arguments are pointers, and null means not given.
        QVERIFY2(comms.sendMultiPart(QStringLiteral("orders@shop.example, boss@shop.example"), &replyTo, &from, &subject,
                                     &body, &attachments),
                 qPrintable(comms.lastMessage()));
        // Success emits nothing; the signal is kept for failures.
        QCOMPARE(results.size(), 0);

        const QJsonArray requests = m_peer.requests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject request = requests.at(0).toObject();
        // The peer adds this key to a request it refuses, with the reason as its value. Printing
        // it makes a failure here explain itself.
        QVERIFY2(!request.contains(QLatin1String("rejected")), qPrintable(request.value(QLatin1String("rejected")).toString()));
        QCOMPARE(request.value(QLatin1String("authorization")).toString(),
                 QStringLiteral("Basic ") + QString::fromLatin1(mailCredential.toBase64()));

        const QList<Part> parts = MailPeer::partsOf(request);
        // Repeated "attachment" names are expected, one per file. The six fields before them put
        // the first attachment at index 6, which the checks below count from.
        QCOMPARE(namesOf(parts), (QStringList{"to", "subject", "from", "h:Reply-To", "html", "text", "attachment",
                                              "attachment", "attachment", "attachment", "attachment"}));
        QCOMPARE(field(parts, "to"), QStringLiteral("orders@shop.example, boss@shop.example"));
        QCOMPARE(field(parts, "subject"), subject);
        // Compares the raw bytes as well, so the subject must travel as UTF-8 and not in an
        // escaped header form.
        QCOMPARE(parts.at(1).data, subject.toUtf8());
        QCOMPARE(parts.at(0).disposition, QStringLiteral("form-data; name=\"to\""));
        // The header is compared as a whole: it carries the shown name and nothing of the local
        // path.
        QCOMPARE(parts.at(6).disposition, QStringLiteral("form-data; name=\"attachment\"; filename=\"Quote-A-7.html\""));
        QCOMPARE(field(parts, "from"), from);
        QCOMPARE(field(parts, "h:Reply-To"), replyTo);
        QCOMPARE(field(parts, "html"), body);
        // The tags are gone, the end of the first paragraph has become a line break, and no break
        // is left at the end.
        QCOMPARE(field(parts, "text"), QStringLiteral("Dear Ann\nTotal 5.00"));

        // Three lists in the order of the attachments above; entry i belongs to part 6 + i. VELA
        // and txt both fall back to application/octet-stream.
        const QStringList names{"Quote-A-7.html", "Order-A-7.VELA", "Worksheet-Order-A-7.csv", "Plan.PDF", "notes.txt"};
        const QStringList types{"text/html", "application/octet-stream", "text/csv", "application/pdf",
                                "application/octet-stream"};
        const QList<QByteArray> bytes{html, vela, csv, pdf, "notes"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(parts.at(6 + i).filename, names.at(i));
            QCOMPARE(parts.at(6 + i).contentType, types.at(i));
            QCOMPARE(parts.at(6 + i).data, bytes.at(i));
        }
    }

    void optionalParts_data()
    {
        // The two flags tell a null pointer from a pointer to an empty string. Both must leave the
        // part out, since an empty sender or reply-to in the form would not be the same as none.
        QTest::addColumn<bool>("withFrom");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("withReplyTo");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("names");
        // Contains a tag but no doctype, so it counts as plain text and is sent unchanged without
        // an html part.
        const QString plainBody = QStringLiteral("Line one<br>Line two");
        QTest::newRow("no sender, no reply-to") << false << QString() << false << QString() << plainBody
                                                << QStringList{"to", "subject", "text"};
        QTest::newRow("empty sender and reply-to") << true << QString() << true << QString() << plainBody
                                                   << QStringList{"to", "subject", "text"};
        QTest::newRow("sender only") << true << QStringLiteral("a@b.c") << true << QString() << plainBody
                                     << QStringList{"to", "subject", "from", "text"};
        QTest::newRow("reply-to only") << false << QString() << true << QStringLiteral("r@b.c") << plainBody
                                       << QStringList{"to", "subject", "h:Reply-To", "text"};
        // The doctype is recognised in lower case too, which brings in the html part ahead of the
        // text part.
        QTest::newRow("lower-case doctype") << false << QString() << false << QString()
                                            << QStringLiteral("<!doctype html><p>Hi</p>")
                                            << QStringList{"to", "subject", "html", "text"};
    }

    void optionalParts()
    {
        QFETCH(bool, withFrom);
        QFETCH(QString, from);
        QFETCH(bool, withReplyTo);
        QFETCH(QString, replyTo);
        QFETCH(QString, body);
        QFETCH(QStringList, names);
        CloudComms comms;
        const QString subject = QStringLiteral("Subject");
        QVERIFY2(comms.sendMultiPart(QStringLiteral("a@shop.example"), withReplyTo ? &replyTo : nullptr,
                                     withFrom ? &from : nullptr, &subject, &body, nullptr),
                 qPrintable(comms.lastMessage()));
        const QJsonArray requests = m_peer.requests();
        QCOMPARE(requests.size(), 1);
        const QList<Part> parts = MailPeer::partsOf(requests.at(0).toObject());
        QCOMPARE(namesOf(parts), names);
        // Without an html part the text is the body itself; with one it is derived from the HTML
        // and differs from the body.
        if (!names.contains(QLatin1String("html")))
            QCOMPARE(field(parts, "text"), body);
    }

    // The service's answers, each turned into the text the page shows and
    // emitted; a mail is reported sent only when the service queued it.
    void failures_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // The number of requests separates a mail refused before sending, 0, from one the service
        // turned down, 1. It also shows that a failed mail is not tried again.
        QTest::addColumn<int>("requests");
        QTest::newRow("no recipient") << QString() << "empty email recipient" << 0;
        QTest::newRow("invalid address") << "invalid@shop.example" << "Invalid email address" << 1;
        QTest::newRow("bad request") << "bad@shop.example" << "Bad email request. Check all emails are valid" << 1;
        // The two blanks are where Qt's own error text has the address; the address is taken out
        // and the rest stays.
        QTest::newRow("server error") << "fail500@shop.example"
                                      << "Error transferring  - server replied: Internal Server Error" << 1;
        // A redirect counts as a failure, whatever its body says, and is not followed: the peer
        // must see one request.
        QTest::newRow("redirect that says queued") << "redirect@shop.example"
                                                   << "The mail service did not take the mail (it answered with status 302)."
                                                   << 1;
        // The answer is no error in HTTP terms, so its body is the one explanation there is, and
        // it is shown as received.
        QTest::newRow("answer without queueing") << "notqueued@shop.example" << "{\"message\": \"Domain is disabled\"}" << 1;
    }

    void failures()
    {
        QFETCH(QString, to);
        QFETCH(QString, message);
        QFETCH(int, requests);
        CloudComms comms;
        QSignalSpy results(&comms, &CloudComms::asyncResult);
        const QString subject = QStringLiteral("s");
        const QString body = QStringLiteral("b");
        QVERIFY(!comms.sendMultiPart(to, nullptr, nullptr, &subject, &body, nullptr));
        QCOMPARE(comms.lastMessage(), message);
        // One emission per failure, with the same text as lastMessage(), so a page listening to
        // the signal and a caller asking afterwards learn the same thing.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toString(), message);
        QCOMPARE(m_peer.requests().size(), requests);
    }

    // Neither the credential nor the service address reaches the log, also
    // when the service fails and its answer is written out.
    void logCarriesNoCredential()
    {
        CloudComms comms;
        const QString subject = QStringLiteral("s");
        capturedLog.clear();
        // The previous handler is put back before the first check, because a failing QVERIFY2
        // leaves the function at once and would otherwise leave the capture installed for later
        // tests.
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        // The return values are not checked here: one mail fails and one succeeds, and what
        // matters is what both write to the log.
        comms.sendMultiPart(QStringLiteral("fail500@shop.example"), nullptr, nullptr, &subject, &subject, nullptr);
        comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, nullptr);
        qInstallMessageHandler(previous);
        // Guards the loop below, which would pass without checking anything if no line had been
        // captured.
        QVERIFY(capturedLog.size() >= 3);
        for (const QString &line : qAsConst(capturedLog)) {
            // Looks for the credential in three forms: whole, by the beginning of its key in case
            // a line is cut short, and in Base64 as the Authorization header carries it.
            QVERIFY2(!line.contains(QString::fromLatin1(mailCredential)), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("key-3ax6")), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(mailCredential.toBase64())), qPrintable(line));
            // Matches http and https addresses alike.
            QVERIFY2(!line.contains(QLatin1String("http")), qPrintable(line));
        }
    }

    // Success leaves the last message as it was: a caller reads it only
    // after a failure.
    void successKeepsLastMessage()
    {
        CloudComms comms;
        const QString subject = QStringLiteral("s");
        // An empty recipient fails without a request and gives lastMessage() a known text. The spy
        // is created after this, so it counts just the successful call.
        QVERIFY(!comms.sendMultiPart(QString(), nullptr, nullptr, &subject, &subject, nullptr));
        QSignalSpy results(&comms, &CloudComms::asyncResult);
        QVERIFY(comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, nullptr));
        QCOMPARE(comms.lastMessage(), QStringLiteral("empty email recipient"));
        QCOMPARE(results.size(), 0);
    }

    void wrongCredentialIsNotSent()
    {
        // Replaces the credential written by init(); the peer still expects the one it was started
        // with.
        configure("api:key-wrong");
        CloudComms comms;
        const QString subject = QStringLiteral("s");
        QVERIFY(!comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, nullptr));
        QVERIFY(!comms.lastMessage().isEmpty());
        // Qt's own error texts can include the request address, and it must not reach the page.
        QVERIFY(!comms.lastMessage().contains(QLatin1String("http")));
        const QJsonArray requests = m_peer.requests();
        // The request did go out once, and it was the service that refused it, with "auth" as the
        // reason.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).toObject().value(QLatin1String("rejected")).toString(), QStringLiteral("auth"));
    }

    // Without configured credentials nothing is sent and the page learns
    // why; the application stays usable offline.
    void noCredentialsNoRequest()
    {
        // init() has already configured credentials, so they are taken out again here.
        Utils::settings->remove(QStringLiteral("cloudCredentials_s"));
        CloudComms comms;
        QSignalSpy results(&comms, &CloudComms::asyncResult);
        const QString subject = QStringLiteral("s");
        QVERIFY(!comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, nullptr));
        // Missing credentials are reported as a decryption failure, the text the page gets to
        // show.
        QCOMPARE(comms.lastMessage(), QStringLiteral("Security file decrypt failure: 0"));
        QCOMPARE(results.size(), 1);
        QCOMPARE(m_peer.requests().size(), 0);
    }

    // Credentials configured after start-up are picked up by the next mail.
    void credentialsConfiguredLater()
    {
        Utils::settings->remove(QStringLiteral("cloudCredentials_s"));
        // Created while there are no credentials. If they were read just once, in the constructor,
        // the mail below would fail.
        CloudComms comms;
        configure(mailCredential);
        const QString subject = QStringLiteral("s");
        QVERIFY2(comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, nullptr),
                 qPrintable(comms.lastMessage()));
        QCOMPARE(m_peer.requests().size(), 1);
    }

    // The credential never crosses the network in the clear.
    void plainHttpOnlyToLoopback()
    {
        // The host is in a domain reserved for examples. The address is refused for its scheme, so
        // the text is about https and not about a failed connection.
        Utils::settings->setValue(QStringLiteral("mgurl"), QStringLiteral("http://mail.example.com/v3/x/messages"));
        CloudComms comms;
        const QString subject = QStringLiteral("s");
        QVERIFY(!comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, nullptr));
        QCOMPARE(comms.lastMessage(), QStringLiteral("The mail service address must use https"));
    }

    void hostNotFound()
    {
        // Names under .invalid are reserved and do not resolve, so the lookup fails with or
        // without a network.
        Utils::settings->setValue(QStringLiteral("mgurl"), QStringLiteral("https://mail.nohost.invalid/v3/x/messages"));
        CloudComms comms;
        const QString subject = QStringLiteral("s");
        QVERIFY(!comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, nullptr));
        // Where Qt has no SSL support, the https request fails earlier and for another reason, so
        // the expected text is chosen at run time.
        QCOMPARE(comms.lastMessage(), QSslSocket::supportsSsl() ? QStringLiteral("No internet connection?")
                                                                : QStringLiteral("No SSL support?"));
    }

    // A wrong messages address is the service's "Not Found", not a failed
    // host lookup: the reply's own text is shown, without the address.
    void wrongServicePath()
    {
        // The right server with another domain in the path, so the connection works and it is the
        // peer that answers 404.
        Utils::settings->setValue(QStringLiteral("mgurl"), m_peer.base() + QStringLiteral("/v3/other.example/messages"));
        CloudComms comms;
        const QString subject = QStringLiteral("s");
        QVERIFY(!comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, nullptr));
        QCOMPARE(comms.lastMessage(), QStringLiteral("Error transferring  - server replied: Not Found"));
        const QJsonArray requests = m_peer.requests();
        QCOMPARE(requests.size(), 1);
        // Shows that the path was the reason for the refusal and not the credential, which is
        // still the right one.
        QCOMPARE(requests.at(0).toObject().value(QLatin1String("rejected")).toString(), QStringLiteral("path"));
    }

    // A service that stops answering is given up after 5 s.
    void stalledServiceTimesOut()
    {
        CloudComms comms;
        QSignalSpy results(&comms, &CloudComms::asyncResult);
        const QString subject = QStringLiteral("s");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!comms.sendMultiPart(QStringLiteral("stall@shop.example"), nullptr, nullptr, &subject, &subject, nullptr));
        // Wider than 5 s on both sides: 0.5 s less because timers may fire a little early, 2.5 s
        // more for a slow machine. A call that fails at once or waits much longer still falls
        // outside.
        QVERIFY2(clock.elapsed() >= 4500 && clock.elapsed() < 7500, qPrintable(QString::number(clock.elapsed())));
        // Qt's text for a request that was aborted, which is how the wait is ended.
        QCOMPARE(comms.lastMessage(), QStringLiteral("Operation canceled"));
        QCOMPARE(results.size(), 1);
    }

    // A document that cannot be read stops the mail: an order mail never
    // goes out with an empty quote in place of the customer's.
    void unreadableAttachmentStopsMail()
    {
        CloudComms comms;
        QSignalSpy results(&comms, &CloudComms::asyncResult);
        const QString subject = QStringLiteral("s");
        // The first file can be read and the second does not exist, so the check covers a failure
        // that comes after an attachment was already accepted.
        const QStringList attachments{makeFile(QStringLiteral("ok.csv"), "a,b\n") + QStringLiteral(";ok.csv"),
                                      m_files.filePath(QStringLiteral("missing.html")) + QStringLiteral(";Quote-A-7.html")};
        QVERIFY(!comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, &attachments));
        // Compares just the start, which names the document by its shown name; the remainder is
        // left open.
        QVERIFY2(comms.lastMessage().startsWith(QLatin1String("Failed to read attachment Quote-A-7.html")),
                 qPrintable(comms.lastMessage()));
        QCOMPARE(results.size(), 1);
        QCOMPARE(m_peer.requests().size(), 0);
    }

    // A shown name from order data cannot end its header parameter early.
    void attachmentNameCannotBreakHeader()
    {
        CloudComms comms;
        const QString subject = QStringLiteral("s");
        // Quotes, a line break and a backslash are the characters that could close the quoted file
        // name or start a new header line. They are dropped and the text around them joins up, so
        // "Smith", CR, LF and "X-Evil" become SmithX-Evil.
        const QStringList attachments{makeFile(QStringLiteral("q.html"), "<p>q</p>")
                                      + QStringLiteral(";Quote-\"Smith\"\r\nX-Evil: 1\\.html")};
        QVERIFY2(comms.sendMultiPart(QStringLiteral("a@shop.example"), nullptr, nullptr, &subject, &subject, &attachments),
                 qPrintable(comms.lastMessage()));
        const QList<Part> parts = MailPeer::partsOf(m_peer.requests().at(0).toObject());
        // to, subject, text and one attachment. A fifth part would mean the name had broken the
        // form apart.
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(3).filename, QStringLiteral("Quote-SmithX-Evil: 1.html"));
        QCOMPARE(parts.at(3).contentType, QStringLiteral("text/html"));
    }

    // A name in the recipient, sender, reply-to, subject, body and an
    // attachment's shown name and content reaches the service as typed (the
    // form carries UTF-8; the service puts it into the mail's own escaped
    // forms).
    void namesInEveryPart_data() { TypedNames::addRows("name"); }

    // Runs once for each name supplied by TypedNames, which adds the column "name" that is fetched
    // here.
    void namesInEveryPart()
    {
        QFETCH(QString, name);
        CloudComms comms;
        const QString to = name + QStringLiteral(" <cust@shop.example>");
        const QString from = name + QStringLiteral(" <jo@mg.test.example>");
        const QString replyTo = name + QStringLiteral(" <office@shop.example>");
        const QString subject = QStringLiteral("Your Quote from ") + name;
        const QString body = QStringLiteral("<!DOCTYPE html><html><body><p>Dear ") + name + QStringLiteral("</p></body></html>");
        const QString shown = QStringLiteral("Quote-A-7-") + name + QStringLiteral(".html");
        // The name is used in the file's name on disk as well, so opening the attachment has to
        // cope with it too.
        const QStringList attachments{makeFile(QStringLiteral("order-") + name + QStringLiteral(".html"), body.toUtf8())
                                      + QLatin1Char(';') + shown};
        QVERIFY2(comms.sendMultiPart(to, &replyTo, &from, &subject, &body, &attachments), qPrintable(comms.lastMessage()));

        const QList<Part> parts = MailPeer::partsOf(m_peer.requests().at(0).toObject());
        QCOMPARE(namesOf(parts), (QStringList{"to", "subject", "from", "h:Reply-To", "html", "text", "attachment"}));
        QCOMPARE(field(parts, "to"), to);
        QCOMPARE(field(parts, "subject"), subject);
        QCOMPARE(field(parts, "from"), from);
        QCOMPARE(field(parts, "h:Reply-To"), replyTo);
        QCOMPARE(field(parts, "html"), body);
        // The text part is derived from the HTML, so just the first two UTF-16 units of the name
        // are looked for here; the html part above is compared in full.
        QVERIFY2(field(parts, "text").contains(QStringLiteral("Dear ") + name.left(2)), qPrintable(field(parts, "text")));
        QCOMPARE(parts.at(6).filename, shown);
        QCOMPARE(QString::fromUtf8(parts.at(6).data), body);
    }

    void emailLocalPart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local");
        // Blanks turn into dashes, the apostrophe and the ampersand stay, and the full stop at the
        // end is dropped.
        QTest::newRow("business") << "John O'Neil & Co." << "John-O'Neil-&-Co";
        // Full stops at both ends go, and the two blanks become two dashes that are then reduced
        // to one.
        QTest::newRow("blanks and full stops") << ".Anna  Smith." << "Anna-Smith";
        // An at sign would end the local part early, so it is replaced by "=" and the two halves
        // stay recognisable.
        QTest::newRow("at sign") << "a@b" << "a=b";
        // Blank, dash, dash, blank makes four dashes. Pairs are halved once from left to right and
        // the result is not looked at again, so two are left.
        QTest::newRow("dashes reduced in one pass") << "x -- y" << "x--y";
        QTest::newRow("kept characters") << "a!#$%&'*+-/=?^_`{|}~b" << "a!#$%&'*+-/=?^_`{|}~b";
        QTest::newRow("other scripts") << QStringLiteral("Zoë Ωmega 12") << QStringLiteral("Zoë-Ωmega-12");
        // Bracket, comma and blank each count as a dash: the two before UK shrink to one, the
        // three after it to two.
        QTest::newRow("brackets and commas") << "Blinds (UK), Ltd" << "Blinds-UK--Ltd";
        // The result can be empty, so a caller must not put it in front of an at sign unchecked.
        QTest::newRow("nothing usable") << " .. " << "";
    }

    // Letters of any script stay in the sender address; a no-break space or
    // a line separator is a blank between words.
    void emailLocalPartOfTypedNames_data()
    {
        // The characters are written as escapes so that combining marks and special blanks are
        // visible here and an editor cannot change them.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local");
        QTest::newRow("Polish") << QStringLiteral("\u0141ukasz \u017b\u00f3\u0142\u0107")
                                << QStringLiteral("\u0141ukasz-\u017b\u00f3\u0142\u0107");
        // The accent is a character of its own after the letter, and it is kept where it follows
        // one; the row below has it after a blank, where it leaves no trace.
        QTest::newRow("combining accents") << QStringLiteral("Zoe\u0308 Bronte\u0308")
                                           << QStringLiteral("Zoe\u0308-Bronte\u0308");
        QTest::newRow("mark without a letter") << QStringLiteral("a \u0308b") << QStringLiteral("a-b");
        QTest::newRow("no-break space") << QStringLiteral("Mr\u00a0O'Neil") << QStringLiteral("Mr-O'Neil");
        QTest::newRow("line separator") << QStringLiteral("Ren\u00e9e\u2028Ltd") << QStringLiteral("Ren\u00e9e-Ltd");
        QTest::newRow("right to left") << QStringLiteral("\u05e9\u05e8\u05d4 \u05db\u05d4\u05df")
                                       << QStringLiteral("\u05e9\u05e8\u05d4-\u05db\u05d4\u05df");
    }

    // Qt Test pairs a data function with the test of the same name, so this second table needs a
    // function of its own although the check is the same.
    void emailLocalPartOfTypedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, local);
        QCOMPARE(CloudComms::emailLocalPart(name), local);
    }

    void emailLocalPart()
    {
        QFETCH(QString, name);
        QFETCH(QString, local);
        QCOMPARE(CloudComms::emailLocalPart(name), local);
    }

    void sendLogs_data()
    {
        // The columns up to note are input, empty meaning not set; from, replyTo and body are what
        // the mail must contain.
        QTest::addColumn<QString>("business");
        QTest::addColumn<QString>("businessMail");
        QTest::addColumn<QString>("replyLoc");
        QTest::addColumn<QString>("replyShared");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QString>("body");
        // Both reply addresses are set and the local one wins. The sender shows the business name
        // as typed, two blanks, then its converted form at the log domain.
        QTest::newRow("named business, local reply-to, note")
            << "Best Blinds Ltd." << "info@best.example" << "me@best.example" << "all@best.example" << "screen froze"
            << "Best Blinds Ltd.  <Best-Blinds-Ltd@logs.test.example>" << "me@best.example"
            << "Vela Mobile Logs from: Best Blinds Ltd.<br>busem_s=info@best.example<br>busreplyto=me@best.example"
               "<br/>Included note: screen froze";
        // Without a business name its mail address stands in, and converting that turns "@" into
        // "=" and the full stop into a dash: info=best-example.
        QTest::newRow("mail as name, shared reply-to")
            << QString() << "info@best.example" << QString() << "all@best.example" << QString()
            << "info@best.example  <info=best-example@logs.test.example>" << "all@best.example"
            << "Vela Mobile Logs from: info@best.example<br>busem_s=info@best.example<br>busreplyto=all@best.example"
               "<br/>No note included";
        // With no name at all "unknown" is used on both sides of the sender, and the Reply-To part
        // is left out instead of being sent empty.
        QTest::newRow("nothing set") << QString() << QString() << QString() << QString() << QString()
                                     << "unknown  <unknown@logs.test.example>" << "(absent)"
                                     << "Vela Mobile Logs from: unknown<br>busem_s=<br>busreplyto=<br/>No note included";
    }

    void sendLogs()
    {
        QFETCH(QString, business);
        QFETCH(QString, businessMail);
        QFETCH(QString, replyLoc);
        QFETCH(QString, replyShared);
        QFETCH(QString, note);
        QFETCH(QString, from);
        QFETCH(QString, replyTo);
        QFETCH(QString, body);
        const QList<QPair<QString, QString>> values{{"bus_s", business},
                                                    {"busem_s", businessMail},
                                                    {"busreplyto_loc", replyLoc},
                                                    {"busreplyto_s", replyShared}};
        // Empty columns are not written at all. init() has removed these keys, so the application
        // sees them as missing.
        for (const auto &v : values) {
            if (!v.second.isEmpty())
                Utils::settings->setValue(v.first, v.second);
        }
        Utils::settings->setValue(QStringLiteral("supportEmail_s"), QStringLiteral("help@support.test.example"));
        Utils::settings->setValue(QStringLiteral("logMailDomain_s"), QStringLiteral("logs.test.example"));
        TestSupport::writeFile(Utils::logsFolder + QStringLiteral("/diag0.txt"), "20/12/26 10:00:00.000 Info: started\n");
        TestSupport::writeFile(Utils::logsFolder + QStringLiteral("/diag1.txt"), "older log\n");
        // Lies in the same folder as the logs but must not be packed; the list of entries below
        // checks that.
        TestSupport::writeFile(Utils::logsFolder + QStringLiteral("/crash.dmp"), "not a log");

        CloudComms comms;
        QVERIFY2(comms.sendLogs(note), qPrintable(comms.lastMessage()));
        const QJsonArray requests = m_peer.requests();
        QCOMPARE(requests.size(), 1);
        const QList<Part> parts = MailPeer::partsOf(requests.at(0).toObject());
        QCOMPARE(field(parts, "to"), QStringLiteral("help@support.test.example"));
        QCOMPARE(field(parts, "from"), from);
        QCOMPARE(field(parts, "h:Reply-To"), replyTo);
        // The same fallback as for the sender: business name, else its mail address, else
        // "unknown", here as typed and without conversion.
        QCOMPARE(field(parts, "subject"), QStringLiteral("Vela Mobile Logs from: ") + (business.isEmpty() ? (businessMail.isEmpty() ? QStringLiteral("unknown") : businessMail) : business));
        QCOMPARE(field(parts, "text"), body);
        // The body contains <br> tags but no doctype, so it goes out as text alone.
        QCOMPARE(field(parts, "html"), QStringLiteral("(absent)"));
        const Part zip = parts.last();
        QCOMPARE(zip.name, QStringLiteral("attachment"));
        // The archive is named after the registered address that configure() stores under regem_s.
        QCOMPARE(zip.filename, QStringLiteral("shop@example.com-logs.zip"));
        QCOMPARE(zip.contentType, QStringLiteral("application/octet-stream"));

        // Python's zipfile reads what was attached: the log files only.
        const QString zipPath = m_files.filePath(QStringLiteral("received-logs.zip"));
        TestSupport::writeFile(zipPath, zip.data);
        QByteArray out;
        // The script prints a JSON object from entry name to content, and the comparison with 0
        // checks its exit status. An independent zip reader is used so that an error shared by the
        // application's own writer and reader could not hide.
        QCOMPARE(TestSupport::runPython(QStringLiteral("import json, sys, zipfile\n"
                                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                                       "print(json.dumps({n: z.read(n).decode() for n in sorted(z.namelist())}))\n"),
                                        {zipPath}, &out),
                 0);
        const QJsonObject entries = QJsonDocument::fromJson(out).object();
        // Compares the complete list of names, so an extra entry such as crash.dmp fails as surely
        // as a missing log.
        QCOMPARE(entries.keys(), (QStringList{"diag0.txt", "diag1.txt"}));
        QCOMPARE(entries.value(QLatin1String("diag0.txt")).toString(), QStringLiteral("20/12/26 10:00:00.000 Info: started\n"));
        QCOMPARE(entries.value(QLatin1String("diag1.txt")).toString(), QStringLiteral("older log\n"));
    }
};

// As the test class is defined in this .cpp file, moc's output must be included below it, or its
// signals, slots and test functions would have no meta-object.
VELA_TEST_GUI_MAIN(TestCloudCommsMail)
#include "tst_cloudcomms_mail.moc"
