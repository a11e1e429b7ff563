#pragma once

#include "qmlproperty.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The advertisement panel's engine: a QML element that picks the next
// advertisement and offers its link and its image (PNG, Base64) to bind to.
//
// The advertisements arrive as one archive, unpacked into {data}/ad_data:
// ad_data.ini holds them in the list "ads", five entries each (the weight,
// the name, the link, the narrow image and the wide image, both in img/).
// The weight is how often an advertisement is shown in one cycle. The
// showings left in the current cycle are kept in ad_weights.ini as running
// sums ("weights"), so a cycle goes on across restarts and is shared by
// every panel; a new archive starts a new one.
class VelaAdvertisement : public QObject
{
    Q_OBJECT
    // Only a web link (http or https) is offered; anything else is empty.
    VELA_READONLY_PROPERTY(QString, adLink)
    VELA_READONLY_PROPERTY(QByteArray, adImageB64)

public:
    explicit VelaAdvertisement(QObject *parent = nullptr);

    // Draws the next advertisement; `fat` picks the wide image.
    Q_INVOKABLE void reload(bool fat);
    Q_INVOKABLE bool isEmpty() const { return m_adImageB64.isEmpty(); }

    // The advertisement archive from the content bucket, when it changed;
    // new data starts a new cycle. Start-up calls it.
    static void refreshAdData();

    // The running sums of the weights of ad_data.ini and, per
    // advertisement, its four texts (name, link, narrow image, wide image).
    // An incomplete last group is left out; an unreadable file gives two
    // empty lists.
    static void getAds(QList<int> &sums, QList<QStringList> &texts);

    static QString adFolder();
};
