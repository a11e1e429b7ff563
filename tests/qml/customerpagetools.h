#pragma once

// What the customer and complete page tests need beyond the window's own
// test tools: order files read back as JSON, fixtures put in place, a
// folder standing where a save wants its file (a save then fails even for
// root), and the clipboard a paste reads.

#include "windowharness.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class CustomerPageTools : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The order document at path as a map; empty when it is missing or no JSON object.
    Q_INVOKABLE QVariantMap readOrder(const QString &path) const;
    // An order document written as the application writes one (compact JSON).
    Q_INVOKABLE bool writeOrder(const QString &path, const QVariantMap &document) const;
    // A fixture below tests/data copied to a path.
    Q_INVOKABLE bool copyFixture(const QString &relative, const QString &to) const;
    // The catalogue fixture in the data folder.
    Q_INVOKABLE bool installCatalogue() const;
    Q_INVOKABLE bool makeFolder(const QString &path) const;
    Q_INVOKABLE bool removePath(const QString &path) const;
    Q_INVOKABLE void setClipboard(const QString &text) const;
    // The plain text of an HTML document as a reader sees it.
    Q_INVOKABLE QString htmlText(const QString &html) const;
};

// The window test setup with these tools published as "pageTools".
class CustomerPagesSetup : public WindowTestSetup
{
    Q_OBJECT
public:
    explicit CustomerPagesSetup(bool realWebView) : WindowTestSetup(realWebView) {}

public slots:
    void qmlEngineAvailable(QQmlEngine *engine);

private:
    CustomerPageTools m_tools;
};
