#pragma once

#include "filestamp.h"

#include <QDateTime>
#include <QDir>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

class AppSettings;

// Static helpers shared by every subsystem: the data-folder layout and its
// paths, file moves, copies and backups, file times, JSON field access, and
// (in the sections below) the expression evaluator, partner products and
// account tags, and the text, unit and user-id helpers.
class Utils
{
public:
    Utils() = delete;

    // The largest order file taken from outside (orders arrive as mail
    // attachments), and so the most that any one file made from an order
    // (its CSV, its supplier export) may hold: an order file's counts can
    // ask for more lines or elements than memory or a disk holds.
    static constexpr qint64 maxOrderFileBytes = 64 * 1024 * 1024;

    // ---- data folders and file helpers (utils.cpp) ----------------------
    static AppSettings *settings;
    static QString dataFolder;
    static QString logsFolder;
    static QString catalogueFolder;
    static QString productsFolder;
    static QString cfgFolder;
    static QString ordersFolder; // with its trailing "/"
    static QStringList stateFolders;
    static double vatRate;
    static QString lastError;
    static QString appName;
    static QRegularExpression emailRegex;

    static void init();
    static bool mkfolder(const QString &path);

    static bool backupFile(const QString &file, const QString &name = QString());
    static bool moveFile(const QString &source, const QString &target, bool backup);
    static bool copyFilesToDir(const QString &sourceFolder, const QString &targetFolder,
                               const QString &nameFilter, const QString &prefix);
    // Copies a file over an existing one through a temporary file and a rename,
    // so the target is either the old file or the whole new one.
    static bool copyFileAtomic(const QString &source, const QString &target, QString *errorText = nullptr);
    static bool setModified(const QString &path, const QDateTime &time = QDateTime());
    static QDateTime fileLastModified(const QString &path);

    static bool dataToJsonObject(const QByteArray &data, QJsonObject &out);
    static QVariant fileJsonValue(const QString &path, const QString &key);
    // The folder of an order state (a VelaOrder::OrderState), with its
    // trailing "/"; three states share the orders folder itself and two
    // "posted/".
    static QString stateFolder(int state);
    // Each state folder once.
    static QStringList distinctStateFolders();
    // The file of order `orderID` in the folder of `state`, or an empty text
    // when the ID is not a single path element: an ID comes from order
    // documents and other users, and must never name a file elsewhere.
    static QString orderFilePath(int state, const QString &orderID);
    static QVariant orderFileValue(const QString &fileName, int state, const QString &key);
    static QStringList fileListRecursive(const QString &folder, const QString &skip = QString());
    static QStringList dirEntries(const QString &folder, QDir::Filters filters);
    // QDir's entryList of a catalogue folder, kept by the folder's stamp:
    // pricing and the selection lists ask the same few folders for names
    // again and again, and a sync adding or removing an entry changes the
    // stamp, so it is seen at once.
    static QStringList keptEntryList(const QString &folder, const QStringList &nameFilters, QDir::Filters filters,
                                     QDir::SortFlags sort = QDir::NoSort);
    // Whether a file name is the temporary copy that a save cut short (a
    // kill, a power cut) leaves beside its file: the file's name, a dot and
    // six letters or digits. Order IDs hold no dot, so in an order state
    // folder such a file is never an order, though it holds a whole one.
    static bool isSaveLeftover(const QString &name);
    // The same for a file of the data folder outside the order folders.
    static bool isDataSaveLeftover(const QString &name);
    // The files of a state folder that can be orders, in name order
    // ignoring case.
    static QStringList orderFileNames(const QString &folder);
    static QStringList csvTableNames(const QString &folder);
    static bool removeDir(const QString &path);

    // Zip wrappers (utils_zip.cpp, over Zipit).
    static bool unzip(const QString &zipFile, const QString &folder, QString *errorText = nullptr);
    static bool unzipNoFileTime(const QString &zipFile, const QString &folder, QString *errorText = nullptr);
    static bool zipDir(const QString &folder, const QString &zipFile, QString *errorText = nullptr);

    // This build's version as the text "4.1.4" and as the number 40104, the
    // two forms the settings and the order documents record.
    static QString buildVersion();
    static int buildVersionNumber();
    static QString getVersion();
    static void updateLastLaunch();

