#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class AppSettings;

// Typed access to the settings store. Every setting that more than one part
// of the application reads or writes is declared below once, with its key,
// its type and its default, and read and written through its accessor; a
// key that a single place reads is read there through the typed readers,
// its default beside it.
//
// Every accessor takes the store to use; none (the default) means the
// application's one store. Before that store exists (Utils::init) a read
// gives the default and a write does nothing, so no caller needs to check.
class Settings
{
public:
    Settings() = delete;

    // ---- typed readers for any key ---------------------------------------
    // The store's text forms are read as they come back after a restart:
    // "true"/"yes"/"1" as true, numbers from text (AppSettings' rules).
    static bool boolValue(const QString &key, bool defaultValue, const AppSettings *store = nullptr);
    static int intValue(const QString &key, int defaultValue, const AppSettings *store = nullptr);
    static double doubleValue(const QString &key, double defaultValue, const AppSettings *store = nullptr);
    static QString stringValue(const QString &key, const QString &defaultValue = QString(),
                               const AppSettings *store = nullptr);
    // The text trimmed of blanks, or the default when nothing is left: for
    // names (buckets, hosts, accounts), where a blank is no name.
    static QString nameValue(const QString &key, const QString &defaultValue, const AppSettings *store = nullptr);
    // A stored list, or a text split at ","; the default when the key is absent.
    static QStringList listValue(const QString &key, const QStringList &defaultValue = QStringList(),
                                 const AppSettings *store = nullptr);
    // A list setting that the account types as one comma-separated text,
    // whole; the store may hand such a text back as a list.
    static QString commaText(const QString &key, const AppSettings *store = nullptr);
    static bool contains(const QString &key, const AppSettings *store = nullptr);
    static void setValue(const QString &key, const QVariant &value, AppSettings *store = nullptr);
    static void remove(const QString &key, AppSettings *store = nullptr);
    static void sync(AppSettings *store = nullptr);

// One shared setting: `name()` reads it, `set_name(value)` writes it and
// `nameKey()` is its key (for contains, remove and the QML pages' own reads).
#define VELA_SETTING(Type, name, key, defaultValue)                                                \
    static QString name##Key() { return QStringLiteral(key); }                                     \
    static Type name(const AppSettings *store = nullptr)                                           \
    {                                                                                              \
        return read(name##Key(), Type(defaultValue), store);                                       \
    }                                                                                              \
    static void set_##name(const Type &value, AppSettings *store = nullptr)                        \
    {                                                                                              \
        setValue(name##Key(), QVariant::fromValue(value), store);                                  \
    }

    // ---- this device and its version -------------------------------------
    VELA_SETTING(QString, version, "version", "0.0.0")
    VELA_SETTING(QString, lastLaunchVersion, "lastlaunchversion", "0.0.0")
    // 1: verbose log on the next start only; 2 or more: until removed.
    VELA_SETTING(int, verboseLogRestart, "restart_verbLog", 0)
    // After a run that failed the next start logs verbosely, unless verbose
    // logging is already on for good.
    static void requestVerboseLogNextStart(AppSettings *store = nullptr);
    VELA_SETTING(bool, catalogueLayout3, "v3_b", false)
    // The order file given on the command line, until the window imports it.
    VELA_SETTING(QString, importPath, "imp", "")
    VELA_SETTING(bool, debug, "debug", false)

    // ---- the account and its users ---------------------------------------
    VELA_SETTING(QString, accountEmail, "regem_s", "")
    VELA_SETTING(QString, userId, "userID_s", "")
    VELA_SETTING(QString, userName, "userName_s", "")
    // The account's users: IDs and names, parallel lists.
    VELA_SETTING(QStringList, accountUserIds, "uidList", QStringList())
    VELA_SETTING(QStringList, accountUserNames, "users", QStringList())
    // The last sign-in found no such user in the account.
    VELA_SETTING(bool, accountError, "AcctError", false)
    VELA_SETTING(QStringList, catalogues, "catalogues_sl", QStringList())

    // ---- prices and documents --------------------------------------------
    // The current VAT percent.
    VELA_SETTING(double, vatPercent, "vr_d", 20.0)
    // Put in front of every amount of a document, as HTML.
    VELA_SETTING(QString, currency, "crncy", "&pound;")
    // A new order's additional cost and whether its documents price each item.
    VELA_SETTING(double, newOrderFittingCost, "fit_d", 0.0)
    VELA_SETTING(bool, perItemPrice, "qprc_b", false)
    // Document rows in product order instead of the order's own sorting.
    VELA_SETTING(bool, sortByProduct, "prodSort_b", false)
    // The worksheet and the CSV hide extras as the order's documents do.
    VELA_SETTING(bool, worksheetHidesExtras, "hideExtraWS", false)
    // Sizes on the documents in inches.
    VELA_SETTING(bool, documentsInInches, "jimp_b", false)
    // The fabric allowance in mm. The range checks leave 300 mm for a turned
    // fabric where the account sets none, while the worksheet's fabric
    // length adds nothing then: one key, two defaults, on purpose.
    VELA_SETTING(double, fabricAllowance, "rw_d", 300.0)
    VELA_SETTING(double, fabricLengthAllowance, "rw_d", 0.0)
    // The account's titles of the three kinds of customer document.
    VELA_SETTING(QString, quoteTitle, "orderQ_s", "Quote")
    VELA_SETTING(QString, orderTitle, "order_s", "Order")
    VELA_SETTING(QString, receiptTitle, "orderR_s", "Receipt")
    // The agreement the customer signs to; the documents of an order that
    // was agreed to say so.
    VELA_SETTING(QString, agreementText, "agreechk_s", "")

    // ---- capture lists and warnings --------------------------------------
    // Lists offer "add..." for a new entry.
    VELA_SETTING(bool, allowAdd, "allowAdd_b", true)
    // "add..." right after the blank entry instead of last; partner products
    // after the first two products instead of the first.
    VELA_SETTING(bool, addEntryFirst, "oths_b", true)
    // A required option group also offers the empty choice.
    VELA_SETTING(bool, requiredHasEmpty, "reqdhasmt_b", false)
    VELA_SETTING(bool, ignoreFailWarnings, "ignoreFailWarnings", false)
    VELA_SETTING(bool, productDbEnabled, "prodDB_b", false)
    // Set by every change of the product database, cleared when it went up
    // or came down.
    VELA_SETTING(bool, productDbModified, "dbmod", false)

    // ---- order numbers ---------------------------------------------------
    // The account's own numbering: prefix, next number, suffix.
    VELA_SETTING(QString, ownOrderPrefix, "ordpre", "")
    VELA_SETTING(QString, ownOrderNumber, "ordnum", "")
    VELA_SETTING(QString, ownOrderSuffix, "orderpost", "")
    // Appointment types offered on the customer page.
    VELA_SETTING(QStringList, appointmentTypes, "aptypes_sl", QStringList())
    static QStringList defaultAppointmentTypes();

    // ---- business mail ---------------------------------------------------
    VELA_SETTING(QString, businessName, "bus_s", "")
    VELA_SETTING(QString, businessEmail, "busem_s", "")
    // This device's reply-to address, else the account's.
    VELA_SETTING(QString, deviceReplyTo, "busreplyto_loc", "")
    VELA_SETTING(QString, accountReplyTo, "busreplyto_s", "")
    static QString replyTo(const AppSettings *store = nullptr);

    // ---- cloud and outside systems ---------------------------------------
    // The enciphered cloud credentials, hexadecimal text.
    VELA_SETTING(QString, cloudCredentials, "cloudCredentials_s", "")
    // The supplier export of the account's edi.cfg is switched on.
    VELA_SETTING(bool, ediEnabled, "ediEnabled", false)
    VELA_SETTING(bool, adsDisabled, "disable_ads", false)

#undef VELA_SETTING

private:
    static bool read(const QString &key, bool defaultValue, const AppSettings *store);
    static int read(const QString &key, int defaultValue, const AppSettings *store);
    static double read(const QString &key, double defaultValue, const AppSettings *store);
    static QString read(const QString &key, const QString &defaultValue, const AppSettings *store);
    static QStringList read(const QString &key, const QStringList &defaultValue, const AppSettings *store);
};
