#pragma once

// What the test of an order's whole road adds to the window harness: the
// capture page's tools (the catalogue fixture), the customer page's (the
// clipboard a paste reads, fixtures, a document's text), the review page's
// (the PNG reader of the signature), and a reader of the order files the
// road leaves behind that is not the application's own (python3's json).

#include "capturetools.h"
#include "customerpagetools.h"
#include "reviewsetup.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class RoadTools : public QObject
{
    Q_OBJECT
    // Set in the run under the real window system: the road stops at each
    // page for a picture.
    Q_PROPERTY(bool pictures MEMBER m_pictures CONSTANT)
public:
    explicit RoadTools(bool pictures, QObject *parent = nullptr) : QObject(parent), m_pictures(pictures) {}

    // The JSON document at path as python3's json module reads it, with
    // the error it gave under "error" when it could not.
    Q_INVOKABLE QVariantMap readJson(const QString &path) const;

private:
    bool m_pictures;
};

class RoadSetup : public CaptureSetup
{
    Q_OBJECT
public:
    explicit RoadSetup(bool realWebView) : CaptureSetup(realWebView), m_road(realWebView) {}

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) override;

private:
    CustomerPageTools m_pageTools;
    ReviewFixture m_reviewFixture;
    RoadTools m_road;
};
