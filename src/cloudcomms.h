#pragma once

#include "mailtextjobs.h"
#include "qamazonconnection.h"

#include <functional>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class AppSettings;
class QThread;
class VelaOrder;

// The cloud job object: the object-store connection, the account's cloud
// credentials, the last text for the user and a small queue of background
// jobs. QML sees one instance under the names velaData and cloudComms; the
// version check and the advertisement refresh make short-lived ones.
//
// Nothing here is built in: the enciphered credential blob, the scrambler
// key, the bucket names and the service addresses are settings. Without
// usable credentials every cloud and mail operation fails with the decipher
// text and the application goes on offline.
//
// Failures are reported through return values and lastMessage(); no
// exception leaves this object.
class CloudComms : public QObject
{
    Q_OBJECT
public:
    // Codes of the job queue.
    enum JobCode {
        NoJob = 0,
        DataCheckJob = 3,
        SignInJob = 4,
        TransfersJob = 6,
        VersionCheckJob = 7
    };

    // The buckets of the object store, each named by a setting.
    enum BucketRole {
        AccountBucket, // the default whenever a call names no bucket
        ContentBucket, // catalogue content, version file, partner suppliers, advertisements
        TrackingBucket,
        WorksheetBucket,
        InstallerBucket
    };

    explicit CloudComms(VelaOrder *order = nullptr);
    ~CloudComms() override;

    // Start-up makes this object before the order object exists.
    void setOrder(VelaOrder *order) { m_order = order; }
    VelaOrder *order() const { return m_order; }

    // Fetches the installer, checks it against the version file and starts
    // it; the application then ends at once. When the download, the check
    // or the start fails the user is told and the application goes on.
    Q_INVOKABLE void installLatestVersion();
    Q_INVOKABLE void asyncCheckForData();
    Q_INVOKABLE void asyncRegisterUser(bool newID);
    Q_INVOKABLE void asyncGetTransfers();
    Q_INVOKABLE bool sendLogs(QString lognote);
    Q_INVOKABLE QString lastMessage() const { return m_lastMessage; }
    Q_INVOKABLE void stopPosting();
    Q_INVOKABLE bool checkInternet();
    Q_INVOKABLE int checkForDataUpdates();
    Q_INVOKABLE void downloadUniversalSettings();
    // The orders folder and the log folder as two archives in the account's
    // backup folder; a text for the user, empty when there is nothing to
    // report. From the timer nothing happens until the backup interval
    // (backupint, 7 hours) has passed since the last order backup.
    Q_INVOKABLE QString backupOrders(bool fromTimer);
    Q_INVOKABLE QString backupOrders();
    // With checkLastModified the time of the last backup ("Last backup:
    // dd-MM-yyyy hh:mm"); otherwise the backup is extracted over the orders
    // folder, keeping files that are as new as their copy or newer.
    Q_INVOKABLE QString restoreOrders(bool checkLastModified);
    Q_INVOKABLE void versionCheck();
    Q_INVOKABLE QVariantList getVersionCheckResult() const { return m_versionCheckResult; }
    // What the version file at `path` asks of the user of version `running`
    // today: [false] (no prompt, or a file that cannot say) or [true,
    // expired, message], the version check's result.
    static QVariantList versionCheckResultFrom(const QString &path, const QString &running);

    // Deciphers protected data with the scrambler key of the settings
    // ("scramblerKey_s"). An empty result fails and leaves the decipher
    // text in lastMessage.
    bool readEncData(QByteArray &in, QByteArray &out);
    // The cloud credentials from their enciphered envelope, which holds
    // "keyId,secretKey,mailCredential"; each becomes a secret that no log
    // line or message shows. `failure` (may be null) gets the decipher text.
    static bool decipherCredentials(const QByteArray &blob, QByteArray &keyId, QByteArray &secretKey,
                                    QByteArray &mailCredential, QString *failure = nullptr);

    // Judges a finished reply: false for no reply, a network error (text in
    // lastMessage), a status that is no success, or no bytes when needData.
    // Texts never carry an address, so signed query strings cannot reach
    // the page or the log.
    bool replyError(QNetworkReply *reply, bool needData);
    // Whether the reply's request carried a condition (If-Modified-Since or
    // If-None-Match), the only kind a "not modified" answers.
    static bool askedIfChanged(const QNetworkReply &reply);