    // Whether a name taken from data is one path element: not empty, no
    // separator, no "..", no drive or colon. Every path built from data
    // passes through this check.
    static bool isSafePathElement(const QString &name);

    // The path of `name` in `folder`, found as the catalogues were made on a
    // case-insensitive system: the exact name first, then a match ignoring
    // case. An unsafe name, or none found, gives the exact (missing) path;
    // an unsafe name gives an empty text.
    static QString findCaseAware(const QString &folder, const QString &name);

    // ---- JSON field writers and readers (utils_json.cpp) ----------------
    static void setJsonString(QJsonObject &obj, const QString &key, const QString &value);
    static void setJsonDate(QJsonObject &obj, const QString &key, const QDateTime &value);
    static void setJsonStringList(QJsonObject &obj, const QString &key, const QStringList &value);
    static void setJsonInt(QJsonObject &obj, const QString &key, int value);
    static void setJsonMoney(QJsonObject &obj, const QString &key, double value);
    static void setJsonIntText(QJsonObject &obj, const QString &key, qint64 value);
    static void setJsonBool(QJsonObject &obj, const QString &key, bool value);
    static void setJsonNumber(QJsonObject &obj, const QString &key, double value);
    static QString numberText(double value); // the text form of setJsonNumber
    static bool jsonBool(const QJsonObject &obj, const QString &key, bool defaultValue);
    // A figure of an order document, of a calculation map stored in one or
    // of a catalogue file: a finite number, written as a number or as a
    // text (blanks around it allowed); a bool reads 1 or 0. Anything else
    // reads 0 with *ok false: "nan" and "inf" parse as numbers, and one such
    // figure in an order or a catalogue from elsewhere would make every
    // price and total worked out from it no number (printed on the
    // customer's document, sent to the supplier); a figure beyond a double,
    // a list or a map is no figure either.
    static double figure(const QString &text, bool *ok = nullptr);
    static double figure(const QVariant &value, bool *ok = nullptr);
    // A figure worked out from figures that each fit a double can still add
    // or multiply beyond one: such a total counts as none (0), rather than
    // one that cannot be shown, stored or added up.
    static double workedFigure(double value);
    static double jsonDouble(const QJsonValue &value, bool *ok = nullptr);
    // A whole number of an order document (a count, minutes, a flag), read
    // as a figure and cut to its whole part; the default when it is absent,
    // no figure, or beyond an int.
    static int jsonInt(const QJsonValue &value, int defaultValue);
    static QString jsonString(const QJsonValue &value);
    // A text key of an order document: documents from other tools may hold
    // numbers there (an order or item ID made of digits, a price typed into
    // a spreadsheet export), which read as their decimal text; anything else
    // is no text.
    static QString jsonText(const QJsonValue &value);
    static QString jsonValueText(const QJsonObject &obj, const QString &key, const QString &defaultText = QString());
    // A date-time of an order document: ISO 8601 with a "T" or a space
    // between date and time, with or without milliseconds, as local time.
    static QDateTime parseDateTime(const QString &text);

    // ---- partner prefixes (utils_partner.cpp) ---------------------------
    static QString promotedPrefix();
    static QString unpromotedPrefix();
    static void setPromotedPrefix(const QString &tag);
    static void setUnpromotedPrefix(const QString &tag);
    static void removePartnerPrefix(QString &product);
    static QString withoutPartnerPrefix(const QString &product);

    // ---- expression evaluator (utils_eval.cpp) --------------------------
    // Price fields take a small formula ("12.5", "2 x 3", "(2+3)*4/2"): + - * x /
    // and parentheses, no unary minus, "." as the decimal point. A failure
    // (or a result that is not finite) sets ok false and gives 0.
    static double evalStr(const QString &expression, bool &ok);
    static double evalExpr(const QByteArray &text, bool *ok, QString *error = nullptr);

    // ---- partner products and account tags (utils_partner.cpp) ----------
    static void addPartnerPrefix(QString &product);
    static QString partnerProductName(const QString &product);
    static void addPromotedPrefix(QString &product);
    static QString promotedProductName(const QString &product);
    // `plain`: the name already carries no prefix.
    static bool isPartnerProduct(const QString &product, bool plain = false);
    // While one lives on this thread, isPartnerProduct looks each product
    // name up in the partner folder once. For one pass over an order's items
    // (a save asks two or three times per item) or one pricing pass (a
    // selection, an item's processing, a re-pricing); never kept past it, so
    // a catalogue sync is always seen. The catalogue files' stamps are
    // taken once in such a pass too (FileStamp::PassScope).
    class PartnerLookupScope
    {
    public:
        PartnerLookupScope();
        ~PartnerLookupScope();
        PartnerLookupScope(const PartnerLookupScope &) = delete;
        PartnerLookupScope &operator=(const PartnerLookupScope &) = delete;

