#pragma once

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
    static QVariant orderFileValue(const QString &fileName, int state, const QString &key);
    static QStringList fileListRecursive(const QString &folder, const QString &skip = QString());
    static QStringList dirEntries(const QString &folder, QDir::Filters filters);
    static QStringList csvTableNames(const QString &folder);
    static bool removeDir(const QString &path);

    // Zip wrappers (utils_zip.cpp, over Zipit).
    static bool unzip(const QString &zipFile, const QString &folder, QString *errorText = nullptr);
    static bool unzipNoFileTime(const QString &zipFile, const QString &folder, QString *errorText = nullptr);
    static bool zipDir(const QString &folder, const QString &zipFile, QString *errorText = nullptr);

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
    static double jsonDouble(const QJsonValue &value, bool *ok = nullptr);
    static QString jsonString(const QJsonValue &value);
    static QString jsonValueText(const QJsonObject &obj, const QString &key, const QString &defaultText = QString());

    // ---- partner prefixes (utils_partner.cpp) ---------------------------
    static QString promotedPrefix();
    static QString unpromotedPrefix();
    static void setPromotedPrefix(const QString &tag);
    static void setUnpromotedPrefix(const QString &tag);
    static void removePartnerPrefix(QString &product);
    static QString withoutPartnerPrefix(const QString &product);

    // ---- expression evaluator (utils_eval.cpp) --------------------------

    // ---- partner products and account tags (utils_partner.cpp) ----------

    // ---- text, unit and user-id helpers (utils_text.cpp) ----------------

private:
    static QString s_promotedPrefix;
    static QString s_unpromotedPrefix;
};