    // ---- mail service ---------------------------------------------------
    // One mail through the mail service's multipart form. replyTo, from and
    // attachments may be null; each attachment is "local path;shown name".
    bool sendMultiPart(const QString &to, const QString *replyTo, const QString *from, const QString *subject,
                       const QString *body, const QStringList *attachments);
    // The local part of a sender address made from a person's or business's name.
    static QString emailLocalPart(const QString &name);
    // Addresses of the mail service, all settings.
    static QString mailServiceUrl();
    static QString mailDomain();
    static QString supportMailbox();
    static QString logMailDomain();

    // ---- buckets and object keys -----------------------------------------
    static QByteArray bucket(BucketRole role);
    // Bucket of the supplier catalogue archives (setting edi_bucket).
    static QByteArray ediBucket();
    // The account that the order-tracking service files orders under
    // (setting kvaccount_s, by default the account itself).
    static QString trackingAccount(const QString &account);

    // Account bucket.
    static QString archiveKey(const QString &account, const QString &name);
    static QString accountFileKey(const QString &account, const QString &fileName);
    static QString productDbKey(const QString &account, const QString &userId);
    static QString userRecordKey(const QString &account, const QString &userId);
    static QString userListPrefix(const QString &account);
    static QString orderBackupKey(const QString &account, const QString &userId);
    static QString logBackupKey(const QString &account, const QString &userId);
    static QString transferPrefix(const QString &account, const QString &userId);
    static QString transferKey(const QString &account, const QString &userId, const QString &fileName);
    static QString receivedTransferArchiveKey(const QString &account, const QString &fileName);
    static QString changeMarkerKey(const QString &account, const QString &marker);
    static QString intakeKey(const QString &trackingAccount, const QString &orderId);
    // Content bucket.
    static QString versionFileKey();
    static QString partnerSuppliersKey();
    static QString prefixedArchiveKey(const QString &prefix, const QString &name);
    static QString catalogueArchiveKey(const QString &catalogue);
    static QString advertisementArchiveKey();
    // Tracking bucket.
    static QString trackingCardKey(const QString &trackingAccount, const QString &orderId);
    static QString trackingCardMarkerKey(const QString &trackingAccount);
    static QString trackingSettingsKey(const QString &trackingAccount);
    static QString trackingEventKey(const QString &account, int staffId, const QString &trackingId);
    // Worksheet bucket.
    static QString worksheetCopyKey(const QString &account, const QString &trackingId, const QString &orderId);
    // Installer bucket.
    static QString installerKey();

    // account data sync (cloudcomms_sync.cpp, cloudcomms_cloudfiles.cpp)
public:
    // A catalogue's supplier archive and its price-adjustment archive:
    // -1 to 2 (their codes added), 0 when skipped. A name that is not one
    // path element is refused with -1.
    int checkForNewEDIData(const QString &catalogue);
    // One account archive into {data}/{name}: 1 new data extracted, 0 not
    // modified, -1 failure (text in lastMessage). The previous folder is
    // kept aside as {name}.save and put back when the new one fails.
    int checkForNewZip(const QString &name, QString *prefix = nullptr, QByteArray *bucket = nullptr);
    // The same, the object's time given to `deferredStamp` instead of the
    // settings when set, and `prepare` run on the extracted folder before it
    // takes the old one's place (false: nothing is replaced).
    int checkForNewZip(const QString &name, QString *prefix, QByteArray *bucket, QDateTime *deferredStamp,
                       const std::function<bool(const QString &, QString *)> &prepare);
    // 1 when the stored time of `name` is older than the object's, 0 when
    // not, -1 when the HEAD request failed.
    int isModified(const QString &name, const QByteArray &key);
    void downloadProductsDb();
    // values.cfg and edi.cfg of the configuration folder into the settings.
    void applyAccountConfig();
    // The partner supplier file of the content bucket into the data folder
    // when it changed; the code of copyFileFromCloud.
    int downloadPartnerSuppliers();