    private:
        bool m_outermost = false;
        FileStamp::PassScope m_stamps;
    };
    static bool isPartnerHidden(const QString &product, bool plain = false);
    static bool isPromotedProduct(const QString &product, bool plain = false);
    static bool partnerAdjTag(const QString &product, const QString &key, bool defaultValue);
    // Account tags answer [found, value]; only "boolean:::..." tags are found.
    static QVariantList emptyTagResult();
    static QVariantList okTagResult(const QVariant &value);
    static QString accountTagFile();
    static QVariant accountTagValue(const QString &group, const QString &key);
    static QVariantList accountGroupTag(const QString &group, const QString &key);
    static QVariantList accountTag(const QString &key);
    static QString partnerQuoteEmail();
    // The partner suppliers' settings of the account, "partner_suppliers.ini"
    // in the data folder.
    static QString partnerSuppliersFile();
    static QString stripPartnerSupplier(const QString &product);
    static bool dunderPartners(const QString &fileName, int state);

    // ---- text, unit and user-id helpers (utils_text.cpp) ----------------
    // Every money text: exactly two decimals, and an amount that rounds to
    // nothing is "0.00", never "-0.00"; nor is an amount that is no finite
    // number shown as one.
    static QString moneyText(double value);
    // The money text shown for a price, empty when it rounds to nothing.
    static QString displayPrice(double value);
    // An option's price field: the money text, empty below 0.001 either way
    // and for no finite number.
    static QString optionPriceText(double value);
    static QString roundedText(double value, int decimals);
    static QString joinNonEmpty(const QStringList &items, const QString &separator);
    static QString joinWithLast(const QStringList &items, const QString &separator, const QString &lastSeparator);
    static void moveToFront(QStringList &list, const QStringList &items);
    static void sortByLength(QStringList &list);
    static int indexOfCaseAware(const QStringList &list, const QString &text, Qt::CaseSensitivity cs);
    static QString mmToInches(int mm);
    static QString inchesToMm(const QString &inches);
    static QStringList worksheetTypes();
    // Forgets the cached worksheet types, so the next use reads wspTypes_sl
    // again (after the account configuration was applied).
    static void clearWorksheetTypes();
    static QString worksheetTypeIn(const QString &text);
    static void splitContact(const QString &contact, QString &name, QString &address, QString &postcode,
                             QString &emails, QString &phones);
    static QString uid2User(const QString &uid);
    // The user ID of a user name; a name that is not the account's stands
    // for itself (the screens show it as it is).
    static QString user2Uid(const QString &user);
    // The user ID of a user of the account, empty when the name is none of
    // them (or has no ID): whatever is sent to a user needs a real one.
    static QString accountUserId(const QString &user, bool *known = nullptr);
    // Settings that belong to this device (its paths, version marks, window
    // position, own user and account) or to the cloud access (credentials,
    // scrambler key, endpoint, buckets); an account file never sets them.
    static bool isDeviceLocalKey(const QString &key);
    static void mergeSettings(AppSettings *target, const QString &iniFile, bool overwrite);
    // utils_crypt.cpp: deciphers stored security data with the scrambler key
    // of the settings ("scramblerKey_s"); false when it does not decipher.
    // `failure` (may be null) receives the text a user is shown.
    static bool readEncData(const QByteArray &in, QByteArray &out, QString *failure = nullptr);
    // The scrambler key of the settings (scramblerKey_s, hexadecimal, with
    // or without "0x"); 0, which the scrambler takes as no key, when absent
    // or unreadable.
    static quint64 scramblerKey();
    // A warning that begins with "fail" (any case) blocks completion, unless
    // the setting ignoreFailWarnings is true.
    static bool anyFailWarnings(const QStringList &warnings);

private:
    static QString s_promotedPrefix;
    static QString s_unpromotedPrefix;
};
