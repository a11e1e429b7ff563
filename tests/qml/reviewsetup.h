#pragma once

// What the review and signature page tests add to the window harness: the
// catalogue fixture in the data folder, items made through the order's own
// selection chain, and independent readers of what the pages leave behind
// (the order file through python3's json, the signature through its PNG
// header).

#include "windowharness.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class VelaOrder;

class ReviewFixture : public QObject
{
    Q_OBJECT
public:
    explicit ReviewFixture(QObject *parent = nullptr) : QObject(parent) {}

    QPointer<VelaOrder> order;

    // Copies the catalogue fixture into the data folder and makes the
    // local catalogue the order's.
    Q_INVOKABLE bool installCatalogue();
    // An item of the local catalogue, chosen and priced as the capture page
    // does; options maps an option group to its choice.
    Q_INVOKABLE bool addItem(const QString &room, const QString &product, const QString &supplier,
                             const QString &range, const QString &colour, int width, int drop,
                             const QVariantMap &options = QVariantMap(), int multiple = 1);
    // The order file of the open order as python3's json module reads it;
    // empty when it is missing or not JSON.
    Q_INVOKABLE QVariantMap orderFile() const;
    // The order file's path, to stand a folder in its way.
    Q_INVOKABLE QString orderFilePath() const;
    Q_INVOKABLE bool makeFolder(const QString &path) const;
    Q_INVOKABLE bool removeFile(const QString &path) const;
    Q_INVOKABLE bool removeFolder(const QString &path) const;
    // Of a data URL: "png <width>x<height> blue" when it holds a PNG image
    // with blue ink on it ("blank" without), read by python3; else what is
    // wrong with it.
    Q_INVOKABLE QString imageOf(const QString &dataUrl) const;
    // Files in the data folder's tmp/.
    Q_INVOKABLE QStringList scratchFiles() const;
};

class ReviewTestSetup : public WindowTestSetup
{
    Q_OBJECT
public:
    explicit ReviewTestSetup(bool realWebView = false) : WindowTestSetup(realWebView) {}

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) override;

private:
    ReviewFixture *m_fixture = nullptr;
};