    // Single files. A null connection means the object's own one; a null
    // bucket the account bucket. copyFileFromCloud: 0 written, 304 not
    // modified, 1 local file error, -1 no connection, else the network code.
    int copyFileFromCloud(QAmazonConnection *connection, const QString &localPath, const QString &key,
                          QVariant *lastModified, QByteArray *bucket);
    int copyFileFromCloud(const QString &localPath, const QString &key, QVariant *lastModified, QByteArray *bucket);
    bool copyLocalToCloud(QAmazonConnection *connection, const QString &localPath, const QString &key,
                          QString *tagging, QByteArray *bucket);
    // account + "/" + key into memory: 0 or the network error code.
    int getCloudData(QAmazonConnection *connection, QByteArray &out, const QString &key, QByteArray *bucket);
    // key as given; 0, 304 or the network error code. lastModified, when
    // given, is the condition and receives the object's Last-Modified.
    int getCloudDataIfModified(QAmazonConnection *connection, QByteArray &out, const QString &key,
                               QVariant *lastModified, QByteArray *bucket);
    // GET of account + "/" + key; null when the request could not be made.
    QSharedPointer<QNetworkReply> getCloudReply(QAmazonConnection *connection, const QString &key,
                                                const QByteArray &ifModifiedSince, QByteArray *bucket);

private:
    // `fresh` in the place of `folder`, the old one kept aside until then.
    bool swapInFolder(const QString &folder, const QString &fresh);
    static void removeUnfinishedExtraction(const QString &fresh);

protected:
    // Result lines of catalogue checks not yet shown by a data-check job
    // (the universal-settings download makes some of them).
    QStringList m_catalogueLines;

    // user list and sign-in (cloudcomms_users.cpp)
public:
    // The account's user names and IDs into `users` and `uidList`; a failed
    // listing keeps the lists as they were.
    void refreshUserList();
    // The user ID a key of the account's user listing names; empty for
    // none, and for a name that is not one plain path element.
    static QString userIdFromKey(const QString &key);
    // The name in a user record as the store holds it (Base64 of the
    // enciphered record); false when the body is no record.
    bool userNameFromRecord(const QByteArray &body, QString &name);

    // tracking copies (cloudcomms_tracking.cpp)
public:
    // The order-tracking copy of a posted order (setting saveins3_b): the
    // order file dropped into the service's intake (userxd_b, the default),
    // or its card in the card store, merged with what the service added and
    // given a due date; the card then becomes the order document and its
    // file in "post/". False with a text naming the order in lastMessage.
    bool saveOrderInS3(const QString &orderID, const QString &file, const QString &type);
    bool uploadOrderToRxdin(const QString &orderID, const QString &file);
    // An empty marker object that tells the service something changed.
    void setModMarker(QString name);
    // The card's "due" from the service's due days by product and supplier;
    // false when the service settings could not be fetched (no "due" set).
    bool dueDateByProduct(QJsonObject &card);
    // The card's "due" from the service settings file at `path` (the local
    // copy dueDateByProduct keeps): the card's date, or today, plus the
    // most due days of a key its items match; no "due" for no days.
    static void dueDateFromSettings(const QString &path, QJsonObject &card);
    // The card an order document makes over the card store's reply `body`
    // (the service's own card; a stub or nothing means none yet): Invalid
    // for a card that is not JSON, else the card with every key of the
    // order over it and whether it still needs a due date (not for one the
    // service has confirmed and dated).
    enum class CardMerge { Invalid, FirstCard, Merged };
    static CardMerge mergeTrackingCard(const QByteArray &body, const QJsonObject &order, QJsonObject &card,
                                       bool &needsDueDate);
    // The event record in a reply body: its object, empty when it is none.
    static QJsonObject eventRecordFrom(const QByteArray &body);
    // The service's event record of an order; empty when there is none.
    // Leaves lastMessage as it was: the order screen asks for it at any
    // time, also while a posting waits for the network.
    QJsonObject getEventInfo(int staffID, const QString &kvid);
    // end tracking copies

    // transfers and partner quotes (cloudcomms_transfers.cpp)
public:
    // Uploads the first waiting file of "xfer/" (names ignoring case) to the
    // target user's transfer folder and files it in "posted/": the number of
    // transferable files that were waiting on success, 0 when none, -1 on a
    // failure (emitted through asyncResult, naming the order; the file stays).
    // A file that can never go (unreadable, no or unusable "xto") is left in
    // "xfer/" and passed over, so it never holds up the posting behind it;
    // such files are reported through asyncResult by the call that finds
    // nothing else to send (result 0, lastMessage left empty).
    int transferOrder();
    // The partner request of the order being posted, by mail to the partner
    // quote address: (mail sent, the request was for an order). A failure is
    // emitted naming the order and leaves lastMessage as it was, so the
    // posting that goes on is not taken for a failed one.
    QPair<bool, bool> sendPartnerQuote(const QString &orderID, const QString &requester, const QString *from);
    // end transfers and partner quotes

