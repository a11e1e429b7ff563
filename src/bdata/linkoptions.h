#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class VelaOrder;
class VelaOrderItem;
class OptionGroup;

// One rule of a supplier's rule table: the target group may take `choice`
// when the trigger codes combine as the rule text says and the item's size
// lies within the limits.
struct LinkOptionRecord
{
    QString targetGroup;
    // Up to three option codes, in column order, empty cells left out.
    QStringList codes;
    int minWidth = 0;
    int maxWidth = 0;
    int minDrop = 0;
    int maxDrop = 0;
    QString choice;
    // "Choice1 and Choice2 or Choice3": one "Choice" word per code, joined
    // left to right by "and" and "or".
    QString ruleText;
};

// A cell of the short rule table as an integer: the value itself (a number
// rounded), its text as a decimal integer, its text as a number cut to an
// integer, else 0 (logged, since a size limit that reads as 0 changes what a
// rule allows).
int varToInt(const QVariant &value);

// The linked-option rules of a supplier catalogue (LinkOptions.db3 beside
// its product folders), applied to the option groups of the order's current
// item: a governed group offers only the choices its rules allow for the
// choices of the other groups and the item's size, and a choice that is no
// longer allowed is switched to the first allowed one, with a message for
// the user through the order's changedOptions.
//
// The rule file is read through the default database connection, which
// stays open between calls; the rules of one product type are loaded once
// and reused until the catalogue or the product type changes.
class LinkOptions : public QObject
{
    Q_OBJECT
public:
    explicit LinkOptions(VelaOrder *parent);
    ~LinkOptions() override;

    // Applies the rules to the order's current item.
    void checkLinkOptions();

    // The rule file of a catalogue; empty when the name is not one folder of
    // the data folder.
    static QString ruleFilePath(const QString &catalogue);

    // Whether a rule holds for the current item's choices and size.
    bool checkCondition(const LinkOptionRecord &record) const;
    bool checkSize(const LinkOptionRecord &record) const;

private:
    bool init();
    bool linkOptsForExtrasGroups();
    void linkOptiosFromMinDB();
    void linkOptiosFromFullDB(int firstColumn);
    // Fills the maps of the choices made; gives the whole list of every
    // group whose choices carry codes.
    QHash<OptionGroup *, QStringList> setSelectedOptionGroupMaps();
    VelaOrderItem *item() const;
    bool isSelected(const QString &code) const;
    void closeDatabase();

    VelaOrder *m_order;
    QString m_dbCatalogue;
    QString m_productType;
    QStringList m_columns;
    std::vector<std::unique_ptr<LinkOptionRecord>> m_records;
    QHash<QString, QString> m_codeToGroup;
    QHash<QString, QString> m_groupToCode;
    QHash<QString, QString> m_codeDescriptions;
};