    // order posting (cloudcomms_posting.cpp, cloudcomms_edi.cpp)
public:
    // Signs in, pushes the waiting transfers and posts every order of
    // "post/"; true when the run ended without a failure.
    Q_INVOKABLE bool sendOrders();
    // A posting run is working through its orders in the order object.
    bool isPosting() const { return m_posting; }
    // The first order of "post/": 1 posted (or a stray file removed, or an
    // unreadable file reported and passed over), 0 nothing waiting, -1 failed.
    int mgPost();
    // The order loaded in the order object: 1 done, -1 failed.
    int mgPost2();
    // Supplier order export gate: true lets the posting go on.
    bool uploadTo3rdParty(const QString &file, const QString &type);
    Q_INVOKABLE QString canSendToEDI(QString ordType);

protected:
    // The worksheet for the tracking service, beside the mails.
    void uploadWorksheetCopy(const QString &orderID, const QString &trackingId, const QString &type);

    bool m_posting = false;
    // Files of "post/" that could not be read or prepared in this run:
    // reported once and passed over, so one bad file does not hold up the
    // orders behind it. Each with what happened to it, for the report.
    QStringList m_postSkipped;
    QStringList m_postSkipReasons;
    // The worksheet bucket, read once per posting run.
    QByteArray m_worksheetBucket;
    // The names of "post/" a sendOrders run has listed and not yet taken;
    // outside a run every mgPost lists the folder itself.
    bool m_postRun = false;
    QStringList m_postNames;
    // The next name of "post/" to post: the run's listing in name order,
    // listed again when it runs out; empty when nothing waits.
    QString nextPostName(const QString &folder);
    // The report of the files passed over in a run.
    QString postSkippedSummary() const;
    // The plain texts of the order in hand's two documents, made while it
    // is being posted; any other mail body converts when it is sent.
    MailTextJobs m_mailTexts;
    // end order posting

signals:
    void asyncResult(QString text);
    void newDataAvailable(int inStock);
    void orderPosted();
    void versionCheckResultReady();

protected slots:
    void _postNextOrder();
    void mgError(QNetworkReply::NetworkError error);

protected:
    // Adds a job unless it is waiting already and runs the queue on the
    // caller's thread.
    void enqueueJob(int code);
    void loop();
    // Runs one job; false ends the loop at once and leaves the jobs behind
    // it queued (a failed sign-in).
    virtual bool runJob(int code);

    // Deciphers the credential blob of the settings into keyId, secretKey
    // and mailCredential; false (with the decipher text) when unusable.
    bool loadCredentials();
    // The object-store connection, made from the credentials when missing;
    // false when there are no usable credentials.
    bool ensureConnection();

    // Work of the jobs and of the operations the queue calls.
    void dataCheckJob();
    bool registerUser();
    // The sign-in that transfers ask for once a day (the setting postcheck
    // holds the day of the last good one); false when it was due and failed.
    bool signInOncePerDay();
    // Orders that other users of the account sent to this user, into "in/".
    void getTransfers();
    // Starts the version-check worker: a second object on a thread of its
    // own, which hands its result back by signal and then ends.
    void startVersionCheck();
    void _versionCheck();
    // The version file into the data folder, conditional on vchk_lm when a
    // copy is there; the code of copyFileFromCloud. Call with the version
    // files' lock held.
    int downloadVersionFile(AppSettings *settings, const QString &dataFolder, const QByteArray &contentBucket);
    // Ends the application for a started installer; the order is saved and
    // the settings written before. Tests record the call instead.
    virtual void endForInstaller();

    // The settings store this object reads: its own on the version-check
    // thread (a settings object is not shared between threads), else the
    // application's.
    AppSettings *settingsStore() const;

    QMutex m_mutex;
    QString m_account;
    QString m_lastMessage;
    VelaOrder *m_order = nullptr;
    QList<int> m_jobQueue;
    QByteArray m_keyId;
    QByteArray m_secretKey;
    QByteArray m_mailCredential;
    QAmazonConnection *m_connection = nullptr;
    QVariantList m_versionCheckResult;
    QString m_quoteHtml;
    QString m_worksheetHtml;
    bool m_loopRunning = false;
    // Posting and the job loop each have their own stop request, each
    // cleared by its own consumer, so a stop aimed at one never lingers to
    // cancel the other's next run.
    bool m_stopPosting = false;
    bool m_stopJobs = false;
    bool m_newID = false;

    // Version check: what the worker takes from the GUI thread before it
    // moves, its own settings store while the check runs, and the thread of
    // the running check (null once it has ended and gone).
    struct VersionCheckSetup
    {
        QString dataFolder;
        QByteArray contentBucket;
        QAmazonConnection::Endpoint endpoint;
    };
    VersionCheckSetup m_versionSetup;
    AppSettings *m_settings = nullptr;
    QPointer<QThread> m_versionThread;
};
